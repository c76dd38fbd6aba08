// The ads and analytics of one run with the local services: house ads from the shipped catalogue,
// the shipped remote document, icons from a web server on this machine.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/admob.h"
#include "ads/ads_services.h"
#include "ads/native_ad_initializer.h"
#include "ads/new_tarvelo_ads.h"
#include "analytics/tarvelo_analytics.h"
#include "engine/services/ads.h"
#include "engine/services/ads_overlay.h"
#include "engine/services/http_test_server.h"
#include "engine/services/png_maker.h"
#include "engine/services/remote_config.h"
#include "engine/ui/canvas.h"
#include "shell/game_data.h"
#include "support/headless.h"

namespace {

std::string source(const std::string& rel) { return std::string(PLAYDESK_SOURCE_DIR) + "/" + rel; }

TEST(AdsRoundTrip, MenuMinigameAndBackWithTheLocalServices) {
    GameData::resetConfig();
    testkit::HttpTestServer server;
    auto icon = testkit::makePng(64, 64);
    server.set("/assets/api/com.tarvelo.mossbrook2.png", {200, std::string(icon.begin(), icon.end()), false, false});

    testkit::Headless h;
    auto& e = h.engine();
    AdsServices::get(e).configure({{"houseAds", {{"fillRate", 1}, {"latency", 0.5}}},
                                   {"remoteConfig", {{"address", source("resources/Ads/remote_config.json")}}},
                                   {"moreApps", {{"server", server.base()}}}});
    std::vector<std::string> problems;
    auto catalogue = eng::HouseAdNetwork::parseCatalogue(testkit::readFile(source("resources/Ads/house_ads.json")), problems);
    e.system<eng::MobileAds>().setNetwork(std::make_unique<eng::HouseAdNetwork>(catalogue, eng::HouseAdSettings{1, 0.5}));

    // The menu scene: loading screen with its native panel, the more-apps button, analytics.
    bool bar = false, due = false;
    eng::Object* canvas = e.create("Canvas");
    canvas->add<eng::RectTransform>();
    canvas->add<eng::Canvas>();
    AdmobAds::Init(e);
    NativeAdInitializer* native = makeNativeAdPanel(e, canvas);
    native->canShowNative = [&] { return bar; };
    native->showingInterstitial = [&] { return due; };
    NewTarveloAds* more = makeMoreAppsButton(e, canvas);
    nlohmann::json builtIn = nlohmann::json::parse(testkit::readFile(source("resources/Ads/more_apps.json")));
    more->spritesAppIcons.clear();
    for (auto& i : builtIn["icons"]) {
        eng::Sprite s = eng::Sprite::load(e, i["picture"].get<std::string>());
        s.name = i["name"];
        more->spritesAppIcons.push_back(s);
    }
    int welcomed = 0;
    NewTarveloAds::OnFinisLoading(e).add([&] { ++welcomed; });
    TarveloAnalytics::Init(e);
    h.seconds(2);

    ASSERT_TRUE(Admob::instance && TarveloAnalytics::instance && NativeAdInitializer::instance);
    EXPECT_EQ(welcomed, 1);
    EXPECT_EQ(NewTarveloAds::shared(e).spritesIcons.size(), 11u);
    EXPECT_EQ(NewTarveloAds::shared(e).stringAppPackages[0], "com.tarvelo.mossbrook2");
    bool read = false;
    for (auto& r : h.trace().recordsOf("config"))
        if (r["op"] == "getValue" && r["key"] == "ads_mb_apps") read = r["value"] == NewTarveloAds::DEFAULT_PANEL_VALUE;
    EXPECT_TRUE(read);
    EXPECT_TRUE(Admob::instance->interstitial->isLoaded());

    // An icon is tapped: the native panel shows on the loading screen, a minigame starts.
    native->startRoutine(native->ToggleNative(true));
    bar = true;
    TarveloAnalytics::instance->SetPlayingGame("Words", float(e.time().time));
    h.frames(2);
    EXPECT_TRUE(native->adNativePanel->activeSelf());
    EXPECT_FALSE(native->adHeadLine->text().empty());
    AdmobAds::instance->showAdmobBanner();
    bar = false;
    native->startRoutine(native->ToggleNative(false));
    h.seconds(1);
    EXPECT_FALSE(native->adNativePanel->activeSelf());
    eng::Object* banner = e.find(eng::AdsOverlay::kRootName)->findChild("Banner");
    ASSERT_TRUE(banner);
    eng::Rect r = banner->get<eng::RectTransform>()->screenRect();
    EXPECT_NEAR(r.w, 1280 * 0.4, 2.0);
    EXPECT_NEAR(r.x + r.w, 1280, 0.5);
    EXPECT_NEAR(r.y + r.h, 720, 0.5);
    h.seconds(9);

    // Home: the banner goes, the time played is reported, the interstitial shows on the way back.
    AdmobAds::instance->hideAdmobBanner();
    EXPECT_EQ(TarveloAnalytics::instance->SavePlayedTime(), 10);
    Admob::instance->ShowInterstitial();
    ASSERT_TRUE(e.system<eng::MobileAds>().showing());
    h.seconds(3.1);
    eng::Object* close = e.find(eng::AdsOverlay::kRootName)->findChild("Interstitial/Close");
    ASSERT_TRUE(close && close->activeSelf());
    eng::Vec2 c = close->get<eng::RectTransform>()->screenRect().center();
    h.tap(c.x / 1280.0f, 1.0f - c.y / 720.0f);
    h.seconds(1);
    EXPECT_FALSE(e.system<eng::MobileAds>().showing());
    EXPECT_TRUE(Admob::instance->interstitial->isLoaded()) << "the next one is ready";

    int loads = 0;
    for (auto& rec : h.trace().recordsOf("ad"))
        if (rec["op"] == "load") {
            ++loads;
            EXPECT_EQ(rec["request"]["childDirected"], true) << rec.dump();
        }
    EXPECT_GE(loads, 4);  // interstitial twice, native, banner
    EXPECT_EQ(h.errors(), "");
    GameData::resetConfig();
}

}  // namespace
