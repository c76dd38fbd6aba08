#include "ads/admob.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"

namespace {

using adstest::AdsFixture;
using eng::AdFormat;

// Starts the ads as the app does: the façade, then Admob on a later frame.
struct Started : AdsFixture {
    explicit Started(bool noads = false, testkit::HeadlessOptions o = {}) : AdsFixture(o) {
        if (noads) h.engine().prefs().setInt("noads", 1);
        AdmobAds::Init(h.engine());
        h.frames(3);
    }
    Admob& admob() { return *Admob::instance; }
    // Answers the waiting interstitial request and delivers the answer.
    void fillInterstitial() {
        ASSERT_TRUE(net->fillNext(AdFormat::Interstitial));
        h.frames(1);
    }
};

TEST(AdsStartUp, TheFacadeStartsAdmobWhichRequestsAChildDirectedInterstitial) {
    Started f;
    ASSERT_TRUE(AdmobAds::instance);
    ASSERT_TRUE(Admob::instance);
    EXPECT_TRUE(f.h.engine().find("[MainModel]")->keptAcrossScenes());
    EXPECT_TRUE(f.h.engine().find("[Admob]")->keptAcrossScenes());
    int a = f.lineIndex("start-mainModel"), b = f.lineIndex("START-Admob"), c = f.lineIndex("INSTERSTISIAL- REQUEST");
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    EXPECT_EQ(f.admob().timesToShowInterstitial, 3);
    ASSERT_EQ(f.net->count(AdFormat::Interstitial), 1);
    EXPECT_EQ(f.net->count(AdFormat::Banner), 0) << "no banner at start";
    EXPECT_EQ(f.net->count(AdFormat::Rewarded), 0) << "no rewarded video is configured";
    const auto& r = f.net->requests[0];
    EXPECT_EQ(r.unitId, GameData::ADMOB_ANDROID_INTERSTICIAL_ID);
    EXPECT_EQ(r.request.testDevices, std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(r.request.keywords, std::vector<std::string>{"game"});
    EXPECT_EQ(r.request.gender, eng::AdGender::Unknown);
    EXPECT_EQ(r.request.childDirected, true);
    EXPECT_EQ(r.request.extras.at("color_bg"), "9B30FF");
}

TEST(AdsStartUp, ACopyOfEitherComponentRemovesItself) {
    Started f;
    eng::Object* extra = f.h.engine().create("AnotherModel");
    extra->add<AdmobAds>();
    eng::Object* extraAdmob = f.h.engine().create("AnotherAdmob");
    extraAdmob->add<Admob>();
    f.h.frames(2);
    EXPECT_FALSE(f.h.engine().find("AnotherModel"));
    EXPECT_FALSE(f.h.engine().find("AnotherAdmob"));
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 1);
    EXPECT_EQ(&AdmobAds::instance->object(), f.h.engine().find("[MainModel]"));
}

TEST(AdsNoAds, SetAtStartNothingIsRequestedOrShownOrHidden) {
    Started f(/*noads*/ true);
    EXPECT_EQ(f.net->requests.size(), 0u);
    AdmobAds::instance->showAdmobBanner();
    EXPECT_EQ(f.net->count(AdFormat::Banner), 0);
    EXPECT_FALSE(f.hasLine("Show Banner."));
    // A banner that exists all the same is not touched by HideBanner.
    f.h.engine().prefs().setInt("noads", 0);
    f.admob().ShowBanner();
    f.h.engine().prefs().setInt("noads", 1);
    auto banner = f.admob().bannerView;
    ASSERT_TRUE(banner);
    f.admob().HideBanner();
    EXPECT_FALSE(banner->destroyed());
    EXPECT_FALSE(f.hasLine("Hide Banner."));
}

TEST(AdsNoAds, ActiveNoAdsStoresTheSwitchAndEndsBannerAndInterstitial) {
    Started f;
    f.fillInterstitial();
    f.admob().ShowBanner();
    auto banner = f.admob().bannerView;
    auto inter = f.admob().interstitial;
    f.admob().ActiveNoAds();
    EXPECT_EQ(f.h.engine().prefs().getInt("noads"), 1);
    EXPECT_TRUE(f.admob().noAdsIsActive());
    EXPECT_TRUE(banner->destroyed());
    EXPECT_TRUE(inter->destroyed());
    f.h.seconds(2);
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 1) << "no interstitial is requested any more";
}

