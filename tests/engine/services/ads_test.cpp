/*
 * Runs the ads system in a headless engine against a scripted network and checks the events,
 * overlay objects and trace records that result. In most tests loadAd passes a request to the
 * network, fillNext or failNext prepares its answer, and stepping a frame delivers that answer to
 * the listeners. State such as showing() changes at once, while the matching event waits for a
 * frame, so the number of frames stepped between two checks matters. The house ad and adaptive
 * banner tests build their own engine because they need a chosen frame rate or screen size.
 */
#include "engine/services/ads.h"

#include <gtest/gtest.h>

#include "engine/services/ads_overlay.h"
#include "engine/services/device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "support/headless.h"

namespace {

using namespace eng;

// Holds one engine run and a non-owning pointer to the network that the ads system owns. h is
// declared first, so the engine exists when the constructor body calls ads(). net is usable only
// while that network stays installed.
struct Fixture {
    testkit::Headless h;
    ScriptedAdNetwork* net = nullptr;
    MobileAds& ads() { return h.engine().system<MobileAds>(); }
    Fixture() {
        auto n = std::make_unique<ScriptedAdNetwork>();
        // Taken before the move, because n is null afterwards.
        net = n.get();
        ads().setNetwork(std::move(n));
    }
    std::vector<nlohmann::json> events(const std::string& format) {
        std::vector<nlohmann::json> out;
        for (auto& r : h.trace().recordsOf("ad"))
            if (r.value("op", "") == "event" && r.value("format", "") == format) out.push_back(r);
        return out;
    }
};

// Tagged explicitly, so tests that use it do not depend on the system-wide child-directed default.
AdRequest childRequest() { return AdRequest::Builder().addKeyword("game").tagForChildDirectedTreatment(true).build(); }

TEST(AdRequests, BuilderKeepsEverySettingAndTracesThem) {
    AdRequest r = AdRequest::Builder()
                      .addTestDevice(kAdTestDeviceSimulator)
                      .addKeyword("game")
                      .setGender(AdGender::Unknown)
                      .tagForChildDirectedTreatment(true)
                      .addExtra("color_bg", "9B30FF")
                      .build();
    auto j = r.toJson();
    EXPECT_EQ(j["testDevices"], nlohmann::json::array({"SIMULATOR"}));
    EXPECT_EQ(j["keywords"], nlohmann::json::array({"game"}));
    EXPECT_EQ(j["gender"], "unknown");
    EXPECT_EQ(j["childDirected"], true);
    EXPECT_EQ(j["extras"]["color_bg"], "9B30FF");
    // An untagged request writes null rather than false, which keeps "not said" apart from "no".
    EXPECT_TRUE(AdRequest{}.toJson()["childDirected"].is_null());
}

TEST(AdRequests, AnUntaggedRequestTakesTheSdkDefault) {
    Fixture f;
    // The request below carries no tag, so a true value at the network can only come from this
    // default.
    f.ads().setChildDirectedDefault(true);
    auto a = InterstitialAd::create(f.h.engine(), "unit");
    a->loadAd(AdRequest{});
    ASSERT_EQ(f.net->requests.size(), 1u);
    EXPECT_EQ(f.net->requests[0].request.childDirected, true);
    auto loads = f.h.trace().recordsOf("ad");
    // Ad records mix several operations, so the loop picks out the load and compares the request
    // as it was traced. The default must show up there as well as at the network.
    bool traced = false;
    for (auto& r : loads)
        if (r["op"] == "load") traced = r["request"]["childDirected"] == true;
    EXPECT_TRUE(traced);
}

TEST(Interstitials, EventsArriveAtTheNextFrameStartAndAnAdShowsOnce) {
    Fixture f;
    auto ad = InterstitialAd::create(f.h.engine(), "inter");
    std::vector<std::string> seen;
    ad->onAdLoaded.add([&] { seen.push_back("loaded"); });
    ad->onAdFailedToLoad.add([&](std::string m) { seen.push_back("failed:" + m); });
    ad->onAdOpening.add([&] { seen.push_back("opening"); });
    ad->onAdClosed.add([&] { seen.push_back("closed"); });

    ad->loadAd(childRequest());
    EXPECT_TRUE(ad->isLoading());
    // The answer is prepared here, but seen stays empty until the next frame: listeners are not
    // called from inside failNext.
    f.net->failNext(AdFormat::Interstitial, "No fill");
    EXPECT_TRUE(seen.empty());
    f.h.frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed:No fill"}));
    EXPECT_FALSE(ad->isLoaded());

    // The same ad object can be loaded again after a failure.
    ad->loadAd(childRequest());
    f.net->fillNext(AdFormat::Interstitial);
    f.h.frames(1);
    EXPECT_TRUE(ad->isLoaded());
    // Showing uses the ad up: isLoaded() turns false and showing() true at once, while the opening
    // event waits for the next frame.
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_TRUE(f.ads().showing());
    f.h.frames(1);
    EXPECT_EQ(seen.back(), "opening");
    ad->show();  // shown once: nothing more
    EXPECT_FALSE(f.ads().closeFullScreen()) << "the close button waits";
    // Reads the delay from the current settings, so the test holds whatever the default delay is.
    f.h.seconds(f.ads().fullScreenSettings().closeDelay);
    EXPECT_TRUE(f.ads().closeFullScreen());
    EXPECT_FALSE(f.ads().showing());
    f.h.frames(1);
    // The whole list is compared, so a second "opening" from the repeated show() would fail here.
    EXPECT_EQ(seen, (std::vector<std::string>{"failed:No fill", "loaded", "opening", "closed"}));
}

TEST(Interstitials, ADestroyedAdRaisesNothingAndCannotLoad) {
    Fixture f;
    auto ad = InterstitialAd::create(f.h.engine(), "inter");
    int events = 0;
    ad->onAdLoaded.add([&] { ++events; });
    ad->onAdFailedToLoad.add([&](std::string) { ++events; });
    ad->loadAd(childRequest());
    f.net->fillNext(AdFormat::Interstitial);  // the answer is ready, not delivered
    ad->destroy();
    f.h.frames(2);
    EXPECT_EQ(events, 0);
    ad->loadAd(childRequest());
    // Still 1, from the load before destroy(): the second loadAd never reached the network.
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 1);
    EXPECT_FALSE(ad->isLoaded());
}

