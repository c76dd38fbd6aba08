#include <gtest/gtest.h>

#include "analytics/tarvelo_analytics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "shell/leaving/global_back_button.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/minigame_scene.h"
#include "support/headless.h"

namespace {

std::vector<nlohmann::json> playedEvents(testkit::Headless& h) {
    std::vector<nlohmann::json> out;
    for (auto& r : h.trace().recordsOf("analytics"))
        if (r.value("name", "") == "minigame") out.push_back(r);
    return out;
}

// A run with the analytics component, a loading screen (in the "Menu" scene) and a minigame with
// the shell's interface layer.
struct LeaveRun {
    testkit::Headless h;
    explicit LeaveRun(std::function<void(eng::Engine&)> game = nullptr) : h({.fps = 50}) {
        auto& e = h.engine();
        e.setBuildList({{"Boot", [](eng::Engine&) {}},
                        {"Menu", [](eng::Engine& en) { makeLoadingScreen(en); }},
                        {"GameLandscape", game ? game : [](eng::Engine& en) {
                             makeMainCamera(en);
                             makeMinigameInterface(en);
                         }}});
        e.loadSceneNow(1);
        TarveloAnalytics::Init(e);
        h.frames(1);
    }
    eng::Engine& engine() { return h.engine(); }
    // Plays the minigame for `seconds` as the menu would start it, then leaves it.
    void play(float seconds) {
        TarveloAnalytics::instance->SetPlayingGame("Game", float(engine().time().time));
        h.seconds(seconds);
        HomeButtonScript::OnChangeScene(engine());
    }
    int counter() { return TarveloAnalytics::instance->_interstitial_counter; }
    bool due() { return HomeButtonScript::showingInterstitial(engine()); }
    void toGame() {
        engine().loadScene("GameLandscape");
        h.frames(2);
    }
    // Screen fractions of an interface element's centre.
    std::pair<float, float> centre(eng::Object* o) {
        eng::Rect r = o->get<eng::RectTransform>()->screenRect();
        return {(r.x + r.w / 2) / float(engine().screenWidth()), 1 - (r.y + r.h / 2) / float(engine().screenHeight())};
    }
};

}  // namespace

TEST(Pacing, UnitsOfPlayByWholeSeconds) {
    struct Case {
        int seconds, units;
    };
    for (Case c : {Case{0, 0}, {4, 0}, {5, 1}, {10, 1}, {31, 1}, {32, 2}, {61, 2}, {62, 3}, {70, 3}, {91, 3}, {92, 4}})
        EXPECT_EQ(HomeButtonScript::pacingUnits(c.seconds), c.units) << c.seconds << " s";
}

TEST(Pacing, ThreeGamesOfTenSecondsMakeTheThirdReturnShowAnInterstitial) {
    LeaveRun run;
    run.play(10);
    EXPECT_FALSE(run.due());
    EXPECT_EQ(run.counter(), 1);
    run.h.seconds(4);  // the return to the menu is over
    run.play(10);
    EXPECT_FALSE(run.due());
    EXPECT_EQ(run.counter(), 2);
    run.h.seconds(4);
    run.play(10);
    EXPECT_TRUE(run.due());
    EXPECT_EQ(run.counter(), 0);
    // The loading screen clears the flag once the menu is reached.
    run.h.seconds(4);
    EXPECT_FALSE(run.due());
}

TEST(Pacing, OneGameOfSeventySecondsMakesAnInterstitialDue) {
    LeaveRun run;
    run.play(70);
    EXPECT_TRUE(run.due());
    EXPECT_EQ(run.counter(), 0);
    auto ev = playedEvents(run.h);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["payload"]["time-Game"], 70);
}

TEST(Pacing, AGameLeftAfterFourSecondsChangesNothing) {
    LeaveRun run;
    run.play(10);
    run.h.seconds(4);
    run.play(4);
    EXPECT_EQ(run.counter(), 1);
    EXPECT_FALSE(run.due());
}