TEST(AdsNoAds, APendingRetryIsDroppedToo) {
    Started f;
    f.net->failNext(AdFormat::Interstitial);
    f.h.frames(1);
    f.admob().ActiveNoAds();
    f.h.seconds(1);
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 1);
    EXPECT_FALSE(f.hasLine("RETRYING INTERSTINITIAL"));
}

TEST(InterstitialPacing, TheThresholdIsAtLeastOne) {
    Started f;
    struct Case {
        int in, out;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {3, 3}, {7, 7}};
    for (auto& c : cases) {
        f.admob().setTimesToShowInterstitial(c.in);
        EXPECT_EQ(f.admob().timesToShowInterstitial, c.out) << c.in;
    }
}

TEST(InterstitialPacing, TheConfiguredCountBecomesTheThreshold) {
    for (int configured : {0, 1, 3}) {
        AdsFixture g;
        GameData::TIMES_TO_INTERSTITIAL = configured;
        AdmobAds::Init(g.h.engine());
        g.h.frames(2);
        ASSERT_TRUE(Admob::instance);
        EXPECT_EQ(Admob::instance->timesToShowInterstitial, std::max(1, configured)) << configured;
    }
}

TEST(InterstitialPacing, TheThirdCountedCallShowsALoadedAdAndResetsTheCount) {
    Started f;
    f.fillInterstitial();
    f.admob().ShowInterstitial(1);
    f.admob().ShowInterstitial(1);
    EXPECT_FALSE(f.ads().showing());
    EXPECT_EQ(f.countLine("INSTERSTISIAL- PRE-PRE-ADMOB"), 2);
    EXPECT_FALSE(f.hasLine("INSTERSTISIAL- PRE-aDMOB"));
    f.admob().ShowInterstitial(1);
    EXPECT_TRUE(f.ads().showing());
    EXPECT_TRUE(f.hasLine("INSTERSTISIAL-admob"));
    EXPECT_EQ(f.admob().times, 0);
}

TEST(InterstitialPacing, WhenNotLoadedEveryFurtherCallTriesAgain) {
    Started f;
    for (int i = 0; i < 3; ++i) f.admob().ShowInterstitial(1);
    EXPECT_EQ(f.countLine("Interstitial is not ready yet."), 1);
    EXPECT_EQ(f.admob().times, 3);
    f.admob().ShowInterstitial(1);
    EXPECT_EQ(f.countLine("Interstitial is not ready yet."), 2);
    f.fillInterstitial();
    f.admob().ShowInterstitial(1);
    EXPECT_TRUE(f.ads().showing());
    EXPECT_EQ(f.admob().times, 0);
}

TEST(InterstitialCycle, ClosingDestroysItAndRequestsTheNextOne) {
    Started f;
    f.fillInterstitial();
    auto shown = f.admob().interstitial;
    AdmobAds::instance->ShowInterstitial();
    EXPECT_TRUE(f.hasLine("INSTERSTISIAL"));
    ASSERT_TRUE(f.ads().showing());
    f.h.seconds(f.ads().fullScreenSettings().closeDelay);
    ASSERT_TRUE(f.ads().closeFullScreen());
    f.h.frames(1);
    EXPECT_TRUE(shown->destroyed());
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 2);
    EXPECT_NE(f.admob().interstitial, shown);
    EXPECT_TRUE(f.admob().interstitial->isLoading());
}

