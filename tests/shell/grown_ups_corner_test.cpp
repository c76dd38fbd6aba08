// The grown-ups' corner: the "Played" page from the usage record, the daily play-time limit and the
// rest screen that only the gate leads away from.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "analytics/tarvelo_analytics.h"
#include "analytics/usage_record.h"
#include "app/build_list.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "localisation/multilanguage_manager.h"
#include "menu_fixture.h"
#include "shell/gate/gate_panel.h"
#include "shell/menu/menu_icons.h"
#include "shell/menu/settings_panel.h"
#include "shell/rest/play_time.h"
#include "shell/rest/played_page.h"
#include "shell/rest/rest_scene.h"

namespace {

using shell::PlayTime;

constexpr int64_t kDay = 86400;
constexpr int64_t kToday = 20447;

struct Corner {
    testkit::Headless h;
    int64_t clock = kToday * kDay + 15 * 3600;

    explicit Corner(testkit::HeadlessOptions o = {.fps = 50}) : h(o) { setClock(); }
    void setClock() {
        UsageRecord& r = UsageRecord::get(h.engine());
        r.setClock([this] { return clock; });
        r.setUtcOffset(0);
    }
    eng::Engine& engine() { return h.engine(); }
    UsageRecord& record() { return UsageRecord::get(engine()); }
    void openMenu() {
        engine().setBuildList(menutest::listWith({"WordsLandscape", "PendulumLandscape"}));
        engine().loadSceneNow(1);
    }
    void restart() {
        h.restart();
        setClock();
        openMenu();
    }
    eng::Object* find(const std::string& n) { return engine().find(n); }
    bool resting() { return find("RestScreen") != nullptr && find(MainMenuUI::GRID_NAME) == nullptr; }
    void tapOn(eng::Object* o) {
        eng::Rect r = o->get<eng::RectTransform>()->screenRect();
        h.tap((r.x + r.w / 2) / float(engine().screenWidth()), 1 - (r.y + r.h / 2) / float(engine().screenHeight()));
    }
    void passGate() {
        Model::ParentalControl* gate = shell::parentalGate(engine());
        ASSERT_TRUE(gate && gate->modalIsOpen);
        for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(gate->passBlockPanel[size_t(i)]);
        h.frames(1);
    }
    size_t clips(const std::string& part) {
        size_t n = 0;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "").find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace

TEST(PlayedPage, FiguresOfTheWeekFromAFixtureOfVisits) {
    Corner c;
    std::ofstream(c.h.dataDir() + "/" + UsageRecord::FILE_NAME)
        << R"({"game":"Words","end":)" << kToday * kDay + 3600 << R"(,"seconds":600})" "\n"
        << R"({"game":"Pendulum","end":)" << kToday * kDay + 7200 << R"(,"seconds":1200})" "\n"
        << R"({"game":"Words","end":)" << (kToday - 1) * kDay + 3600 << R"(,"seconds":300})" "\n"
        << R"({"game":"Clock","end":)" << (kToday - 3) * kDay + 3600 << R"(,"seconds":60})" "\n"
        << R"({"game":"Words","end":)" << (kToday - 8) * kDay + 3600 << R"(,"seconds":999})" "\n";
    shell::PlayedFigures f = shell::playedFigures(c.record(), kToday);
    EXPECT_EQ(f.days.back(), kToday);
    EXPECT_EQ(f.daySeconds, (std::vector<int>{0, 0, 0, 60, 0, 300, 1800}));
    ASSERT_EQ(f.rows.size(), 3u);
    EXPECT_EQ(f.rows[0].game, "Pendulum");
    EXPECT_EQ(f.rows[0].todaySeconds, 1200);
    EXPECT_EQ(f.rows[1].game, "Words");
    EXPECT_EQ(f.rows[1].todaySeconds, 600);
    EXPECT_EQ(f.rows[1].weekSeconds, 900);
    EXPECT_EQ(f.rows[2].game, "Clock");
    EXPECT_EQ(f.rows[2].todaySeconds, 0);
    struct Minutes {
        int seconds, shown;
    } minutes[] = {{0, 0}, {5, 1}, {89, 1}, {90, 2}, {600, 10}};
    for (Minutes m : minutes) EXPECT_EQ(shell::shownMinutes(m.seconds), m.shown) << m.seconds;
}

TEST(PlayedPage, EveryGameOfTheBuildAndTheNamedOnesHaveANameInEveryLanguage) {
    Corner c;
    Model::MultilanguageManager::Init(c.engine());
    auto* m = Model::MultilanguageManager::instance.get();
    ASSERT_TRUE(m);
    std::vector<std::string> games;
    for (const shell::MenuIcon& icon : shell::menuIcons(app::buildList())) {
        std::string name = icon.name.substr(icon.name.find('-') + 1);
        games.push_back(name.substr(0, name.find('-')));
    }
    for (const char* scene :
         {"LettersLandscape", "ABCLandscape", "CompleteSentenceLandscape", "BuildSentenceLandscape", "ListeningLandscape",
          "SpaceSearchLandscape", "NumbersLandscape", "SumsLandscape", "BalloonsLandscape", "FrogJumpsLandscape",
          "ClockLandscape", "CarRaceLandscape", "LetterTracingLandscape", "PaintLandscape", "FingerPaintLandscape",
          "RunnerHamsterLandscape", "ConstellationsLandscape", "DinoMeteoriteLandscape", "DuckShooterLandscape",
          "AlienAbductionLandscape", "FrogsLandscape", "FishingLandscape", "KnockKnockLandscape", "SurpriseBoxLandscape",
          "LittleBlocksLandscape", "CleanScreenLandscape", "WordsLandscape", "PendulumLandscape"}) {
        std::string s(scene);
        games.push_back(s.substr(0, s.size() - std::string("Landscape").size()));
    }
    for (const std::string& g : games)
        for (int lang = 0; lang < 3; ++lang) {
            std::string name;
            EXPECT_NO_THROW(name = m->getText("game_name_" + g, lang)) << g << " " << lang;
            EXPECT_FALSE(name.empty()) << g;
        }
    // A game without a name yet reads well and says so in the log.
    EXPECT_EQ(shell::gameTitle(c.engine(), "SpaceRocketRace"), "Space Rocket Race");
    EXPECT_TRUE(c.h.log().contains("Played page: no text \"game_name_SpaceRocketRace\"", eng::LogLevel::Warning));
    EXPECT_EQ(shell::gameTitle(c.engine(), "ABC"), m->getText("game_name_ABC"));
}

TEST(PlayedPage, TheSettingsShowNothingPlayedYetThenTheGamesLongestFirst) {
    Corner c;
    c.openMenu();
    c.h.seconds(1);
    GrownUpsSettings* settings = c.engine().findComponents<GrownUpsSettings>(true).front();
    settings->open();
    c.h.frames(1);
    c.tapOn(c.find("Played"));
    c.h.frames(2);
    eng::Object* page = c.find("PlayedPanel");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->findDescendant("Nothing"), nullptr);
    EXPECT_EQ(page->findDescendant("Nothing")->get<eng::Text>()->text(),
              Model::MultilanguageManager::instance->getText("played_nothing"));
    page->findDescendant("Close")->get<eng::Button>()->click();
    c.h.frames(1);
    EXPECT_EQ(c.find("PlayedPanel"), nullptr);

