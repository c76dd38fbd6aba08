// What a family meets on the first day: the menu with the real loading screen, gate, settings and
// the local ad, configuration and download services (a stalled server, "No fill", ads off), on every
// screen shape and in every language.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/ads_services.h"
#include "ads/native_ad_initializer.h"
#include "ads/new_tarvelo_ads.h"
#include "engine/services/ads.h"
#include "engine/services/http_test_server.h"
#include "engine/ui/graphic.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/sounds_lang_manager.h"
#include "menu_fixture.h"
#include "shell/game_data.h"
#include "shell/gate/gate_panel.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/settings_panel.h"
#include "shell/startup/scenes.h"

namespace {

using Model::MultilanguageManager;

// As many games as the finished build has, each an empty scene.
std::vector<std::string> games(int n = 28) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Game" + std::string(1, char('A' + i % 26)) + std::to_string(i) + "Landscape");
    return out;
}

// A run of the menu whose services are set up before the menu is built.
struct FirstDay {
    testkit::HttpTestServer server;
    testkit::Headless h;
    eng::ScriptedAdNetwork* net = nullptr;

    explicit FirstDay(testkit::HeadlessOptions o = {.fps = 50}) : h(o) { GameData::resetConfig(); }
    ~FirstDay() { GameData::resetConfig(); }

    eng::Engine& engine() { return h.engine(); }
    // Downloads of more-apps icons never answer.
    void stallServer() {
        server.set("/assets/api/com.tarvelo.mossbrook2.png", {200, "", true, false});
        AdsServices::get(engine()).configure({{"moreApps", {{"server", server.base()}, {"iconTimeout", 1}}}});
    }
    void scriptedAds() {
        AdsServices::get(engine());
        auto n = std::make_unique<eng::ScriptedAdNetwork>();
        net = n.get();
        engine().system<eng::MobileAds>().setNetwork(std::move(n));
    }
    void openMenu(const std::vector<std::string>& scenes = games()) {
        engine().setBuildList(menutest::listWith(scenes));
        engine().loadSceneNow(1);
    }
    std::vector<double> clipTimes(const std::string& part) {
        std::vector<double> out;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "").find(part) != std::string::npos) out.push_back(r.value("t", 0.0));
        return out;
    }
    eng::Object* find(const std::string& name) { return engine().find(name); }
    std::pair<float, float> centre(eng::Object* o) {
        eng::Rect r = o->get<eng::RectTransform>()->screenRect();
        return {(r.x + r.w / 2) / float(engine().screenWidth()), 1 - (r.y + r.h / 2) / float(engine().screenHeight())};
    }
    void tapOn(eng::Object* o) {
        auto [fx, fy] = centre(o);
        h.tap(fx, fy);
    }
    eng::Object* nativePanel() {
        return NativeAdInitializer::instance ? NativeAdInitializer::instance->adNativePanel.get() : nullptr;
    }
    // Taps the first icon and watches the loading screen until the game is uncovered: whether the
    // native panel showed on any frame.
    bool nativeShownOnTheWayIn() {
        tapOn(engine().find(MainMenuUI::GRID_NAME)->child(0));
        bool shown = false;
        for (int i = 0; i < 150; ++i) {
            h.frames(1);
            if (eng::Object* p = nativePanel(); p && p->activeInHierarchy()) shown = true;
        }
        return shown;
    }
};

eng::Rect rectOf(eng::Object* o) { return o->get<eng::RectTransform>()->screenRect(); }

bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f && b.y < a.yMax() - 0.5f;
}

}  // namespace

