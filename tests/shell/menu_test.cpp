#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/new_tarvelo_ads.h"
#include "audio/music_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "localisation/multilanguage_manager.h"
#include "menu_fixture.h"
#include "shell/gate/gate_panel.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/menu_icons.h"
#include "shell/menu/settings_panel.h"

using menutest::MenuRun;

namespace {

const std::vector<std::string> kGames = {"WordsLandscape", "PendulumLandscape", "Demo", "TouchLabLandscape"};

std::vector<std::string> manyGames(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Game" + std::string(1, char('A' + i)) + "Landscape");
    return out;
}

}  // namespace

TEST(MenuIcons, OnePerMinigameSceneOfTheBuildListDeveloperScenesLeftOut) {
    auto icons = shell::menuIcons(menutest::listWith(
        {"WordsLandscape", "PendulumLandscape", "Demo", "TouchLabLandscape", "FishingPortrait", "Landscape", "Bad-NameLandscape",
         "Settings"}));
    std::vector<std::string> names, scenes;
    for (auto& i : icons) {
        names.push_back(i.name);
        scenes.push_back(i.scene);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"icon-Words-Landscape", "icon-Pendulum-Landscape", "icon-Fishing-Portrait"}));
    EXPECT_EQ(scenes, (std::vector<std::string>{"WordsLandscape", "PendulumLandscape", "FishingPortrait"}));
}

TEST(MenuIcons, PicturesByGameName) {
    struct Case {
        const char* game;
        const char* picture;
    };
    for (Case c : {Case{"Words", "Pictures/Icons/words"}, {"Pendulum", "Pictures/Icons/pendulum"},
                   {"CarRace", "Pictures/Icons/car-race"}, {"FingerPaint", "Pictures/Icons/finger-paint"},
                   {"DuckShooter", "Pictures/Icons/ducks"}, {"Constellations", "Pictures/Icons/stars"},
                   {"ABC", "Pictures/Icons/alphabet"}})
        EXPECT_EQ(shell::iconPicture(c.game), c.picture) << c.game;
}

TEST(MenuIcons, AnIconNameOpensItsSecondAndThirdPartsJoined) {
    struct Case {
        const char* name;
        const char* scene;
    };
    for (Case c : {Case{"icon-Words-Landscape", "WordsLandscape"}, {"a-b-c", "bc"}, {"icon-Words", ""}, {"Words", ""}})
        EXPECT_EQ(GameIconUI::sceneOf(c.name), c.scene) << c.name;
}

TEST(Menu, EveryIconOpensASceneOfTheBuildListAndIsBig) {
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{1280, 720}, {1024, 768}, {2400, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        MenuRun run(menutest::listWith(kGames), {.fps = 50, .width = s.w, .height = s.h});
        run.untilGreeting();
        run.h.seconds(1);
        eng::Object* grid = run.grid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->childCount(), 2);
        for (eng::Object* icon : grid->children()) {
            std::string scene = GameIconUI::sceneOf(icon->name);
            EXPECT_GE(run.engine().sceneIndex(scene), 2) << icon->name;
            EXPECT_NE(icon->get<GameIconUI>(), nullptr);
            EXPECT_TRUE(icon->get<eng::Image>()->sprite().valid()) << icon->name;
            eng::Rect r = icon->get<eng::RectTransform>()->screenRect();
            EXPECT_GE(r.h, 0.1f * float(s.h)) << icon->name;
            // Nothing important within 5 % of an edge.
            EXPECT_GE(r.y, 0.05f * float(s.h));
            EXPECT_LE(r.yMax(), 0.95f * float(s.h));
        }
        EXPECT_EQ(run.h.errors(), "");
    }
}

TEST(Menu, TheFirstEntryPopsTheIconsInSweepsAndGreets) {
    MenuRun run(menutest::listWith(manyGames(12)));
    eng::Object* grid = run.grid();
    for (eng::Object* icon : grid->children()) EXPECT_FLOAT_EQ(icon->localScale().x, 0.0f) << icon->name;
    // The first frame starts it all, without waiting for the more-apps panel.
    double greeted = run.untilGreeting(0.1);
    ASSERT_GE(greeted, 0);
    ASSERT_EQ(run.clipTimes("Sounds/magic").size(), 1u);
    EXPECT_NEAR(run.clipTimes("Sounds/magic")[0], greeted, 1e-6);
    EXPECT_TRUE(WelcomeMenu::InGame(run.engine()));
    WelcomeMenu* w = run.welcome();
    EXPECT_FALSE(w->canMove);
    float x0 = grid->position().x;
    // All icons grown once the last one's delay and growth are over.
    run.h.seconds(0.1 * 11 + 0.25 + 0.05);
    for (eng::Object* icon : grid->children()) EXPECT_NEAR(icon->localScale().x, 1.0f, 1e-4) << icon->name;
    // The sweep reaches the far point half-way and comes back.
    run.h.seconds(0.5 + 2.25 - 1.4);
    EXPECT_NEAR(grid->position().x, w->PosAnimEnd->position().x, 0.05f);
    EXPECT_LT(grid->position().x, x0 - 1);
    EXPECT_FALSE(w->canMove);
    run.h.seconds(2.3);
    EXPECT_NEAR(grid->position().x, x0, 1e-3);
    EXPECT_TRUE(w->canMove);
    // The greeting, then the instruction once it has ended.
    auto instru = run.clipTimes("inst_choose_game");
    ASSERT_EQ(instru.size(), 1u);
    EXPECT_GT(instru[0], greeted + 0.5);
    EXPECT_EQ(run.clipTimes("ENG/inst_welcome").size(), 1u);
    EXPECT_EQ(run.h.errors(), "");
}