TEST(Interstitials, AListenerMayReplaceTheAdItIsToldAbout) {
    Fixture f;
    std::shared_ptr<InterstitialAd> current = InterstitialAd::create(f.h.engine(), "inter");
    int replaced = 0;
    // A std::function, so that the listener can call it again to wire the replacement ad. The
    // lambdas capture by reference, so current, replaced and wire must outlive the callbacks.
    // Assigning current gives up the test's own reference to the ad whose listener is still
    // running, and the lines after it rely on that listener staying alive until it returns.
    std::function<void()> wire = [&] {
        current->onAdFailedToLoad.add([&](std::string) {
            current->destroy();
            current = InterstitialAd::create(f.h.engine(), "inter");  // drops the one raising
            ++replaced;
            wire();
            current->loadAd(childRequest());
        });
    };
    wire();
    current->loadAd(childRequest());
    // Each round fails the one waiting request, and the listener answers by loading a new ad. One
    // first request plus three replacements, less three failures, leaves one waiting.
    for (int i = 0; i < 3; ++i) {
        f.net->failNext(AdFormat::Interstitial);
        f.h.frames(1);
    }
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(f.net->waiting(AdFormat::Interstitial), 1);
}

TEST(HouseAds, FillRateAndLatencyDecideTheAnswerAndItsFrame) {
    // The expected frame is latency times 50: 0.5 s gives 25 and 0.2 s gives 10. A latency of 0
    // still takes one frame, since answers arrive when a frame is stepped.
    struct Case {
        double fillRate;
        double latency;
        bool filled;
        int frames;  // at 50 frames a second
    } cases[] = {{1.0, 0.5, true, 25}, {0.0, 0.2, false, 10}, {1.0, 0.0, true, 1}};
    // The entry with the empty id is dropped and reported, so three entries give two ads and one
    // problem.
    std::vector<std::string> problems;
    auto catalogue = HouseAdNetwork::parseCatalogue(
        R"({"ads": [{"id": "a", "headline": "A"}, {"id": "", "headline": "no id"}, {"id": "b", "headline": "B"}]})",
        problems);
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(problems.size(), 1u);
    for (auto& c : cases) {
        SCOPED_TRACE(c.fillRate);
        testkit::Headless h({.fps = 50});
        auto& ads = h.engine().system<MobileAds>();
        ads.setNetwork(std::make_unique<HouseAdNetwork>(catalogue, HouseAdSettings{c.fillRate, c.latency}));
        auto ad = InterstitialAd::create(h.engine(), "inter");
        // at stays -1 until an answer comes. frame is raised before the step, so a listener that
        // runs in the first step records 1.
        int frame = 0, at = -1;
        bool filled = false;
        ad->onAdLoaded.add([&] { at = frame, filled = true; });
        ad->onAdFailedToLoad.add([&](std::string m) {
            at = frame;
            EXPECT_EQ(m, "No fill");
        });
        ad->loadAd(childRequest());
        // The limit of 200 frames, 4 s at this rate, makes a missing answer fail the test instead
        // of hanging it.
        while (at < 0 && frame < 200) {
            ++frame;
            h.frames(1);
        }
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(at, c.frames);
    }
}