TEST(HomeButton, APressReleasedOnTheButtonLeavesAndOneSlidOffDoesNot) {
    LeaveRun run;
    run.toGame();
    eng::Object* home = run.engine().find(GlobalBackButton::SCENE_HOME_BUTTON);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->get<HomeButtonScript>(), nullptr);
    auto [fx, fy] = run.centre(home);
    TarveloAnalytics::instance->SetPlayingGame("Game", float(run.engine().time().time));

    run.h.touchDown(0, fx, fy);
    run.h.frames(2);
    EXPECT_TRUE(home->get<HomeButtonScript>()->isMouseDown);
    run.h.touchMove(0, 0.5f, 0.6f);
    run.h.frames(1);
    EXPECT_FALSE(home->get<HomeButtonScript>()->isMouseDown);
    run.h.touchUp(0, 0.5f, 0.6f);
    run.h.frames(2);
    EXPECT_TRUE(playedEvents(run.h).empty());
    EXPECT_FALSE(GameLoadingScreen::myGameLoadingScreen->onTransition);

    run.h.tap(fx, fy);
    EXPECT_EQ(playedEvents(run.h).size(), 1u);
    EXPECT_TRUE(GameLoadingScreen::myGameLoadingScreen->onTransition);
    run.h.seconds(4);
    EXPECT_EQ(run.engine().activeSceneName(), "Menu");
}

TEST(HomeButton, WithoutALoadingScreenItUpdatesThePacingAndStays) {
    testkit::Headless h;
    h.engine().setBuildList({{"GameLandscape", [](eng::Engine& e) {
                                  makeMainCamera(e);
                                  makeMinigameInterface(e);
                              }}});
    h.engine().loadSceneNow(0);
    TarveloAnalytics::Init(h.engine());
    h.frames(1);
    TarveloAnalytics::instance->SetPlayingGame("Game", 0);
    h.seconds(12);
    HomeButtonScript::OnChangeScene(h.engine());
    EXPECT_EQ(TarveloAnalytics::instance->_interstitial_counter, 1);
    h.seconds(3);
    EXPECT_EQ(h.engine().activeSceneName(), "GameLandscape");
}

TEST(GlobalBack, ASceneWithItsOwnHomeButtonShowsNoGlobalBackButton) {
    LeaveRun run;
    run.toGame();
    eng::Object* back = run.engine().find("GlobalBackButton");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->get<eng::Image>()->enabled());
    eng::Object* home = run.engine().find(GlobalBackButton::SCENE_HOME_BUTTON);
    EXPECT_EQ(home->getAll<HomeButtonScript>().size(), 1u);
    // Under the place where the global button sits, the scene's own button takes the tap.
    auto [fx, fy] = run.centre(back);
    TarveloAnalytics::instance->SetPlayingGame("Game", 0);
    run.h.tap(fx, fy);
    EXPECT_EQ(playedEvents(run.h).size(), 1u);
}

TEST(GlobalBack, WithoutAHomeButtonTheGlobalOneIsShownAndLeaves) {
    LeaveRun run([](eng::Engine& e) {
        makeMainCamera(e);
        // An interface layer of a scene that has no home button of its own.
        eng::Object* layer = e.create("Canvas");
        layer->add<eng::RectTransform>();
        layer->add<eng::Canvas>();
        eng::Object* back = e.create("Back", layer);
        back->add<eng::RectTransform>()->setSizeDelta({200, 200});
        back->add<eng::Image>();
        back->add<eng::Button>();
        back->add<GlobalBackButton>();
    });
    run.toGame();
    eng::Object* back = run.engine().find("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->get<eng::Image>()->enabled());
    EXPECT_EQ(back->parent()->get<eng::Canvas>()->sortingLayerName(), "FrontUI");
    back->get<eng::Button>()->click();
    EXPECT_TRUE(GameLoadingScreen::myGameLoadingScreen->onTransition);
}

TEST(GlobalBack, TheBackKeyInAMinigameDoesWhatTheHomeButtonDoes) {
    LeaveRun run;
    run.toGame();
    TarveloAnalytics::instance->SetPlayingGame("Game", float(run.engine().time().time));
    run.h.seconds(6);
    run.h.input().back();
    run.h.frames(1);
    EXPECT_EQ(playedEvents(run.h).size(), 1u);
    EXPECT_EQ(run.counter(), 1);
    // More presses while the cover is up change nothing.
    run.h.frames(5);
    run.h.input().back();
    run.h.frames(1);
    EXPECT_EQ(playedEvents(run.h).size(), 1u);
    run.h.seconds(4);
    EXPECT_EQ(run.engine().activeSceneName(), "Menu");
    // In the menu the back key does nothing.
    run.h.input().back();
    run.h.frames(2);
    EXPECT_EQ(playedEvents(run.h).size(), 1u);
    EXPECT_FALSE(GameLoadingScreen::myGameLoadingScreen->onTransition);
}