TEST(Paging, APageAskedForDuringTheSweepFollowsItOnce) {
    MenuRun run(menutest::listWith(manyGames(15)));
    run.untilGreeting();
    float x0 = run.grid()->position().x;  // the sweep has not begun
    run.h.seconds(1);
    run.welcome()->MoveGrid(-1);
    run.h.seconds(4.7);
    EXPECT_NEAR(run.grid()->position().x, x0 - WelcomeMenu::distanceMove, 1e-3);
    run.h.seconds(3);
    EXPECT_NEAR(run.grid()->position().x, x0 - WelcomeMenu::distanceMove, 1e-3);
}

TEST(Menu, AnIconWhoseNameHasNoGameOpensNothing) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.h.seconds(1);
    eng::Object* icon = run.find("icon-Words-Landscape");
    icon->name = "icon-Words";
    icon->get<GameIconUI>()->tap();
    run.h.seconds(3);
    EXPECT_TRUE(run.h.log().contains("GameIconUI: the icon \"icon-Words\" names no game and suffix", eng::LogLevel::Error));
    EXPECT_EQ(run.engine().activeSceneName(), "Menu");
}

TEST(Menu, ASecondEntryHasNoPopInPagesAtOnceAndKeepsTheVoiceLanguage) {
    MenuRun run(menutest::listWith(manyGames(15)), {.fps = 50, .lang = "es"});
    run.untilGreeting();
    run.h.seconds(8);
    EXPECT_EQ(WelcomeMenu::index(run.engine()), 1);
    run.engine().loadScene("GameALandscape");
    run.h.frames(3);
    run.engine().loadScene("Menu");
    run.h.frames(1);
    for (eng::Object* icon : run.grid()->children()) EXPECT_FLOAT_EQ(icon->localScale().x, 1.0f);
    EXPECT_EQ(run.welcome()->language, "");  // not read again
    double greeted = run.untilGreeting();
    ASSERT_GE(greeted, 0);
    EXPECT_TRUE(run.welcome()->canMove);
    EXPECT_EQ(run.clipTimes("Sounds/magic").size(), 1u);  // only at the first entry
    EXPECT_EQ(run.clipTimes("SPA/inst_welcome").size(), 2u);
    // Paging works at once.
    float x0 = run.grid()->position().x;
    run.welcome()->MoveGrid(-1);
    run.h.seconds(0.6);
    EXPECT_NEAR(run.grid()->position().x, x0 - WelcomeMenu::distanceMove, 1e-3);
}

TEST(Menu, TheGreetingSpeaksTheLanguageTheGrownUpsChose) {
    testkit::TempDir data;
    {
        // An earlier run: a grown-up chose English on this Portuguese device.
        testkit::Headless first({.lang = "pt", .dataDir = data.path()});
        first.engine().prefs().setInt(Model::MultilanguageManager::LANG_KEY, 0);
        first.frames(1);
    }
    MenuRun run(menutest::listWith(kGames), {.fps = 50, .lang = "pt", .dataDir = data.path()});
    run.untilGreeting();
    run.h.seconds(6);
    EXPECT_EQ(Model::MultilanguageManager::instance->LANG, Model::MultilanguageManager::ENG);
    EXPECT_EQ(run.clipTimes("ENG/inst_welcome").size(), 1u);
    EXPECT_EQ(run.clipTimes("ENG/inst_choose_game").size(), 1u);
    EXPECT_TRUE(run.clipTimes("POR/").empty());
}

// Paging with the grid alone (no scroll view, so no ends).
struct Pager {
    testkit::Headless h{{.fps = 50}};
    WelcomeMenu* w = nullptr;
    eng::Object* grid = nullptr;
    Pager() {
        auto& e = h.engine();
        WelcomeMenu::InGame(e) = true;
        grid = e.create("IconsGrid");
        w = e.create("WelcomeMenu")->add<WelcomeMenu>();
        w->IconsGrid = eng::Ref<eng::Object>(grid);
        w->OnFinishLoading();
        h.frames(1);
        EXPECT_TRUE(w->canMove);
    }
    float x() { return grid->position().x; }
};