TEST(Banners, AdaptiveSizeAndPlaceFollowTheDeviceScale) {
    testkit::Headless h({.width = 1080, .height = 1920});
    auto& ads = h.engine().system<MobileAds>();
    ads.setDeviceScale(2.625f);
    // The expected heights fit width times 50/320 held between 50 and 90: 411 gives 64.2, so 64;
    // 164 gives 25.6, raised to 50; 728 gives 113.75, cut to 90.
    struct Case {
        int width;
        int height;
    } cases[] = {{320, 50}, {164, 50}, {411, 64}, {728, 90}};
    for (auto& c : cases) EXPECT_EQ(AdSize::anchoredAdaptive(h.engine(), AdOrientation::Current, c.width).height, c.height);
    auto b = BannerView::create(h.engine(), "banner", {164, 50}, AdPosition::TopRight);
    Rect r = b->screenRect();
    EXPECT_FLOAT_EQ(r.w, 164 * 2.625f);
    EXPECT_FLOAT_EQ(r.h, 50 * 2.625f);
    // Screen rectangles have y growing upwards, so x + w is the right edge and y + h the top. The
    // banner is 430.5 by 131.25 pixels and must touch both edges of the 1080x1920 screen.
    EXPECT_FLOAT_EQ(r.x + r.w, 1080);
    EXPECT_FLOAT_EQ(r.y + r.h, 1920);
}

TEST(Banners, DrawnTopRightWhileShownAndLoaded) {
    Fixture f;
    f.ads().setDeviceScale(2.0f);
    auto b = BannerView::create(f.h.engine(), "banner", {200, 50}, AdPosition::TopRight);
    b->loadAd(childRequest());
    f.h.frames(1);
    auto* overlay = f.h.engine().find(AdsOverlay::kRootName);
    // Either form of emptiness passes: no overlay root yet, or a root without children.
    EXPECT_TRUE(!overlay || overlay->childCount() == 0) << "nothing before it loads";
    f.net->fillNext(AdFormat::Banner);
    f.h.frames(2);
    // Looked up again, because the root may not have existed before the fill.
    overlay = f.h.engine().find(AdsOverlay::kRootName);
    ASSERT_TRUE(overlay);
    // The root must survive a scene change, or a shown banner would vanish with the scene.
    EXPECT_TRUE(overlay->keptAcrossScenes());
    Object* banner = overlay->findChild("Banner");
    ASSERT_TRUE(banner);
    // 200x50 at scale 2 gives 400x100 pixels, placed against the right and top edges of the
    // 1280x720 screen.
    Rect sr = banner->get<RectTransform>()->screenRect();
    EXPECT_NEAR(sr.w, 400, 0.5);
    EXPECT_NEAR(sr.h, 100, 0.5);
    EXPECT_NEAR(sr.x + sr.w, 1280, 0.5);
    EXPECT_NEAR(sr.y + sr.h, 720, 0.5);
    b->hide();
    f.h.frames(1);
    // Hiding may remove the child, deactivate it or leave it marked for destruction. Only a live,
    // active banner fails the check.
    EXPECT_FALSE(overlay->findChild("Banner") && overlay->findChild("Banner")->activeInHierarchy() &&
                 !overlay->findChild("Banner")->destroying());
    b->show();
    f.h.frames(1);
    EXPECT_TRUE(overlay->findChild("Banner"));
    b->destroy();
    f.h.frames(2);
    EXPECT_FALSE(overlay->findChild("Banner"));
}

