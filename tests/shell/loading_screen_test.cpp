#include <gtest/gtest.h>

#include <set>

#include "ads/admob.h"
#include "ads/ads_services.h"
#include "ads/native_ad_initializer.h"
#include "engine/services/ads.h"
#include "shell/game_data.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/minigame_scene.h"
#include "support/headless.h"

namespace {

// Calls back on its first frame.
class FirstFrame : public eng::Component {
public:
    std::function<void()> fn;
    void start() override {
        if (fn) fn();
    }
};

struct Loading {
    testkit::Headless h;
    eng::ScriptedAdNetwork* net = nullptr;
    std::function<void()> gameFirstFrame;

    Loading() : h({.fps = 50}) {
        GameData::resetConfig();
        auto& e = h.engine();
        AdsServices::get(e);
        auto n = std::make_unique<eng::ScriptedAdNetwork>();
        net = n.get();
        e.system<eng::MobileAds>().setNetwork(std::move(n));
        e.setBuildList({{"Boot", [](eng::Engine&) {}},
                        {"Menu",
                         [](eng::Engine& en) {
                             makeLoadingScreen(en);
                             AdmobAds::Init(en);
                             en.create("MenuRoot");
                         }},
                        {"GameLandscape", [this](eng::Engine& en) {
                             makeMainCamera(en);
                             en.create("GameRoot")->add<FirstFrame>()->fn = [this] {
                                 if (gameFirstFrame) gameFirstFrame();
                             };
                         }}});
        e.loadSceneNow(1);
        h.frames(3);
    }
    ~Loading() { GameData::resetConfig(); }
    eng::Engine& engine() { return h.engine(); }
    GameLoadingScreen& screen() { return *GameLoadingScreen::myGameLoadingScreen; }
    bool covered() { return screen().LoadingScreen->activeSelf(); }
    float fade() { return screen().Fade->color().a; }
    double now() { return engine().time().unscaledTime; }
    std::vector<nlohmann::json> adCalls(const std::string& op, const std::string& format) {
        std::vector<nlohmann::json> out;
        for (auto& r : h.trace().recordsOf("ad"))
            if (r.value("op", "") == op && r.value("format", "") == format) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST(LoadingScreen, IntoAMinigameTheFirstFrameIsCoveredAndTheCoverClearsTwoSecondsAfter) {
    Loading l;
    ASSERT_FLOAT_EQ(l.screen().startTime, 0.5f);
    ASSERT_FLOAT_EQ(l.screen().pauseTime, 1.0f);
    ASSERT_FLOAT_EQ(l.screen().endTime, 0.5f);
    float fadeAtFirstFrame = -1;
    bool coveredAtFirstFrame = false;
    l.gameFirstFrame = [&] {
        fadeAtFirstFrame = l.fade();
        coveredAtFirstFrame = l.covered();
    };
    double t0 = l.now();
    l.screen().doTransitionToMg("GameLandscape");
    EXPECT_TRUE(l.screen().onTransition);
    EXPECT_TRUE(l.covered());
    while (l.now() < t0 + 1.9) l.h.frames(1);
    EXPECT_EQ(l.engine().activeSceneName(), "GameLandscape");
    EXPECT_TRUE(coveredAtFirstFrame);
    EXPECT_FLOAT_EQ(fadeAtFirstFrame, 1.0f);
    EXPECT_TRUE(l.covered());
    EXPECT_GT(l.fade(), 0.0f);
    while (l.now() < t0 + 2.1) l.h.frames(1);
    EXPECT_FALSE(l.covered());
    EXPECT_FALSE(l.screen().onTransition);
    EXPECT_FLOAT_EQ(l.fade(), 0.0f);
}

TEST(LoadingScreen, TheBannerComesOnOnlyOnceTheMinigameHasLoaded) {
    Loading l;
    ASSERT_TRUE(Admob::instance);
    l.screen().doTransitionToMg("GameLandscape");
    l.h.seconds(1.0);
    EXPECT_EQ(l.engine().activeSceneName(), "GameLandscape");
    EXPECT_FALSE(l.h.log().contains("Show Banner.", eng::LogLevel::Info));
    l.h.seconds(0.6);
    EXPECT_TRUE(l.h.log().contains("Show Banner.", eng::LogLevel::Info));
    // And none for the menu on the way back.
    l.h.seconds(1);
    l.h.log().clear();
    l.screen().doTransitionToMain();
    l.h.seconds(4);
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(l.h.log().contains("Show Banner.", eng::LogLevel::Info));
}

TEST(LoadingScreen, TheDanceIsOneOfFiveChosenAfreshForEachTransition) {
    Loading l;
    const std::set<std::string> dances = {"Dance-1", "Dance-2", "Dance-3", "Dance-4", "Dance-5"};
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        l.screen().doTransitionToMg("GameLandscape");
        l.h.frames(2);
        ASSERT_TRUE(l.screen().DancingElf->valid());
        for (const auto& d : dances) EXPECT_TRUE(l.screen().DancingElf->hasAnimation(d)) << d;
        std::string now = l.screen().DancingElf->currentAnimationName(0);
        EXPECT_TRUE(dances.count(now)) << now;
        seen.insert(now);
        l.h.seconds(3);
        l.screen().doTransitionToMain();
        l.h.frames(2);
        seen.insert(l.screen().DancingElf->currentAnimationName(0));
        l.h.seconds(4);
    }
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(l.h.errors(), "");
}

TEST(LoadingScreen, ADueInterstitialShowsUnderTheCoverAndTheFlagIsClearedAfter) {
    Loading l;
    // Admob keeps an interstitial loaded: fill its request.
    ASSERT_TRUE(l.net->fillNext(eng::AdFormat::Interstitial));
    l.h.frames(2);
    ASSERT_TRUE(Admob::instance->interstitial && Admob::instance->interstitial->isLoaded());
    l.engine().loadScene("GameLandscape");
    l.h.frames(2);
    HomeButtonScript::showingInterstitial(l.engine()) = true;
    l.screen().doTransitionToMain();
    l.h.seconds(0.4);
    EXPECT_TRUE(l.adCalls("show", "interstitial").empty());
    l.h.seconds(0.2);
    EXPECT_EQ(l.adCalls("show", "interstitial").size(), 1u);
    EXPECT_TRUE(HomeButtonScript::showingInterstitial(l.engine()));
    l.h.seconds(4);
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(HomeButtonScript::showingInterstitial(l.engine()));
    EXPECT_FALSE(l.screen().onTransition);
}

TEST(LoadingScreen, ADueInterstitialThatIsNotLoadedIsSkippedAndTheFlagClearedAllTheSame) {
    Loading l;
    l.engine().loadScene("GameLandscape");
    l.h.frames(2);
    HomeButtonScript::showingInterstitial(l.engine()) = true;
    l.screen().doTransitionToMain();
    l.h.seconds(4);
    EXPECT_TRUE(l.adCalls("show", "interstitial").empty());
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(HomeButtonScript::showingInterstitial(l.engine()));
}

TEST(LoadingScreen, RequestsDuringATransitionAreDropped) {
    Loading l;
    l.engine().loadScene("GameLandscape");
    l.h.frames(2);
    l.screen().doTransitionToMain();
    l.h.seconds(0.7);
    l.screen().doTransitionToMg("GameLandscape");  // a tap on an icon during the return
    l.screen().doSimpleTransition();
    l.h.seconds(5);
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(l.covered());
    int loads = 0;
    for (auto& r : l.h.trace().recordsOf("scene"))
        if (r.value("name", "") == "GameLandscape") ++loads;
    EXPECT_EQ(loads, 1);
}

TEST(LoadingScreen, TheBarAllowsTheNativeAdAndThePanelShrinksAwayAtTheEnd) {
    Loading l;
    ASSERT_TRUE(NativeAdInitializer::instance);
    eng::Object* panel = NativeAdInitializer::instance->adNativePanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(GameLoadingScreen::canShowNative(l.engine()));
    NativeAdInitializer::instance->startRoutine(NativeAdInitializer::instance->ToggleNative(true));
    l.screen().doTransitionToMg("GameLandscape");
    l.h.frames(1);
    EXPECT_TRUE(GameLoadingScreen::canShowNative(l.engine()));
    EXPECT_FALSE(panel->activeInHierarchy()) << "no ad has loaded: no empty card in its place";
    l.h.seconds(0.5);
    EXPECT_FLOAT_EQ(l.screen().progressBar->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(l.screen().nativeAdPanel->localScale().x, GameLoadingScreen::NATIVE_PANEL_SCALE);
    l.h.seconds(1.1);
    EXPECT_FALSE(GameLoadingScreen::canShowNative(l.engine()));
    l.h.seconds(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(l.screen().progressBar->localScale().x, 0.0f);
}

TEST(LoadingScreen, ASceneThatIsNotInTheBuildIsLoggedAndTheCoverStillClears) {
    Loading l;
    l.screen().doTransitionToMg("NoSuchLandscape");
    l.h.seconds(3);
    EXPECT_TRUE(l.h.log().contains("GameLoadingScreen: there is no scene \"NoSuchLandscape\" in the build",
                                   eng::LogLevel::Error));
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(l.covered());
    EXPECT_FALSE(l.screen().onTransition);
}

TEST(LoadingScreen, AMinigameThatStoppedTheClockStillGetsBackToALiveMenu) {
    Loading l;
    l.engine().loadScene("GameLandscape");
    l.h.frames(2);
    l.engine().time().timeScale = 0;
    l.screen().doTransitionToMain();
    l.h.seconds(4);
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(l.covered());
    EXPECT_FLOAT_EQ(l.engine().time().timeScale, 1.0f);
}

TEST(LoadingScreen, ASimpleTransitionCallsBackWhileCoveredAndStaysInTheScene) {
    Loading l;
    float fadeThen = -1;
    l.screen().setOnCompleteFade([&] { fadeThen = l.fade(); });
    l.screen().doSimpleTransition();
    l.h.seconds(2.2);
    EXPECT_FLOAT_EQ(fadeThen, 1.0f);
    EXPECT_FALSE(l.covered());
    EXPECT_EQ(l.engine().activeSceneName(), "Menu");
}

TEST(LoadingScreen, OneLoadingScreenForTheWholeRun) {
    Loading l;
    GameLoadingScreen* first = &l.screen();
    for (int i = 0; i < 2; ++i) {
        l.engine().loadScene("GameLandscape");
        l.h.frames(2);
        l.engine().loadScene("Menu");
        l.h.frames(2);
    }
    EXPECT_EQ(&l.screen(), first);
    EXPECT_EQ(l.engine().findComponents<GameLoadingScreen>(true).size(), 1u);
    EXPECT_EQ(l.engine().findComponents<NativeAdInitializer>(true).size(), 1u);
    EXPECT_TRUE(first->object().keptAcrossScenes());
}