TEST(Paging, ThreeTapsWithinAQuarterSecondMoveOnePage) {
    Pager p;
    p.w->MoveGrid(-1);
    p.h.seconds(0.1);
    p.w->MoveGrid(-1);
    p.h.seconds(0.1);
    p.w->MoveGrid(-1);
    p.h.seconds(1.5);
    EXPECT_NEAR(p.x(), -6.0f, 1e-4);
    EXPECT_FALSE(p.w->canChain);
}

TEST(Paging, ATapThreeTenthsIntoAMoveChainsExactlyOneMore) {
    Pager p;
    p.w->MoveGrid(-1);
    p.h.seconds(0.3);
    p.w->MoveGrid(-1);
    p.h.seconds(0.3);
    EXPECT_LT(p.x(), -6.5f);  // the second move has begun
    EXPECT_GT(p.x(), -11.5f);
    p.h.seconds(1.5);
    EXPECT_NEAR(p.x(), -12.0f, 1e-4);
    EXPECT_TRUE(p.w->canMove);
}

TEST(Paging, TwoLateTapsMakeOneMoreInTheDirectionOfTheLast) {
    Pager p;
    p.w->MoveGrid(-1);
    p.h.seconds(0.3);
    p.w->MoveGrid(-1);
    p.h.seconds(0.1);
    p.w->MoveGrid(1);
    p.h.seconds(2);
    EXPECT_NEAR(p.x(), 0.0f, 1e-4);
}

TEST(Paging, TheArrowsPageTheGridNeverPastItsEnds) {
    MenuRun run(menutest::listWith(manyGames(15)));
    run.untilGreeting();
    run.h.seconds(6);
    ASSERT_TRUE(run.welcome()->canMove);
    eng::Object* right = run.find("ArrowRight");
    eng::Object* left = run.find("ArrowLeft");
    eng::Object* grid = run.grid();
    float x0 = grid->position().x;
    run.tapOn(right);
    run.h.seconds(0.7);
    EXPECT_NEAR(grid->position().x, x0 - WelcomeMenu::distanceMove, 1e-3);
    EXPECT_EQ(run.clipTimes("Sounds/swish").size(), 1u);
    EXPECT_EQ(run.clipTimes("Sounds/tap").size(), 1u);  // every press sounds
    for (int i = 0; i < 4; ++i) {
        run.tapOn(right);
        run.h.seconds(0.7);
    }
    // The last icon is in view and the grid goes no further.
    eng::Rect view = run.find("Scroll")->get<eng::RectTransform>()->screenRect();
    eng::Rect last = grid->child(grid->childCount() - 1)->get<eng::RectTransform>()->screenRect();
    EXPECT_LE(last.xMax(), view.xMax() + 1);
    EXPECT_GE(last.x, view.x);
    float end = grid->position().x;
    run.tapOn(right);
    run.h.seconds(0.7);
    EXPECT_NEAR(grid->position().x, end, 1e-3);
    for (int i = 0; i < 6; ++i) {
        run.tapOn(left);
        run.h.seconds(0.7);
    }
    EXPECT_NEAR(grid->position().x, x0, 1e-3);
    EXPECT_EQ(run.h.errors(), "");
}

TEST(Menu, TwoQuickTapsOnTwoIconsStartOnlyTheFirst) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.h.seconds(1);
    run.tapOn(run.find("icon-Pendulum-Landscape"));
    run.tapOn(run.find("icon-Words-Landscape"));
    run.h.seconds(3);
    EXPECT_EQ(run.engine().activeSceneName(), "PendulumLandscape");
    auto scenes = run.scenesLoaded();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "WordsLandscape"), 0);
    // The analytics component heard which game started.
    EXPECT_EQ(TarveloAnalytics::instance->playingMinigame, "Pendulum");
}

TEST(Menu, ATapOnAnIconDuringTheReturnIsIgnored) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.h.seconds(1);
    run.tapOn(run.find("icon-Words-Landscape"));
    run.h.seconds(3);
    ASSERT_EQ(run.engine().activeSceneName(), "WordsLandscape");
    HomeButtonScript::OnChangeScene(run.engine());
    // The menu is loaded under the cover; a tap where the icon is does nothing.
    while (run.engine().activeSceneName() != "Menu") run.h.frames(1);
    run.h.frames(5);
    ASSERT_TRUE(GameLoadingScreen::myGameLoadingScreen->onTransition);
    run.tapOn(run.find("icon-Words-Landscape"));
    run.h.seconds(4);
    EXPECT_EQ(run.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(GameLoadingScreen::myGameLoadingScreen->onTransition);
    // Once uncovered, the icon works again.
    run.tapOn(run.find("icon-Words-Landscape"));
    run.h.seconds(3);
    EXPECT_EQ(run.engine().activeSceneName(), "WordsLandscape");
}