TEST(RewardedVideo, TheCountdownGrantsTheRewardThenOffersClose) {
    Fixture f;
    // The first value is the close delay and the second the rewarded countdown. The video can be
    // closed after about 2 s although the close delay is 3, so the countdown decides here.
    f.ads().setFullScreenSettings({3, 2});
    auto& video = f.ads().rewardBasedVideo();
    std::vector<std::string> seen;
    video.onAdRewarded.add([&](Reward r) { seen.push_back(r.type + ":" + std::to_string(int(r.amount))); });
    video.onAdClosed.add([&] { seen.push_back("closed"); });
    video.onAdStarted.add([&] { seen.push_back("started"); });
    // Set before fillNext, so that the filled video carries this reward.
    f.net->creative.rewardType = "stars";
    f.net->creative.rewardAmount = 3;
    video.loadAd(childRequest(), "video");
    f.net->fillNext(AdFormat::Rewarded);
    f.h.frames(1);
    ASSERT_TRUE(video.isLoaded());
    video.show();
    f.h.seconds(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"started"}));
    EXPECT_FALSE(f.ads().closeFullScreen());
    // Brings the total to 2.05 s, a little past the countdown, so rounding in the summed frame
    // times cannot leave it just short.
    f.h.seconds(1.05);
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "stars:3"}));
    EXPECT_TRUE(f.ads().closeFullScreen());
    f.h.frames(1);
    EXPECT_EQ(seen.back(), "closed");
}

TEST(FullScreen, TheCloseButtonAppearsAfterTheDelayAndATapOnItCloses) {
    Fixture f;
    f.ads().setFullScreenSettings({2, 5});
    auto ad = InterstitialAd::create(f.h.engine(), "inter");
    int closed = 0;
    ad->onAdClosed.add([&] { ++closed; });
    ad->loadAd(childRequest());
    f.net->fillNext(AdFormat::Interstitial);
    f.h.frames(1);
    ad->show();
    f.h.frames(1);
    auto* root = f.h.engine().find(AdsOverlay::kRootName);
    ASSERT_TRUE(root && root->findChild("Interstitial"));
    Object* close = root->findChild("Interstitial/Close");
    ASSERT_TRUE(close);
    // The button object exists from the start but is inactive until the delay has passed, so the
    // same pointer can be checked again later.
    EXPECT_FALSE(close->activeSelf());
    // Taps anywhere before the delay do nothing.
    f.h.tap(0.94f, 0.1f);
    f.h.tap(0.5f, 0.5f);
    EXPECT_TRUE(f.ads().showing());
    f.h.seconds(2);
    EXPECT_TRUE(close->activeSelf());
    Rect r = close->get<RectTransform>()->screenRect();
    Vec2 c = r.center();
    // The rectangle is in pixels with y upwards, while tap takes fractions of the screen with y
    // downwards. Hence the division by 1280x720 and the flip of y.
    f.h.tap(c.x / 1280.0f, 1.0f - c.y / 720.0f);
    f.h.frames(1);
    EXPECT_FALSE(f.ads().showing());
    EXPECT_EQ(closed, 1);
    f.h.frames(1);
    EXPECT_FALSE(root->findChild("Interstitial"));
}