// A stalled server used to keep every icon away for seconds: now the menu greets and plays at once,
// and the more-apps panel fills in when its list is ready.
TEST(FirstDay, OnAStalledServerTheMenuGreetsAndPlaysAtOnce) {
    {
        FirstDay d;
        d.stallServer();
        d.openMenu();
        d.h.seconds(0.2);
        EXPECT_EQ(d.clipTimes("inst_welcome").size(), 1u) << "the greeting within a moment";
        EXPECT_FALSE(NewTarveloAds::shared(d.engine()).isReady) << "the download is still stalled";
        d.h.seconds(0.3);
        eng::Object* first = d.find(MainMenuUI::GRID_NAME)->child(0);
        EXPECT_NEAR(first->localScale().x, 1.0f, 0.05f) << "the first icon is there";
        std::string scene = GameIconUI::sceneOf(first->name);
        d.tapOn(first);
        d.h.seconds(3);
        EXPECT_EQ(d.engine().activeSceneName(), scene);
        EXPECT_EQ(d.h.errors(), "");
    }
    {
        FirstDay d;
        d.stallServer();
        d.openMenu();
        d.h.seconds(3);
        EXPECT_TRUE(NewTarveloAds::shared(d.engine()).isReady) << "filled in after the stalled download gave up";
        EXPECT_FALSE(NewTarveloAds::shared(d.engine()).spritesIcons.empty());
        EXPECT_EQ(d.h.errors(), "");
    }
}

// The loading screen shows a native ad only when one has loaded, and never with ads off.
TEST(FirstDay, TheLoadingScreenShowsANativeAdOnlyWhenOneLoadedAndAdsAreOn) {
    struct Case {
        const char* name;
        bool adsOff;
        int answer;  // the native request: 1 fills, -1 "No fill", 0 no answer yet
        bool shown;
    } cases[] = {
        {"a loaded ad", false, 1, true},
        {"no fill", false, -1, false},
        {"a tap before any ad loaded", false, 0, false},
        {"ads off", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirstDay d;
        if (c.adsOff) d.engine().prefs().setInt("noads", 1);
        d.scriptedAds();
        d.openMenu({"WordsLandscape", "PendulumLandscape"});
        d.h.seconds(0.5);
        if (c.answer > 0) d.net->fillNext(eng::AdFormat::Native);
        if (c.answer < 0) d.net->failNext(eng::AdFormat::Native, "No fill");
        d.h.frames(1);
        EXPECT_EQ(d.nativeShownOnTheWayIn(), c.shown);
        EXPECT_EQ(d.engine().activeSceneName(), "WordsLandscape");
        if (c.adsOff) {
            EXPECT_EQ(d.net->count(eng::AdFormat::Native), 0) << "nothing asked for";
            EXPECT_EQ(d.net->count(eng::AdFormat::Banner), 0);
            EXPECT_EQ(d.net->count(eng::AdFormat::Interstitial), 0);
        }
    }
}

// Device language x the grown-ups' stored choice -> the language of texts, voices and greeting.
TEST(FirstDay, TheLanguageFollowsTheStoredChoiceElseTheDevice) {
    struct Case {
        const char* device;
        int stored;  // -1: none yet
        int lang;
    } cases[] = {
        {"en", -1, MultilanguageManager::ENG}, {"es", -1, MultilanguageManager::SPA},
        {"pt", -1, MultilanguageManager::POR}, {"fr", -1, MultilanguageManager::ENG},
        {"pt", 0, MultilanguageManager::ENG},  {"en", 2, MultilanguageManager::POR},
        {"es", 2, MultilanguageManager::POR},  {"pt", 1, MultilanguageManager::SPA},
    };
    const char* folders[] = {"ENG/", "SPA/", "POR/"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " stored " + std::to_string(c.stored));
        testkit::TempDir data;
        if (c.stored >= 0) {
            testkit::Headless before({.lang = c.device, .dataDir = data.path()});
            before.engine().prefs().setInt(MultilanguageManager::LANG_KEY, c.stored);
        }
        FirstDay d({.fps = 50, .lang = c.device, .dataDir = data.path()});
        d.openMenu({"WordsLandscape"});
        d.h.seconds(6);
        ASSERT_TRUE(MultilanguageManager::instance);
        EXPECT_EQ(MultilanguageManager::instance->LANG, c.lang);
        EXPECT_EQ(d.find("Title")->get<eng::Text>()->text(), MultilanguageManager::instance->getText("menu_title", c.lang));
        auto greetings = d.clipTimes("inst_welcome");
        ASSERT_EQ(greetings.size(), 1u);
        EXPECT_EQ(d.clipTimes(std::string(folders[c.lang]) + "inst_welcome").size(), 1u);
        SoundsLangManager::Init(d.engine());
        ASSERT_TRUE(SoundsLangManager::instance);
        auto voice = SoundsLangManager::instance->getSoundInstructions(SoundsLangManager::AUDIO_INST_CORRECT);
        ASSERT_TRUE(voice);
        EXPECT_NE(voice->path().find(folders[c.lang]), std::string::npos) << voice->path();
    }
}

