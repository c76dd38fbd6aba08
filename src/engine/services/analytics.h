#pragma once
// Analytics channels: the engine's channel (custom events with a map of values) and an analytics
// service (named events with typed parameters). Locally each appends JSON lines to a file in the
// data folder and records to the trace; a sink can be swapped for tests.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

struct AnalyticsParameter {
    std::string name;
    std::variant<double, int64_t> value;
};

// One event as it leaves the app.
struct AnalyticsEvent {
    std::string channel;     // "engine" or "service"
    std::string name;
    nlohmann::json payload;  // engine: an object of values; service: [{"name", "value"}...]
    double time = 0;         // unscaled engine seconds
};

// Where events go. Delivery gives no answer: a failed delivery is silent.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void deliver(const AnalyticsEvent& event) = 0;
};

// Appends one JSON line per event to a file (nothing when the path is empty).
class JsonLinesSink : public AnalyticsSink {
public:
    explicit JsonLinesSink(std::string path) : path_(std::move(path)) {}
    void deliver(const AnalyticsEvent& event) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Test double: keeps what it was given; `dropAll` loses every event, as a failing network would.
class MemorySink : public AnalyticsSink {
public:
    void deliver(const AnalyticsEvent& event) override {
        if (!dropAll) events.push_back(event);
    }
    std::vector<AnalyticsEvent> events;
    bool dropAll = false;
};

class Analytics : public Subsystem {
public:
    explicit Analytics(Engine& engine);

    // The engine channel: a custom event with a map from names to values.
    void customEvent(const std::string& name, const nlohmann::json& values);
    // The analytics service: a named event with integer or floating-point parameters.
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    // Replaces a channel's sink ("engine" or "service").
    void setEngineSink(std::unique_ptr<AnalyticsSink> sink) { engineSink_ = std::move(sink); }
    void setServiceSink(std::unique_ptr<AnalyticsSink> sink) { serviceSink_ = std::move(sink); }

    static constexpr const char* kEngineFile = "analytics-engine.jsonl";
    static constexpr const char* kServiceFile = "analytics-service.jsonl";

private:
    void send(AnalyticsSink* sink, AnalyticsEvent event);
    Engine& engine_;
    std::unique_ptr<AnalyticsSink> engineSink_;
    std::unique_ptr<AnalyticsSink> serviceSink_;
};

}  // namespace eng