TEST(LeavingTheApp, EveryAdClickGoesThroughTheGate) {
    Fixture f;
    std::function<void()> pending;
    int asked = 0;
    // The gate receives the action that leaves the app and decides when to run it. Storing it lets
    // the test check the state between the click and the leaving.
    f.ads().setLeaveGate([&](std::function<void()> leave) {
        ++asked;
        pending = std::move(leave);
    });
    auto loader = AdLoader::create(f.h.engine(), "native");
    loader->forUnifiedNativeAd();
    std::shared_ptr<NativeAd> native;
    loader->onUnifiedNativeAdLoaded.add([&](std::shared_ptr<NativeAd> a) { native = a; });
    loader->loadAd(AdRequest::Builder().tagForChildDirectedTreatment(true).build());
    f.net->fillNext(AdFormat::Native);
    f.h.frames(1);
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->getIconTexture());
    EXPECT_TRUE(native->getAdChoicesLogoTexture());
    EXPECT_EQ(native->getHeadlineText(), "Test headline");
    EXPECT_EQ(native->getCallToActionText(), "Open");

    // A panel of the app holding the ad's call to action.
    Object* canvas = f.h.engine().create("Panel");
    canvas->add<RectTransform>();
    // Constant pixel size makes the 200x100 set below mean screen pixels, so a tap at the centre
    // of the screen lands on the object.
    canvas->add<Canvas>()->setScaleMode(ScaleMode::ConstantPixelSize);
    Object* cta = f.h.engine().create("CTA", canvas);
    auto* rt = cta->add<RectTransform>();
    rt->setSize({200, 100});
    cta->add<Text>()->setText("Open");
    // Registering ties taps on the app's own object to the ad. A null object is refused with
    // false.
    EXPECT_TRUE(native->registerCallToActionGameObject(cta));
    EXPECT_FALSE(native->registerBodyTextGameObject(nullptr));
    int leaving = 0;
    native->onAdLeavingApplication.add([&] { ++leaving; });

    f.h.tap(0.5f, 0.5f);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.h.trace().recordsOf("url").empty()) << "nothing leaves before the gate lets it";
    // Running the stored action is what opens the address and raises the leaving event, once each.
    pending();
    f.h.frames(1);
    auto urls = f.h.trace().recordsOf("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(leaving, 1);

    // A refused gate: nothing opens.
    f.ads().setLeaveGate([&](std::function<void()>) { ++asked; });
    // This gate drops the action it is given: the click is counted, but the url records stay at
    // one.
    f.h.tap(0.5f, 0.5f);
    f.h.frames(1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.h.trace().recordsOf("url").size(), 1u);
}

TEST(TestSuite, ListsEveryUnitAndRaisesItsDismissal) {
    Fixture f;
    auto a = InterstitialAd::create(f.h.engine(), "inter-unit");
    a->loadAd(childRequest());
    f.net->failNext(AdFormat::Interstitial, "No fill");
    auto b = BannerView::create(f.h.engine(), "banner-unit", {320, 50}, AdPosition::TopRight);
    b->loadAd(childRequest());
    f.net->fillNext(AdFormat::Banner);
    f.h.frames(1);
    auto units = f.ads().units();
    ASSERT_EQ(units.size(), 2u);
    // Units are listed in the order they were first used here, and a failed state carries the
    // network's message.
    EXPECT_EQ(units[0].unitId, "inter-unit");
    EXPECT_EQ(units[0].state, "failed: No fill");
    EXPECT_EQ(units[0].failures, 1);
    EXPECT_EQ(units[1].state, "loaded");
    int dismissed = 0;
    f.ads().onTestSuiteDismissed.add([&] { ++dismissed; });
    f.ads().showMediationTestSuite();
    f.h.frames(1);
    auto* root = f.h.engine().find(AdsOverlay::kRootName);
    ASSERT_TRUE(root);
    // The trailing underscore only keeps this object apart from the units list above.
    Object* units_ = root->findChild("MediationTestSuite/Card/Units");
    ASSERT_TRUE(units_);
    // The card shows the unit id, two spaces and then the state, so a change of that layout breaks
    // this search.
    EXPECT_NE(units_->get<Text>()->text().find("inter-unit  failed: No fill"), std::string::npos);
    f.ads().closeMediationTestSuite();
    f.h.frames(2);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(root->findChild("MediationTestSuite"));
}

}  // namespace