TEST(FirstDay, AChoiceInTheSettingsChangesTheNextGreeting) {
    FirstDay d({.fps = 50, .lang = "en"});
    d.openMenu({"WordsLandscape"});
    d.h.seconds(1);
    d.engine().findComponents<GrownUpsSettings>(true).front()->setLanguage(MultilanguageManager::SPA);
    d.engine().loadScene("WordsLandscape");
    d.h.frames(3);
    d.engine().loadScene("Menu");
    d.h.seconds(1);
    EXPECT_EQ(d.clipTimes("SPA/inst_welcome").size(), 1u);
}

// Texts that used to stay English: the start screen's word, every "Ad" badge, the house ads.
TEST(FirstDay, StartScreenAdBadgesAndHouseAdsSpeakTheLanguage) {
    struct Case {
        const char* device;
        const char* loading;
        const char* badge;
        const char* callToAction;
    } cases[] = {
        {"en", "Loading", "Ad", "Get it"},
        {"es", "Cargando", "Anuncio", "Obtener"},
        {"pt", "Carregando", "Anúncio", "Baixar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        FirstDay d({.fps = 50, .lang = c.device});
        d.engine().setBuildList(menutest::listWith({"WordsLandscape"}));
        d.engine().beginBuild();
        shell::buildStartScene(d.engine());
        d.engine().endBuild();
        d.h.frames(1);
        EXPECT_EQ(d.find("LoadingText")->get<eng::Text>()->text(), c.loading);
        d.h.seconds(6.1);
        EXPECT_EQ(d.find("LoadingText")->get<eng::Text>()->text().rfind(c.loading, 0), 0u);

        d.engine().loadScene(1);
        d.h.seconds(3);
        ASSERT_EQ(d.engine().activeSceneName(), "Menu");
        eng::MobileAds& ads = d.engine().system<eng::MobileAds>();
        EXPECT_EQ(ads.adLabel(), c.badge);
        eng::Object* badge = d.nativePanel()->findDescendant("AdBadge");
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->findDescendant("Text")->get<eng::Text>()->text(), c.badge);
        // A house ad that loads now carries the language's texts.
        auto loader = eng::AdLoader::create(d.engine(), "test-native");
        std::shared_ptr<eng::NativeAd> got;
        loader->onUnifiedNativeAdLoaded.add([&](std::shared_ptr<eng::NativeAd> ad) { got = std::move(ad); });
        AdsServices::get(d.engine()).configure({{"houseAds", {{"fillRate", 1.0}, {"latency", 0.0}}}});
        loader->loadAd(eng::AdRequest::Builder().build());
        d.h.frames(3);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->getCallToActionText(), c.callToAction);
    }
}