TEST(InterstitialCycle, TwoFailuresInARowLeaveOneRetryPending) {
    Started f;
    f.net->failNext(AdFormat::Interstitial);
    f.h.frames(1);
    EXPECT_TRUE(f.admob().isRoutineRunning("RetryRequestFailed"));
    // A second request fails before the retry fires.
    f.admob().RequestInterstitial();
    f.net->failNext(AdFormat::Interstitial);
    f.h.frames(1);
    EXPECT_EQ(f.countLine("FAILED TO REQUEST INTERSTITIAL"), 2);
    f.h.seconds(0.3);
    EXPECT_EQ(f.countLine("RETRYING INTERSTINITIAL"), 1);
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), 3);
}

TEST(InterstitialCycle, AFailingNetworkRetriesEveryQuarterSecondWithoutPilingUp) {
    Started f;
    f.net->failNext(AdFormat::Interstitial);
    f.net->script.assign(100, false);
    f.h.seconds(2.0);
    std::vector<double> retries;
    for (auto& r : f.h.trace().recordsOf("log"))
        if (r["text"] == "RETRYING INTERSTINITIAL") retries.push_back(r["t"].get<double>());
    ASSERT_GE(retries.size(), 5u);
    for (size_t i = 1; i < retries.size(); ++i) EXPECT_GE(retries[i] - retries[i - 1], 0.25 - 1e-6);
    EXPECT_EQ(f.net->count(AdFormat::Interstitial), int(retries.size()) + 1);
}

TEST(Banner, WidthIsFortyPercentOfTheScreenInDensityIndependentPixels) {
    Started f({}, {.width = 1080, .height = 1920});
    f.ads().setDeviceScale(2.625f);
    EXPECT_EQ(f.admob().bannerWidthDp(), 164);
    AdmobAds::instance->showAdmobBanner();
    EXPECT_TRUE(f.hasLine("Show Banner."));
    auto created = f.adCalls("create", "banner");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["width"], 164);
    EXPECT_EQ(created[0]["position"], "top-right");
    auto loads = f.adCalls("load", "banner");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["request"]["childDirected"], true);
}

TEST(Banner, ShowHideAndVisibilityToggles) {
    Started f;
    AdmobAds::instance->hideBannerAdmob();  // no banner: nothing
    EXPECT_FALSE(f.hasLine("Hide"));
    AdmobAds::instance->showAdmobBanner();
    auto first = f.admob().bannerView;
    ASSERT_TRUE(first && first->visible());
    AdmobAds::instance->hideBannerAdmob();
    EXPECT_FALSE(first->visible());
    EXPECT_TRUE(f.hasLine("Hide"));
    AdmobAds::instance->showBannerAdmob();
    EXPECT_TRUE(first->visible());
    // A second show replaces the banner rather than leaving one on screen for good.
    AdmobAds::instance->showAdmobBanner();
    EXPECT_TRUE(first->destroyed());
    auto second = f.admob().bannerView;
    AdmobAds::instance->hideAdmobBanner();
    EXPECT_TRUE(f.hasLine("Hide Banner."));
    EXPECT_TRUE(second->destroyed());
    EXPECT_FALSE(f.admob().bannerView);
    AdmobAds::instance->hideAdmobBanner();
    EXPECT_EQ(f.countLine("Hide Banner."), 1);
}

