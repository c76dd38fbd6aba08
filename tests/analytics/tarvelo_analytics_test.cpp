#include "analytics/tarvelo_analytics.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/headless.h"

namespace {

std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> analyticsOf(testkit::Headless& h, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& r : h.trace().recordsOf("analytics"))
        if (r["name"] == name) out.push_back(r);
    return out;
}

// Stands in for the main menu's icon holder.
class FakeMenu : public eng::Component, public MainMenuIcons {
public:
    int shrinks = 0;
    void IconInitSize() override { ++shrinks; }
};

TEST(PlayTime, TheWholeSecondsSinceTheStartAllowanceIncluded) {
    testkit::Headless h({.fps = 10});
    TarveloAnalytics::Init(h.engine());
    h.frames(1);
    ASSERT_TRUE(TarveloAnalytics::instance);
    h.seconds(9.9);  // now 10.0
    ASSERT_NEAR(h.engine().time().time, 10.0, 1e-9);
    TarveloAnalytics::instance->SetPlayingGame("Words", float(h.engine().time().time));
    EXPECT_TRUE(h.log().contains("Starting playing Words at 10", eng::LogLevel::Info));
    h.seconds(15.9);  // now 25.9
    EXPECT_EQ(TarveloAnalytics::instance->SavePlayedTime(), 16);
    auto ev = analyticsOf(h, "minigame");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["channel"], "engine");
    EXPECT_EQ(ev[0]["payload"], (nlohmann::json{{"name", "Words"}, {"time-Words", 16}}));
    auto file = readLines(h.dataDir() + "/" + eng::Analytics::kEngineFile);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["payload"]["time-Words"], 16);
}

TEST(PlayTime, BeforeAnyGameReportsNoNameAndTheTimeSinceStart) {
    testkit::Headless h({.fps = 10});
    TarveloAnalytics::Init(h.engine());
    h.seconds(7.5);
    EXPECT_EQ(TarveloAnalytics::instance->SavePlayedTime(), 7);
    auto ev = analyticsOf(h, "minigame");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_TRUE(ev[0]["payload"]["name"].is_null());
    EXPECT_EQ(ev[0]["payload"]["time-"], 7);
}

TEST(PlayTime, TheGameIsRememberedUntilTheNextOne) {
    testkit::Headless h({.fps = 10});
    TarveloAnalytics::Init(h.engine());
    h.frames(1);
    auto& a = *TarveloAnalytics::instance;
    a.SetPlayingGame("Pendulum", float(h.engine().time().time));
    h.seconds(5);
    a.SavePlayedTime();
    h.seconds(2);
    EXPECT_EQ(a.SavePlayedTime(), 7);
    EXPECT_EQ(a.playingMinigame, "Pendulum");
}

TEST(AnalyticsInstance, TheFirstShrinksTheMenuOnceALaterCopyRemovesItself) {
    testkit::Headless h;
    auto* menu = h.engine().create("Menu")->add<FakeMenu>();
    TarveloAnalytics::Init(h.engine());
    EXPECT_EQ(menu->shrinks, 1);
    EXPECT_TRUE(h.log().contains("----------------------------*** menu_order_playdesk", eng::LogLevel::Info));
    h.frames(1);
    auto* first = TarveloAnalytics::instance.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mainMenuUI.get(), menu);
    EXPECT_TRUE(first->object().keptAcrossScenes());
    EXPECT_EQ(first->object().name, "[TarveloAnalytics]");

    h.engine().create("LaterScene")->add<TarveloAnalytics>();
    h.frames(2);
    EXPECT_EQ(menu->shrinks, 1);
    EXPECT_FALSE(h.engine().find("LaterScene"));
    EXPECT_EQ(TarveloAnalytics::instance.get(), first);
    first->_interstitial_counter = 2;
    EXPECT_EQ(TarveloAnalytics::instance->_interstitial_counter, 2);
}

TEST(AnalyticsSession, QuittingReportsTheSessionInOrder) {
    testkit::TempDir dir;
    {
        testkit::Headless h({.fps = 10, .dataDir = dir.path()});
        TarveloAnalytics::Init(h.engine());
        h.frames(1);
        TarveloAnalytics::instance->interstitialCount = 2;
        TarveloAnalytics::instance->playedGamesCount = 5;
        h.seconds(3);
    }
    auto lines = readLines(dir.path() + "/" + eng::Analytics::kServiceFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "session");
    auto& p = lines[0]["payload"];
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0]["name"], "time");
    EXPECT_TRUE(p[0]["value"].is_number_float());
    EXPECT_NEAR(p[0]["value"].get<double>(), 3.1, 1e-6);
    EXPECT_EQ(p[1]["name"], "interstitial-count");
    EXPECT_EQ(p[1]["value"], 2);
    EXPECT_EQ(p[2]["name"], "played-count");
    EXPECT_EQ(p[2]["value"], 5);
    std::ifstream log(dir.path() + "/playdesk.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Pushing event: session"), std::string::npos);
    EXPECT_NE(all.find("Session\nTime: 3.1"), std::string::npos);
    EXPECT_NE(all.find("\nInterstitialCount:2\nPlayedGamesCount: 5"), std::string::npos);
}

}  // namespace