// The back key closes what a grown-up opened, and leaves the bare menu alone.
TEST(FirstDay, TheBackKeyClosesTheGateAndTheSettingsButNotTheMenu) {
    FirstDay d;
    d.openMenu({"WordsLandscape"});
    d.h.seconds(1);
    int closed = 0;
    shell::askGrownUp(d.engine(), [] {}, [&] { ++closed; });
    d.h.frames(1);
    Model::ParentalControl* gate = shell::parentalGate(d.engine());
    ASSERT_TRUE(gate->modalIsOpen);
    d.h.input().back();
    d.h.frames(1);
    EXPECT_FALSE(gate->modalIsOpen);
    EXPECT_FALSE(gate->object().activeInHierarchy());
    EXPECT_EQ(closed, 1) << "as the gate's close button";

    GrownUpsSettings* settings = d.engine().findComponents<GrownUpsSettings>(true).front();
    settings->open();
    d.h.frames(1);
    d.h.input().back();
    d.h.frames(1);
    EXPECT_FALSE(settings->object().activeInHierarchy());

    d.h.input().back();
    d.h.seconds(1);
    EXPECT_EQ(d.engine().activeSceneName(), "Menu");
    EXPECT_FALSE(d.engine().quitRequested());
    EXPECT_EQ(d.h.errors(), "");
}

// From a tall phone to 21:9: whole icons inside the view, big ones, nothing under the corner
// buttons or the title under the gear, before and after a page.
TEST(FirstDay, TheMenuFitsEveryScreenShape) {
    struct Shape {
        int w, h;
    } shapes[] = {{800, 1280}, {768, 1024}, {1024, 768}, {1280, 720}, {2560, 1080}};
    for (Shape s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        FirstDay d({.fps = 50, .width = s.w, .height = s.h});
        d.openMenu();
        d.h.seconds(7);
        WelcomeMenu* welcome = d.find("WelcomeMenu")->get<WelcomeMenu>();
        ASSERT_TRUE(welcome->canMove);
        eng::Rect view = rectOf(d.find("Scroll"));
        eng::Rect screen{0, 0, float(s.w), float(s.h)};
        eng::Rect gear = rectOf(d.find("GrownUps"));
        eng::Rect more = rectOf(d.find("MoreAppsButton"));
        eng::Rect title = rectOf(d.find("Title"));
        EXPECT_FALSE(overlaps(title, gear));
        for (const char* arrow : {"ArrowLeft", "ArrowRight"}) {
            eng::Rect a = rectOf(d.find(arrow));
            EXPECT_FALSE(overlaps(a, view)) << arrow;
            EXPECT_GE(a.x, 0.05f * float(s.w) - 1) << arrow;
            EXPECT_LE(a.xMax(), 0.95f * float(s.w) + 1) << arrow;
        }
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            int whole = 0;
            for (eng::Object* icon : d.find(MainMenuUI::GRID_NAME)->children()) {
                eng::Rect r = rectOf(icon);
                bool inside = r.x >= view.x - 1 && r.xMax() <= view.xMax() + 1 && r.y >= view.y - 1 &&
                              r.yMax() <= view.yMax() + 1;
                EXPECT_TRUE(inside || !overlaps(r, view)) << icon->name << " is cut by the view";
                if (!inside) continue;
                ++whole;
                EXPECT_GE(r.h, 0.1f * float(s.h)) << icon->name;
                EXPECT_FALSE(overlaps(r, gear)) << icon->name;
                EXPECT_FALSE(overlaps(r, more)) << icon->name;
                EXPECT_FALSE(overlaps(r, title)) << icon->name;
                EXPECT_TRUE(r.x >= 0.05f * float(s.w) && r.xMax() <= 0.95f * float(s.w) && r.y >= 0.05f * float(s.h) &&
                            r.yMax() <= 0.95f * float(s.h))
                    << icon->name << " within 5 % of an edge";
            }
            EXPECT_GE(whole, 2);
            EXPECT_TRUE(overlaps(view, screen));
            welcome->MoveGrid(-1);
            d.h.seconds(1);
        }
        EXPECT_EQ(d.h.errors(), "");
    }
}
