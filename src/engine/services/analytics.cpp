#include "engine/services/analytics.h"

#include <cstdio>

namespace eng {

void JsonLinesSink::deliver(const AnalyticsEvent& event) {
    if (path_.empty()) return;
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f) return;
    nlohmann::json line = {{"time", event.time}, {"channel", event.channel}, {"name", event.name},
                           {"payload", event.payload}};
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

Analytics::Analytics(Engine& engine) : engine_(engine) {
    const std::string& dir = engine.config().dataDir;
    engineSink_ = std::make_unique<JsonLinesSink>(dir.empty() ? "" : dir + "/" + kEngineFile);
    serviceSink_ = std::make_unique<JsonLinesSink>(dir.empty() ? "" : dir + "/" + kServiceFile);
}

void Analytics::customEvent(const std::string& name, const nlohmann::json& values) {
    send(engineSink_.get(), {"engine", name, values.is_object() ? values : nlohmann::json::object(), 0});
}

void Analytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json list = nlohmann::json::array();
    for (auto& p : parameters) {
        nlohmann::json value;
        std::visit([&](auto v) { value = v; }, p.value);
        list.push_back({{"name", p.name}, {"value", value}});
    }
    send(serviceSink_.get(), {"service", name, std::move(list), 0});
}

void Analytics::send(AnalyticsSink* sink, AnalyticsEvent event) {
    event.time = engine_.time().unscaledTime;
    engine_.trace().record(event.time,
                           {{"kind", "analytics"}, {"channel", event.channel}, {"name", event.name}, {"payload", event.payload}});
    if (sink) sink->deliver(event);
}

}  // namespace eng
