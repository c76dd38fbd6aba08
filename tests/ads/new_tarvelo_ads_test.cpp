#include "ads/new_tarvelo_ads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/ads_fixture.h"
#include "engine/services/device.h"
#include "engine/services/http_test_server.h"
#include "engine/services/png_maker.h"
#include "engine/services/remote_config.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace {

using adstest::AdsFixture;
namespace fs = std::filesystem;

std::string png(int w = 32, int h = 32, uint32_t seed = 7) {
    auto b = testkit::makePng(w, h, seed);
    return std::string(b.begin(), b.end());
}

std::string shortName(const char* id) {
    std::string s(id);
    return s.substr(s.rfind('.') + 1);
}

struct MoreApps : AdsFixture {
    testkit::HttpTestServer server;
    eng::ScriptedConfigBackend* config = nullptr;
    int finished = 0;
    NewTarveloAds* panel = nullptr;

    MoreApps() { setUp(); }

    void setUp() {
        AdsServices::get(h.engine()).configure(
            {{"moreApps", {{"server", server.base()}, {"store", "https://store.test/"}, {"iconTimeout", 1}}}});
        auto b = std::make_unique<eng::ScriptedConfigBackend>();
        config = b.get();
        rc().setBackend(std::move(b));
        rc().setWallClock([] { return 1'700'000'000.0; });
        NewTarveloAds::OnFinisLoading(h.engine()).add([this] { ++finished; });
    }
    void restart() {
        h.restart();
        finished = 0;
        panel = nullptr;
        setUp();
    }
    eng::RemoteConfig& rc() { return h.engine().system<eng::RemoteConfig>(); }
    NewTarveloAds::Shared& shared() { return NewTarveloAds::shared(h.engine()); }

    // Makes `value` the active remote value, as an earlier run would have.
    void activate(const std::string& value) {
        config->answer = {true, {}, {{"ads_mb_apps", value}}};
        rc().fetch();
        h.frames(1);
        rc().activate();
        h.frames(1);
        h.log().clear();
        h.trace().keepInMemory(true);
    }
    void serve(const std::string& id, testkit::HttpTestServer::Answer a) { server.set("/assets/api/" + id + ".png", a); }

    // The menu's button, with a built-in icon for every built-in package.
    NewTarveloAds* makePanel() {
        eng::Object* canvas = h.engine().create("MenuCanvas");
        canvas->add<eng::RectTransform>();
        canvas->add<eng::Canvas>();
        panel = makeMoreAppsButton(h.engine(), canvas);
        panel->spritesAppIcons.clear();
        for (const char* id : NewTarveloAds::DEFAULT_PACKAGE_APPS) {
            eng::Sprite s = eng::Sprite::fromTexture(eng::Texture::create(4, 4, eng::Color::white()));
            s.name = shortName(id) + "_icon";
            panel->spritesAppIcons.push_back(s);
        }
        return panel;
    }
    void load(double seconds = 2) { h.seconds(seconds); }

    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (auto& p : shared().stringAppPackages)
            if (!p.empty()) out.push_back(p);
        return out;
    }
    // The icon on the button: a built-in icon's name or a downloaded icon's package id.
    std::string shownIcon() {
        const eng::Sprite& s = panel->imageApp_UI->sprite();
        return !s.name.empty() ? s.name : (s.texture ? s.texture->name() : "");
    }
    std::vector<std::string> urlsOpened() {
        std::vector<std::string> out;
        for (auto& r : h.trace().recordsOf("url")) out.push_back(r.value("url", ""));
        return out;
    }
};

TEST(MoreAppsValue, EntriesResolveToPackageIds) {
    const std::string v = "m.mossbrook2|n.11|n.0|n.44|x.3|n.45|n.abc|n.|m.|plain|n.-1|n.1x|n.007";
    struct Case {
        int index;
        std::optional<std::string> id;
    } cases[] = {
        {0, "com.tarvelo.mossbrook2"},
        {1, NewTarveloAds::DEFAULT_PACKAGE_APPS[11]},
        {2, NewTarveloAds::DEFAULT_PACKAGE_APPS[0]},
        {3, NewTarveloAds::DEFAULT_PACKAGE_APPS[44]},
        {4, std::nullopt},   // unknown kind
        {5, std::nullopt},   // past the built-in list
        {6, std::nullopt},   // not a number
        {7, std::nullopt},   // no argument
        {8, std::nullopt},
        {9, std::nullopt},   // no "."
        {10, std::nullopt},
        {11, std::nullopt},
        {12, NewTarveloAds::DEFAULT_PACKAGE_APPS[7]},
        {13, std::nullopt},  // past the end
        {-1, std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(NewTarveloAds::getRemotePanelString(c.index, v), c.id) << c.index;
    EXPECT_EQ(NewTarveloAds::getRemotePanelString(0, "m.a.b"), "com.tarvelo.b") << "the last part is the argument";
    EXPECT_EQ(NewTarveloAds::getRemotePanelString(0, ""), std::nullopt);
    EXPECT_EQ(NewTarveloAds::DEFAULT_PACKAGE_APPS.size(), 45u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(NewTarveloAds::DEFAULT_PACKAGE_APPS[i]).rfind("com.kestrowin.", 0), 0u);
    for (size_t i = 4; i < 45; ++i) EXPECT_EQ(std::string(NewTarveloAds::DEFAULT_PACKAGE_APPS[i]).rfind("com.tarvelo.", 0), 0u);
}

TEST(MoreAppsValue, OnlyPlainPackageIdsBecomeFilesAndAddresses) {
    struct Case {
        const char* id;
        bool ok;
    } cases[] = {
        {"com.tarvelo.app_2", true}, {"a.b", true},           {"com.tarvelo./etc", false}, {"com.tarvelo.", false},
        {"..", false},               {"com..x", false},       {"single", false},           {"com.x/y", false},
        {"com.x y", false},          {"com.x%2F", false},     {"com.\xC3\xB1", false},     {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(NewTarveloAds::isPlainPackageId(c.id), c.ok) << c.id;
    EXPECT_TRUE(NewTarveloAds::isPlainPackageId("a." + std::string(126, 'b')));
    EXPECT_FALSE(NewTarveloAds::isPlainPackageId("a." + std::string(127, 'b')));
}

TEST(MoreAppsLoading, TheDefaultValueOffersTheDownloadedAppThenTheBuiltInOnesMinusInstalled) {
    MoreApps f;
    f.serve("com.tarvelo.mossbrook2", {200, png(), false, false});
    f.h.engine().system<eng::Device>().setInstalledApps({"com.tarvelo.farm"});
    f.makePanel();
    f.h.frames(1);
    EXPECT_TRUE(f.panel->imgFade->object().activeSelf()) << "the cover hides the button while loading";
    f.load();
    std::vector<std::string> want = {"com.tarvelo.mossbrook2"};
    for (int n : {11, 14, 9, 1, 2, 4, 6, 7, 8}) want.push_back(NewTarveloAds::DEFAULT_PACKAGE_APPS[size_t(n)]);
    EXPECT_EQ(f.offered(), want);
    EXPECT_EQ(f.shared().stringAppPackages.size(), 11u) << "one slot per entry";
    ASSERT_EQ(f.shared().spritesIcons.size(), want.size());
    for (size_t k = 1; k < want.size(); ++k) EXPECT_EQ(f.shared().spritesIcons[k].name, shortName(want[k].c_str()) + "_icon");
    EXPECT_EQ(f.finished, 1);
    EXPECT_TRUE(f.shared().isReady);
    EXPECT_EQ(f.shownIcon(), "com.tarvelo.mossbrook2");
    EXPECT_FALSE(f.panel->imgFade->object().activeSelf()) << "the cover faded away";
    EXPECT_TRUE(f.hasLine("RemoteConfig configured and ready!"));
    EXPECT_TRUE(f.hasLine("m.mossbrook2|n.11|n.14|n.9|n.1|n.2|n.4|n.5|n.6|n.7|n.8"));
    EXPECT_TRUE(f.hasLine("False"));
    bool progress = false;
    for (auto& l : f.lines()) progress = progress || l.rfind("Dowload img...", 0) == 0;
    EXPECT_TRUE(progress);
    EXPECT_TRUE(fs::exists(f.h.dataDir() + "/com.tarvelo.mossbrook2.png"));
    EXPECT_EQ(f.server.requests(), std::vector<std::string>{"/assets/api/com.tarvelo.mossbrook2.png"});
    EXPECT_EQ(f.h.errors(), "");

    // A later run takes the icon from the cache.
    f.restart();
    f.makePanel();
    f.load();
    EXPECT_TRUE(f.hasLine("EXIST FILE"));
    EXPECT_EQ(f.server.requests().size(), 1u);
    EXPECT_EQ(f.offered().front(), "com.tarvelo.mossbrook2");
}

TEST(MoreAppsLoading, AnUnknownKindEndsTheList) {
    MoreApps f;
    f.activate("n.1|n.2|z.4|n.5");
    f.makePanel();
    f.load();
    EXPECT_EQ(f.offered(), (std::vector<std::string>{NewTarveloAds::DEFAULT_PACKAGE_APPS[1], NewTarveloAds::DEFAULT_PACKAGE_APPS[2]}));
    EXPECT_EQ(f.finished, 1);
}

TEST(MoreAppsLoading, MalformedEntriesEndTheListAndLoadingStillFinishes) {
    for (const char* value : {"n.1|n.45|n.2", "n.1|n.seven|n.2", "n.1|plain|n.2", "n.1|n.|n.2", "n.1|m.|n.2"}) {
        SCOPED_TRACE(value);
        MoreApps f;
        f.activate(value);
        f.makePanel();
        f.load();
        EXPECT_EQ(f.offered(), std::vector<std::string>{NewTarveloAds::DEFAULT_PACKAGE_APPS[1]});
        EXPECT_EQ(f.finished, 1);
        EXPECT_TRUE(f.shared().isReady);
    }
    MoreApps g;
    g.activate("n.99");
    g.makePanel();
    g.load();
    EXPECT_EQ(g.finished, 1);
    EXPECT_FALSE(g.panel->buttonMoreApps->activeSelf()) << "no icon: the button is hidden";
    EXPECT_FALSE(g.panel->imgFade->object().activeSelf());
}

TEST(MoreAppsLoading, TheAppItselfIsNeverOffered) {
    MoreApps f;
    f.activate("m.playdesk|n.3");
    f.makePanel();
    f.load();
    EXPECT_EQ(f.offered(), std::vector<std::string>{NewTarveloAds::DEFAULT_PACKAGE_APPS[3]});
    EXPECT_TRUE(f.server.requests().empty());
}

TEST(MoreAppsLoading, ASecondMenuStartDoesNotReadTheValueAgain) {
    MoreApps f;
    f.activate("n.1|n.2");
    f.makePanel();
    f.load();
    ASSERT_EQ(f.finished, 1);
    auto reads = [&] {
        int n = 0;
        for (auto& r : f.h.trace().recordsOf("config")) n += r["op"] == "getValue";
        return n;
    };
    int before = reads();
    f.h.engine().destroy(&f.panel->object());
    f.h.frames(1);
    f.makePanel();
    f.h.frames(1);
    EXPECT_EQ(f.finished, 2) << "raised on its first frame";
    EXPECT_TRUE(f.hasLine("TarveloAds already"));
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(f.shownIcon(), shortName(NewTarveloAds::DEFAULT_PACKAGE_APPS[1]) + "_icon");
    f.h.seconds(8.05);
    EXPECT_EQ(f.shownIcon(), shortName(NewTarveloAds::DEFAULT_PACKAGE_APPS[2]) + "_icon");
}

TEST(MoreAppsLoading, AFailedDownloadInTheMiddleIsLeftOut) {
    MoreApps f;
    f.serve("com.tarvelo.aaa", {200, png(16, 16, 1), false, false});
    f.serve("com.tarvelo.ccc", {200, png(16, 16, 3), false, false});
    f.activate("m.aaa|m.bbb|m.ccc");
    f.makePanel();
    f.load();
    EXPECT_EQ(f.offered(), (std::vector<std::string>{"com.tarvelo.aaa", "com.tarvelo.ccc"}));
    EXPECT_TRUE(f.hasLine("ERROR DOWLOAD IMG TARVELO AD"));
    EXPECT_FALSE(fs::exists(f.h.dataDir() + "/com.tarvelo.bbb.png"));
    EXPECT_EQ(f.shownIcon(), "com.tarvelo.aaa");
    f.h.seconds(8.05);
    EXPECT_EQ(f.shownIcon(), "com.tarvelo.ccc");
    f.panel->openMoreApps();
    auto urls = f.urlsOpened();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0],
              "https://store.test/store/apps/details?id=com.tarvelo.ccc&referrer=utm_source%3Dwoolpane%26utm_campaign%3Dmoreapps");
}

TEST(MoreAppsLoading, RefusedIconsAreLeftOutAndNeverCached) {
    MoreApps f;
    f.serve("com.tarvelo.ok", {200, png(), false, false});
    f.serve("com.tarvelo.slow", {200, "", true, false});
    f.serve("com.tarvelo.html", {200, "<html>hello</html>", false, false});
    f.serve("com.tarvelo.huge", {200, std::string((1u << 20) + 10, 'x'), false, false});
    f.serve("com.tarvelo.wide", {200, png(1200, 8), false, false});
    f.activate("m.slow|m.html|m.huge|m.wide|m.../../escape|m.ok");
    f.makePanel();
    f.load(4);
    EXPECT_EQ(f.offered(), std::vector<std::string>{"com.tarvelo.ok"});
    EXPECT_EQ(f.countLine("ERROR DOWLOAD IMG TARVELO AD"), 4);
    EXPECT_TRUE(f.h.log().contains("not a plain package id", eng::LogLevel::Warning));
    for (const char* id : {"slow", "html", "huge", "wide"})
        EXPECT_FALSE(fs::exists(f.h.dataDir() + "/com.tarvelo." + id + ".png")) << id;
    for (auto& path : f.server.requests()) EXPECT_EQ(path.find(".."), std::string::npos) << path;
    // Nothing was written beside the data folder.
    fs::path parent = fs::path(f.h.dataDir()).parent_path();
    EXPECT_FALSE(fs::exists(parent / "escape.png"));
    EXPECT_EQ(f.finished, 1);
}

TEST(MoreAppsLoading, ALongRemoteListIsCutAndDownloadsPerStartAreBounded) {
    MoreApps f;
    std::string value;
    for (int i = 0; i < 3000; ++i) {
        std::string id = "app" + std::to_string(i);
        f.serve("com.tarvelo." + id, {200, png(16, 16, uint32_t(i)), false, false});
        value += (i ? "|m." : "m.") + id;
    }
    f.activate(value);
    f.makePanel();
    f.load(6);
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(int(f.server.requests().size()), NewTarveloAds::MAX_DOWNLOADS_PER_START);
    EXPECT_EQ(int(f.offered().size()), NewTarveloAds::MAX_DOWNLOADS_PER_START);
    EXPECT_LE(int(f.shared().stringAppPackages.size()), NewTarveloAds::MAX_PANEL_ENTRIES);
    EXPECT_TRUE(f.h.log().contains("3000 entries", eng::LogLevel::Warning));
    // The next start offers the cached icons and fetches a few more.
    f.restart();
    f.activate(value);
    f.makePanel();
    f.load(6);
    EXPECT_EQ(int(f.offered().size()), 2 * NewTarveloAds::MAX_DOWNLOADS_PER_START);
    EXPECT_EQ(int(f.server.requests().size()), 2 * NewTarveloAds::MAX_DOWNLOADS_PER_START);
}

TEST(MoreAppsLoading, TheStalledDownloadGivesUpAfterOneSecond) {
    MoreApps f;
    f.serve("com.tarvelo.slow", {200, "", true, false});
    f.activate("m.slow");
    f.makePanel();
    f.h.frames(3);
    double start = f.h.engine().time().unscaledTime;
    while (!f.hasLine("ERROR DOWLOAD IMG TARVELO AD") && f.h.engine().time().unscaledTime - start < 3) f.h.frames(1);
    double took = f.h.engine().time().unscaledTime - start;
    EXPECT_GE(took, 0.95);
    EXPECT_LE(took, 1.1);
}

TEST(MoreAppsLoading, ABrokenCachedIconIsFetchedAgain) {
    MoreApps f;
    std::string file = f.h.dataDir() + "/com.tarvelo.fresh.png";
    { std::ofstream(file) << "not a png"; }
    f.serve("com.tarvelo.fresh", {200, png(), false, false});
    f.activate("m.fresh");
    f.makePanel();
    f.load();
    EXPECT_EQ(f.offered(), std::vector<std::string>{"com.tarvelo.fresh"});
    EXPECT_TRUE(f.h.log().contains("is broken", eng::LogLevel::Warning));
    EXPECT_EQ(f.server.requests().size(), 1u);
}

TEST(MoreAppsLoading, NoAdsHidesTheButtonButTheListStillLoads) {
    MoreApps f;
    f.h.engine().prefs().setInt("noads", 1);
    f.activate("n.1|n.2");
    f.makePanel();
    f.h.frames(1);
    EXPECT_FALSE(f.panel->buttonMoreApps->activeSelf());
    EXPECT_TRUE(f.hasLine("True"));
    f.load();
    EXPECT_EQ(f.offered().size(), 2u);
    EXPECT_EQ(f.finished, 1);
    EXPECT_FALSE(f.panel->buttonMoreApps->activeSelf());
}

TEST(MoreAppsLoading, UnavailableServiceRemovesTheCoverAndFinishes) {
    MoreApps f;
    f.config->dependencies = eng::DependencyStatus::UnavailableOther;
    f.makePanel();
    f.load(1);
    EXPECT_EQ(f.finished, 1);
    EXPECT_FALSE(f.panel->imgFade->object().activeSelf());
    EXPECT_TRUE(f.h.log().contains("UnavailableOther", eng::LogLevel::Error));
    EXPECT_TRUE(f.offered().empty());
}

TEST(MoreAppsFetch, TheFetchActivatesANewerValueForLaterRunsAndLogsEachStep) {
    MoreApps f;
    f.activate("n.1");
    f.config->answer = {true, {}, {{"ads_mb_apps", "n.2"}}};
    f.makePanel();
    f.load();
    EXPECT_EQ(f.offered(), std::vector<std::string>{NewTarveloAds::DEFAULT_PACKAGE_APPS[1]}) << "the value active at start";
    for (const char* l : {"Fetching data...", "Fetch completed successfully!", "Activing data...",
                          "Remote data loaded and ready (last fetch time 2023-11-14 22:13:20 UTC).",
                          "Active completed successfully!"})
        EXPECT_TRUE(f.hasLine(l)) << l;
    EXPECT_EQ(f.rc().getValue("ads_mb_apps").stringValue, "n.2");
}

TEST(MoreAppsFetch, FailuresAndThrottlingChangeOnlyTheLog) {
    {
        MoreApps f;
        f.config->answer = {false, "offline", {}};
        f.makePanel();
        f.load(1);
        EXPECT_TRUE(f.hasLine("Fetch encountered an error."));
        EXPECT_TRUE(f.hasLine("Fetch failed for unknown reason"));
        EXPECT_EQ(f.finished, 1);
    }
    {
        MoreApps f;
        f.rc().setThrottle(1, 3600);
        f.rc().fetch();
        f.h.frames(1);
        f.makePanel();
        f.load(1);
        EXPECT_TRUE(f.hasLine("Fetch throttled until 2023-11-14 23:13:20 UTC"));
    }
    {
        MoreApps f;
        f.config->hold = true;
        f.rc().fetch();  // a fetch already running: the panel's shares it
        f.makePanel();
        f.load(1);
        EXPECT_FALSE(f.hasLine("Fetch completed successfully!"));
        f.config->release();
        f.h.frames(2);
        EXPECT_TRUE(f.hasLine("Fetch completed successfully!"));
    }
}

TEST(MoreAppsStore, OpeningThePageRestartsTheEightSecondPeriod) {
    MoreApps f;
    f.activate("n.1|n.2|n.4");
    f.makePanel();
    f.load(0.5);
    ASSERT_TRUE(f.shared().isReady);
    std::string first = f.shownIcon();
    f.h.seconds(5);
    f.panel->openMoreApps();
    f.h.seconds(7.9);
    EXPECT_EQ(f.shownIcon(), first) << "no change 12.9 s after the switching began";
    f.h.seconds(0.2);
    EXPECT_NE(f.shownIcon(), first);
    ASSERT_EQ(f.urlsOpened().size(), 1u);
    EXPECT_NE(f.urlsOpened()[0].find("id=com.kestrowin.starsky&"), std::string::npos);
}

TEST(MoreAppsStore, ThePageOpensOnlyThroughTheGate) {
    MoreApps f;
    std::function<void()> leave;
    f.activate("n.1");
    f.makePanel();
    f.panel->beforeLeaving = [&](std::function<void()> l) { leave = std::move(l); };
    f.load(0.5);
    // The button's click is the action.
    f.panel->buttonMoreApps->get<eng::Button>()->click();
    EXPECT_TRUE(f.urlsOpened().empty());
    ASSERT_TRUE(leave);
    leave();
    EXPECT_EQ(f.urlsOpened().size(), 1u);
}

TEST(MoreAppsStore, NothingOpensBeforeAListIsLoaded) {
    MoreApps f;
    f.config->dependencies = eng::DependencyStatus::UnavailableOther;
    f.makePanel();
    f.load(0.5);
    f.panel->openMoreApps();
    EXPECT_TRUE(f.urlsOpened().empty());
}

TEST(MoreAppsStore, StoreQueryValuesArePercentEncoded) {
    MoreApps f;
    f.makePanel();
    EXPECT_EQ(f.panel->storeUrl("com.tarvelo.a_b"),
              "https://store.test/store/apps/details?id=com.tarvelo.a_b&referrer=utm_source%3Dwoolpane%26utm_campaign%3Dmoreapps");
    EXPECT_NE(f.panel->storeUrl("x&y=z").find("id=x%26y%3Dz&"), std::string::npos);
}

TEST(MoreAppsBuiltIns, IconsAlignWithTheBuiltInListByShortName) {
    MoreApps f;
    f.activate("n.0|n.4|n.5");
    f.makePanel();
    f.panel->spritesAppIcons.clear();
    auto named = [](std::string n) {
        eng::Sprite s = eng::Sprite::fromTexture(eng::Texture::create(2, 2));
        s.name = std::move(n);
        return s;
    };
    // "Piano_big" matches com.tarvelo.piano whatever its case; "farm" without "_" is itself a short
    // name, so it counts as listed already and is not used; nothing matches bubblepop.
    f.panel->spritesAppIcons = {named("Piano_big"), named("piano_small"), named("farm_x"), named("farm")};
    f.load();
    ASSERT_EQ(f.panel->spritesAppIcons.size(), 45u);
    EXPECT_EQ(f.panel->spritesAppIcons[4].name, "Piano_big");
    EXPECT_EQ(f.panel->spritesAppIcons[5].name, "farm_x");
    EXPECT_FALSE(f.panel->spritesAppIcons[0].valid());
    EXPECT_EQ(f.offered(), (std::vector<std::string>{"com.tarvelo.piano", "com.tarvelo.farm"}))
        << "a built-in package without an icon is left out";
    EXPECT_TRUE(f.h.log().contains("has no built-in icon", eng::LogLevel::Warning));
}

}  // namespace

namespace {

TEST(MoreAppsPlacement, TheButtonGoesToTheAskedCornerAtDepthZero) {
    MoreApps f;
    eng::Object* cam = f.h.engine().create("Main Camera");
    cam->setPosition({0, 0, -10});
    cam->add<eng::Camera>()->setOrthographicSize(5);
    f.makePanel();
    float halfW = 5.0f * 1280 / 720;
    struct Case {
        int position;
        float x, y;
    } cases[] = {
        {NewTarveloAds::BOTTOM_RIGHT, halfW - 0.8f, -5 + 0.72f},
        {NewTarveloAds::TOP_RIGHT, halfW - 0.8f, 5 - 0.72f},
        {NewTarveloAds::BOTTOM_LEFT, -halfW + 0.8f, -5 + 0.72f},
        {NewTarveloAds::TOP_LEFT, -halfW + 0.8f, 5 - 0.72f},
    };
    for (auto& c : cases) {
        f.panel->adjustMoreAppsButton(c.position);
        eng::Vec3 p = f.panel->buttonMoreApps->position();
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.position;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.position;
        EXPECT_EQ(p.z, 0) << c.position;
    }
    f.panel->buttonMoreApps->setPosition({1, 2, 3});
    f.panel->adjustMoreAppsButton(9);
    EXPECT_EQ(f.panel->buttonMoreApps->position(), (eng::Vec3{1, 2, 0}));
}

TEST(MoreAppsPlacement, ForcedToSurviveSceneChanges) {
    MoreApps f;
    f.makePanel();
    f.h.frames(1);
    f.panel->forceToDontDestroyOnLoad();
    EXPECT_EQ(f.panel->object().parent(), nullptr);
    EXPECT_TRUE(f.panel->object().keptAcrossScenes());
    EXPECT_TRUE(f.shared().isforceToDontDestroyOnLoad);
    f.panel->show();  // no effect
    f.panel->hide();
    EXPECT_FALSE(f.panel->buttonMoreApps->activeSelf());
}

}  // namespace