TEST(Menu, TouchesOnTheBackgroundSparkleWithASound) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.h.tap(0.5f, 0.93f);
    EXPECT_NE(run.find("Sparkle"), nullptr);
    EXPECT_EQ(run.clipTimes("Sounds/tap-soft").size(), 1u);
    run.h.seconds(1);
    EXPECT_EQ(run.find("Sparkle"), nullptr);
    // An icon answers with its own sound, and only that.
    run.tapOn(run.find("icon-Pendulum-Landscape"));
    EXPECT_EQ(run.clipTimes("Sounds/pop").size(), 1u);
    EXPECT_EQ(run.clipTimes("Sounds/tap-soft").size(), 1u);
    EXPECT_EQ(run.find("Sparkle"), nullptr);
}

TEST(Menu, TheWelcomeDoesNotWaitForTheMoreAppsPanel) {
    testkit::Headless h({.fps = 50});
    h.engine().create("WelcomeMenu")->add<WelcomeMenu>();
    h.frames(2);  // the first frame lays the menu out
    EXPECT_TRUE(WelcomeMenu::InGame(h.engine()));
}

// ---- grown-ups ----

namespace {

void passGate(MenuRun& run) {
    Model::ParentalControl* gate = shell::parentalGate(run.engine());
    ASSERT_TRUE(gate && gate->modalIsOpen);
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(gate->passBlockPanel[size_t(i)]);
    run.h.frames(1);
}

}  // namespace

TEST(GrownUps, TheControlOpensTheGateAndSuccessOpensTheSettings) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.tapOn(run.find("GrownUps"));
    Model::ParentalControl* gate = shell::parentalGate(run.engine());
    ASSERT_TRUE(gate->modalIsOpen);
    EXPECT_EQ(run.find("SettingsPanel"), nullptr);
    passGate(run);
    eng::Object* panel = run.find("SettingsPanel");
    ASSERT_NE(panel, nullptr);

    // Language.
    run.tapOn(run.find("Language1"));
    EXPECT_EQ(Model::MultilanguageManager::instance->LANG, Model::MultilanguageManager::SPA);
    EXPECT_EQ(run.find("Title")->get<eng::Text>()->text(), Model::MultilanguageManager::instance->getText("menu_title"));
    EXPECT_EQ(run.engine().prefs().getInt(Model::MultilanguageManager::LANG_KEY, -1), 1);

    // Music.
    ASSERT_TRUE(Model::MusicManager::instance);
    EXPECT_TRUE(Model::MusicManager::instance->isEnabled());
    run.tapOn(run.find("Music"));
    EXPECT_FALSE(Model::MusicManager::instance->isEnabled());
    EXPECT_EQ(run.engine().prefs().getInt(Model::MusicManager::MUSIC_KEY, -1), 0);
    run.tapOn(run.find("Music"));
    EXPECT_TRUE(Model::MusicManager::instance->isEnabled());

    // Ads off; the more-apps button goes too.
    run.tapOn(run.find("Ads"));
    EXPECT_EQ(run.engine().prefs().getInt("noads", 0), 1);
    EXPECT_EQ(run.find("MoreAppsButton"), nullptr);

    run.find("SettingsPanel")->findDescendant("Close")->get<eng::Button>()->click();
    EXPECT_EQ(run.find("SettingsPanel"), nullptr);
    EXPECT_EQ(run.h.errors(), "");
}

TEST(GrownUps, AFailedGateOpensNothing) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.tapOn(run.find("GrownUps"));
    Model::ParentalControl* gate = shell::parentalGate(run.engine());
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(gate->passBlockPanel[0] == 0 ? 1 : 0);
    EXPECT_FALSE(gate->modalIsOpen);
    run.h.frames(1);
    EXPECT_EQ(run.find("SettingsPanel"), nullptr);
}

TEST(GrownUps, TheMoreAppsButtonOpensTheStoreOnlyThroughTheGate) {
    MenuRun run(menutest::listWith(kGames));
    run.untilGreeting();
    run.h.seconds(2);
    ASSERT_TRUE(NewTarveloAds::shared(run.engine()).isReady);
    eng::Object* more = run.find("MoreAppsButton");
    ASSERT_NE(more, nullptr);
    run.tapOn(more);
    EXPECT_TRUE(shell::parentalGate(run.engine())->modalIsOpen);
    EXPECT_TRUE(run.h.trace().recordsOf("url").empty());
    passGate(run);
    auto urls = run.h.trace().recordsOf("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_NE(urls[0].value("url", "").find("store/apps/details?id="), std::string::npos);
}
