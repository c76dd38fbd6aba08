/*
 * Checks the two analytics channels: customEvent writes to the engine file and logEvent to the
 * service file, each as one JSON object per line in the data directory. Both also write to the
 * shared trace, in call order. The second test replaces the engine sink with one in memory to show
 * that tracing does not depend on what the sink does with an event.
 */
#include "engine/services/analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/headless.h"

namespace {

// Gives one parsed value per line. A missing file yields an empty list, which the size checks then
// report, while a line that is not valid JSON throws.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(AnalyticsChannels, EachChannelAppendsJsonLinesAndTraces) {
    testkit::Headless h;
    auto& a = h.engine().system<eng::Analytics>();
    // Moves engine time to 1 s, so the time stamp in the file has a known value other than zero.
    h.seconds(1);
    a.customEvent("minigame", {{"name", "Words"}, {"time-Words", 16}});
    a.logEvent("session", {{"time", 12.5}, {"interstitial-count", int64_t(0)}, {"played-count", int64_t(2)}});
    // A null value has to stay in the payload as JSON null, not be left out or turned into text.
    a.customEvent("minigame", {{"name", nullptr}, {"time-", 3}});

    auto engineLines = readLines(h.dataDir() + "/" + eng::Analytics::kEngineFile);
    ASSERT_EQ(engineLines.size(), 2u);
    EXPECT_EQ(engineLines[0]["name"], "minigame");
    EXPECT_EQ(engineLines[0]["payload"], (nlohmann::json{{"name", "Words"}, {"time-Words", 16}}));
    EXPECT_TRUE(engineLines[1]["payload"]["name"].is_null());
    EXPECT_NEAR(engineLines[0]["time"].get<double>(), 1.0, 1e-9);

    auto serviceLines = readLines(h.dataDir() + "/" + eng::Analytics::kServiceFile);
    ASSERT_EQ(serviceLines.size(), 1u);
    auto& params = serviceLines[0]["payload"];
    // Service parameters are an array of name and value pairs in the order given, unlike the
    // engine payload, which is a plain object. Each number keeps its kind: 12.5 is a float, 0 and
    // 2 are integers.
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0]["name"], "time");
    EXPECT_TRUE(params[0]["value"].is_number_float());
    EXPECT_EQ(params[1]["name"], "interstitial-count");
    EXPECT_TRUE(params[1]["value"].is_number_integer());
    EXPECT_EQ(params[2]["value"], 2);

    auto traced = h.trace().recordsOf("analytics");
    // Two engine events and one service event share the trace, so the session sits at index 1,
    // between the others.
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_EQ(traced[1]["channel"], "service");
    EXPECT_EQ(traced[1]["name"], "session");
}

TEST(AnalyticsChannels, ADroppingSinkIsSilent) {
    testkit::Headless h;
    auto& a = h.engine().system<eng::Analytics>();
    auto sink = std::make_unique<eng::MemorySink>();
    sink->dropAll = true;
    // Kept for the checks below, since ownership of the sink moves to the analytics system on the
    // next line.
    auto* s = sink.get();
    a.setEngineSink(std::move(sink));
    a.customEvent("minigame", {{"name", "X"}});
    EXPECT_TRUE(s->events.empty());
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning) + h.log().count(eng::LogLevel::Error), 0);
    // The event is traced even though the sink dropped it.
    EXPECT_EQ(h.trace().recordsOf("analytics").size(), 1u);
}

}  // namespace