TEST(RewardedVideo, GrantsTheRewardAndRequestsAgainAfterEveryEnd) {
    AdsFixture f;
    GameData::ADMOB_ANDROID_VIDEO_ID = "video-unit";
    f.ads().setFullScreenSettings({1, 1});
    AdmobAds::Init(f.h.engine());
    f.h.frames(3);
    Admob& admob = *Admob::instance;
    ASSERT_EQ(f.net->count(AdFormat::Rewarded), 1);
    EXPECT_EQ(f.net->requests.back().unitId, "video-unit");
    EXPECT_FALSE(admob.rewardBasedVideoIsLoaded());

    f.net->failNext(AdFormat::Rewarded);
    f.h.frames(1);
    EXPECT_TRUE(f.hasLine("HandleRewardBasedVideoFailedToLoad"));
    EXPECT_EQ(f.net->count(AdFormat::Rewarded), 2) << "requested again at once";

    std::vector<std::pair<std::string, double>> got;
    admob.setOnAdRewardedCallback([&](const std::string& t, double a) { got.push_back({t, a}); });
    f.net->creative.rewardType = "stars";
    f.net->creative.rewardAmount = 2.5;
    f.net->fillNext(AdFormat::Rewarded);
    f.h.frames(1);
    ASSERT_TRUE(admob.rewardBasedVideoIsLoaded());
    AdmobAds::instance->showRewardedVideo();
    f.h.seconds(1.1);
    EXPECT_TRUE(f.hasLine("HandleRewardBasedVideoRewarded event received for 2.5 stars"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "stars");
    EXPECT_EQ(got[0].second, 2.5);
    ASSERT_TRUE(f.ads().closeFullScreen());
    f.h.frames(1);
    EXPECT_TRUE(f.hasLine("HandleRewardBasedVideoClosed"));
    EXPECT_EQ(f.net->count(AdFormat::Rewarded), 3);
}

TEST(RewardedVideo, WithoutACallbackTheLineIsStillWritten) {
    AdsFixture f;
    GameData::ADMOB_ANDROID_VIDEO_ID = "video-unit";
    f.ads().setFullScreenSettings({1, 1});
    AdmobAds::Init(f.h.engine());
    f.h.frames(3);
    f.net->creative.rewardType = "coins";
    f.net->creative.rewardAmount = 10;
    f.net->fillNext(AdFormat::Rewarded);
    f.h.frames(1);
    Admob::instance->ShowRewardBasedVideo();
    f.h.seconds(1.1);
    EXPECT_TRUE(f.hasLine("HandleRewardBasedVideoRewarded event received for 10 coins"));
    EXPECT_EQ(f.h.errors(), "");
}

TEST(RewardedVideo, NotConfiguredMeansNeverLoaded) {
    Started f;
    EXPECT_FALSE(f.admob().rewardBasedVideoIsLoaded());
    f.admob().ShowRewardBasedVideo();
    EXPECT_FALSE(f.ads().showing());
}

TEST(MediationTestSuite, RunsOnTheActivityAndLogsItsDismissal) {
    Started f;
    AdmobAds::instance->ShowMediationTestSuite();
    auto calls = f.h.trace().recordsOf("activity");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "runOnUiThread");
    EXPECT_FALSE(f.ads().testSuiteShowing());
    f.h.frames(1);
    EXPECT_TRUE(f.ads().testSuiteShowing());
    f.ads().closeMediationTestSuite();
    f.h.frames(1);
    EXPECT_TRUE(f.hasLine("HandleMeditionTestSuiteDismissed event"));
}

TEST(AdsFacade, WorksBeforeAdmobExistsWithAWarningInsteadOfACrash) {
    AdsFixture f;
    eng::Object* o = f.h.engine().create("[MainModel]");
    auto* ads = o->add<AdmobAds>();
    ads->ShowInterstitial();
    ads->showAdmobBanner();
    EXPECT_EQ(f.h.errors(), "");
    EXPECT_TRUE(f.h.log().contains("not started yet", eng::LogLevel::Warning));
}

TEST(AdsRequests, EveryRequestIsChildDirected) {
    AdsFixture f;
    GameData::ADMOB_ANDROID_VIDEO_ID = "video-unit";
    AdmobAds::Init(f.h.engine());
    f.h.frames(3);
    Admob::instance->ShowBanner();
    f.net->failNext(AdFormat::Interstitial);
    f.h.seconds(0.5);
    auto loads = f.adCalls("load");
    ASSERT_GE(loads.size(), 4u);
    for (auto& l : loads) EXPECT_EQ(l["request"]["childDirected"], true) << l.dump();
}

}  // namespace