    c.record().add("Words", 300);
    c.record().add("Pendulum", 900);
    settings->openPlayed();
    c.h.frames(2);
    page = c.find("PlayedPanel");
    EXPECT_EQ(page->findDescendant("Nothing"), nullptr);
    eng::Object* first = page->findDescendant("Row0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findDescendant("Name")->get<eng::Text>()->text(), shell::gameTitle(c.engine(), "Pendulum"));
    EXPECT_EQ(first->findDescendant("Week")->get<eng::Text>()->text(), "15 min");
    EXPECT_NE(page->findDescendant("Row1"), nullptr);
    EXPECT_EQ(page->findDescendant("Row2"), nullptr);
    // The back key closes the page first, then the settings.
    c.h.input().back();
    c.h.frames(1);
    EXPECT_EQ(c.find("PlayedPanel"), nullptr);
    EXPECT_TRUE(settings->object().activeInHierarchy());
    EXPECT_EQ(c.h.errors(), "");
}

TEST(PlayTime, TheChoicesGoRoundAndAreKeptAcrossRestartsAndACorruptFile) {
    Corner c;
    c.openMenu();
    c.h.seconds(0.5);
    EXPECT_EQ(PlayTime::limitMinutes(c.engine()), 0) << "off by default";
    GrownUpsSettings* settings = c.engine().findComponents<GrownUpsSettings>(true).front();
    settings->open();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        c.tapOn(c.find("PlayTime"));
        seen.push_back(PlayTime::limitMinutes(c.engine()));
    }
    EXPECT_EQ(seen, (std::vector<int>{15, 30, 45, 60, 0}));
    c.tapOn(c.find("PlayTime"));
    c.tapOn(c.find("PlayTime"));
    EXPECT_EQ(c.find("PlayTime")->findDescendant("State")->get<eng::Text>()->text(), "30 min");
    c.restart();
    EXPECT_EQ(PlayTime::limitMinutes(c.engine()), 30);
    // A stored value that is no choice reads as no limit.
    c.engine().prefs().setInt(PlayTime::LIMIT_KEY, 7);
    EXPECT_EQ(PlayTime::limitMinutes(c.engine()), 0);
    c.h.engine().prefs().setInt(PlayTime::LIMIT_KEY, 30);
    // A corrupt settings file: the app starts with no limit, as with the other settings.
    std::string prefs = c.h.dataDir() + "/prefs.json";
    c.h.restart();
    { std::ofstream(prefs, std::ios::trunc) << "{\"play_limit_minutes\": 3"; }
    c.h.restart();
    c.setClock();
    c.openMenu();
    c.h.seconds(1);
    EXPECT_EQ(PlayTime::limitMinutes(c.engine()), 0);
    EXPECT_NE(c.find(MainMenuUI::GRID_NAME), nullptr);
}

// With a limit of 15 minutes and 14.5 already played today, the minigame ends half a minute in.
TEST(PlayTime, TheLimitEndsTheMinigameAndTheRestScreenLetsOnlyTheGateLeadOn) {
    Corner c;
    c.engine().prefs().setInt(PlayTime::LIMIT_KEY, 15);
    c.record().add("Words", 14 * 60 + 30);
    c.openMenu();
    c.h.seconds(1);
    ASSERT_FALSE(c.resting());
    TarveloAnalytics::instance->_interstitial_counter = 2;  // this return would show one
    c.tapOn(c.find("icon-Pendulum-Landscape"));
    c.h.seconds(3);
    ASSERT_EQ(c.engine().activeSceneName(), "PendulumLandscape");
    c.h.seconds(20);
    EXPECT_EQ(c.engine().activeSceneName(), "PendulumLandscape") << "not yet";
    c.h.seconds(15);
    EXPECT_EQ(c.engine().activeSceneName(), "Menu");
    EXPECT_TRUE(c.resting());
    EXPECT_TRUE(c.h.log().contains("Play time: the day's limit is reached; time for a rest", eng::LogLevel::Info));
    EXPECT_EQ(c.clips("ENG/rest_time"), 1u);
    EXPECT_GE(c.record().secondsOn(kToday), 15 * 60);
    // An interstitial was due, but the way to a rest shows none.
    for (auto& r : c.h.trace().recordsOf("ad"))
        EXPECT_FALSE(r.value("op", "") == "show" && r.value("format", "") == "interstitial") << r.dump();

    // A child taps everywhere and presses back: still resting.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0.02f, 0.98f);
    for (int i = 0; i < 120; ++i) {
        c.h.tap(at(rng), at(rng));
        Model::ParentalControl* gate = shell::parentalGate(c.engine());
        if (gate && gate->modalIsOpen) {
            gate->pressKeyUnlockPanel(gate->passBlockPanel[0] == 0 ? 1 : 0);  // a child's guess
        }
        if (i % 20 == 0) c.h.input().back();
        c.h.frames(2);
    }
    for (GrownUpsSettings* s : c.engine().findComponents<GrownUpsSettings>(true)) s->close();
    c.h.seconds(1);
    EXPECT_TRUE(c.resting());
    EXPECT_EQ(c.engine().activeSceneName(), "Menu");

    // A grown-up: the gate, then "Play more today"; the menu comes back when the settings close.
    c.tapOn(c.find("GrownUps"));
    c.passGate();
    eng::Object* more = c.find("PlayMore");
    ASSERT_NE(more, nullptr);
    c.tapOn(more);
    c.h.seconds(1);
    EXPECT_TRUE(c.resting()) << "the settings are still open";
    c.engine().findComponents<GrownUpsSettings>().front()->close();
    c.h.seconds(1);
    EXPECT_FALSE(c.resting());
    EXPECT_NE(c.find(MainMenuUI::GRID_NAME), nullptr);
    EXPECT_EQ(c.h.errors(), "");
}

TEST(PlayTime, AfterTheLimitTheSameDayRestsAtOnceAndTheNextDayStartsFresh) {
    Corner c;
    c.engine().prefs().setInt(PlayTime::LIMIT_KEY, 15);
    c.record().add("Words", 16 * 60);
    c.openMenu();
    c.h.frames(2);
    EXPECT_TRUE(c.resting());
    c.restart();
    c.h.frames(2);
    EXPECT_TRUE(c.resting()) << "a new start the same day";
    c.h.seconds(2);
    EXPECT_EQ(c.clips("rest_time"), 1u);
    c.clock += kDay;
    c.restart();
    c.h.frames(2);
    EXPECT_FALSE(c.resting()) << "the next day";
    // Allowed once more today: tomorrow's limit holds again.
    c.record().add("Words", 16 * 60);
    PlayTime::allowMoreToday(c.engine());
    EXPECT_FALSE(PlayTime::restDue(c.engine()));
    c.clock += kDay;
    c.record().add("Words", 16 * 60);
    EXPECT_TRUE(PlayTime::restDue(c.engine()));
}

TEST(RestScreen, SpeaksInTheAppsLanguageAndTheTeddyAnswersATouch) {
    Corner c({.fps = 50, .lang = "pt"});
    c.engine().setBuildList({{"Rest", shell::buildRestScene}});
    c.engine().loadSceneNow(0);
    c.h.seconds(1.5);
    EXPECT_EQ(c.clips("POR/rest_time"), 1u);
    eng::Object* teddy = c.find("Teddy");
    ASSERT_NE(teddy, nullptr);
    eng::Vec3 p = teddy->position();
    eng::Vec3 s = c.engine().findComponent<eng::Camera>()->worldToScreen(p);
    c.h.tap(s.x / float(c.engine().screenWidth()), 1 - s.y / float(c.engine().screenHeight()));
    c.h.frames(5);
    EXPECT_EQ(c.clips("POR/rest_time"), 2u);
    EXPECT_NE(teddy->localEuler().z, 0.0f);
    EXPECT_EQ(c.h.errors(), "");
}
