#include "ads/admob.h"

#include <algorithm>
#include <charconv>

#include "ads/ads_services.h"
#include "shell/game_data.h"

namespace {

// The shortest decimal that reads back as the same number: "10", "2.5".
std::string shortest(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool eitherSet(const std::string& a, const std::string& b) { return !a.empty() || !b.empty(); }

}  // namespace

// ---- Admob ----

void Admob::Init(eng::Engine& engine) {
    if (instance) return;
    eng::Object* o = engine.create(OBJECT_NAME);
    o->keepAcrossScenes();
    o->add<Admob>();
}

void Admob::awake() {
    AdsServices::get(engine());
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine().destroy(&object());
    }
    object().keepAcrossScenes();
}

bool Admob::noAdsIsActive() const { return engine().prefs().getInt(NOADS_KEY, 0) == 1; }

void Admob::start() {
    if (instance.get() != this) return;
    auto& log = engine().log();
    log.info("START-Admob");
    if (eitherSet(GameData::ADMOB_ANDROID_INTERSTICIAL_ID, GameData::ADMOB_IOS_INTERSTICIAL_ID) && !noAdsIsActive())
        RequestInterstitial();
    if (eitherSet(GameData::ADMOB_ANDROID_BANNER_ID, GameData::ADMOB_IOS_BANNER_ID) && !noAdsIsActive() &&
        GameData::SHOW_BANNER_ON_INIT)
        RequestBanner();
    if (eitherSet(GameData::ADMOB_ANDROID_VIDEO_ID, GameData::ADMOB_IOS_VIDEO_ID)) {
        rewardBasedVideo = &engine().system<eng::MobileAds>().rewardBasedVideo();
        eng::Ref<Admob> self(this);
        videoSubscriptions_ = {
            rewardBasedVideo->onAdRewarded.add([self](eng::Reward r) {
                if (self) self->HandleRewardBasedVideoRewarded(r);
            }),
            rewardBasedVideo->onAdFailedToLoad.add([self](std::string m) {
                if (self) self->HandleRewardBasedVideoFailedToLoad(m);
            }),
            rewardBasedVideo->onAdClosed.add([self] {
                if (self) self->HandleRewardBasedVideoClosed();
            }),
            rewardBasedVideo->onAdLeavingApplication.add([self] {
                if (self) self->HandleRewardBasedVideoLeftApplication();
            }),
        };
        RequestRewardBasedVideo();
    }
}

void Admob::onDestroy() {
    if (rewardBasedVideo && videoSubscriptions_.size() == 4) {
        rewardBasedVideo->onAdRewarded.remove(videoSubscriptions_[0]);
        rewardBasedVideo->onAdFailedToLoad.remove(videoSubscriptions_[1]);
        rewardBasedVideo->onAdClosed.remove(videoSubscriptions_[2]);
        rewardBasedVideo->onAdLeavingApplication.remove(videoSubscriptions_[3]);
    }
    videoSubscriptions_.clear();
    if (interstitial) interstitial->destroy();
    if (bannerView) bannerView->destroy();
}

eng::AdRequest Admob::CreateAdRequest() const {
    return eng::AdRequest::Builder()
        .addTestDevice(eng::kAdTestDeviceSimulator)
        .addKeyword("game")
        .setGender(eng::AdGender::Unknown)
        .tagForChildDirectedTreatment(GameData::ADMOB_TAG_FOR_CHILD)
        .addExtra("color_bg", "9B30FF")
        .build();
}

// ---- interstitial ----

void Admob::RequestInterstitial() {
    if (RetryRequest) stopRoutine(RetryRequest);
    RetryRequest = {};
    interstitial = eng::InterstitialAd::create(engine(), GameData::ADMOB_ANDROID_INTERSTICIAL_ID);
    eng::Ref<Admob> self(this);
    interstitial->onAdFailedToLoad.add([self](std::string m) {
        if (self) self->HandleInterstitialFailedToLoad(m);
    });
    interstitial->onAdClosed.add([self] {
        if (self) self->HandleInterstitialClosed();
    });
    interstitial->loadAd(CreateAdRequest());
    engine().log().info("INSTERSTISIAL- REQUEST");
}

void Admob::HandleInterstitialFailedToLoad(const std::string&) {
    engine().log().info("FAILED TO REQUEST INTERSTITIAL");
    if (interstitial) interstitial->destroy();
    if (RetryRequest) stopRoutine(RetryRequest);
    RetryRequest = startRoutine(RetryRequestFailed(), "RetryRequestFailed");
}

eng::Routine Admob::RetryRequestFailed() {
    co_await eng::seconds(0.25);
    engine().log().info("RETRYING INTERSTINITIAL");
    RetryRequest = {};  // this routine ends here; the request must not stop it mid-step
    RequestInterstitial();
}

void Admob::HandleInterstitialClosed() { DestroyInterstitial(); }

void Admob::DestroyInterstitial() {
    if (noAdsIsActive()) return;
    if (interstitial) interstitial->destroy();
    RequestInterstitial();
}

void Admob::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void Admob::ShowInterstitial(int increment) {
    auto& log = engine().log();
    times += increment;
    log.info("INSTERSTISIAL- PRE-PRE-ADMOB");
    if (times < timesToShowInterstitial) return;
    log.info("INSTERSTISIAL- PRE-aDMOB");
    if (!interstitial || !interstitial->isLoaded()) {
        log.info("Interstitial is not ready yet.");
        return;
    }
    log.info("INSTERSTISIAL-admob");
    interstitial->show();
    times = 0;
}

void Admob::setTimesToShowInterstitial(int t) { timesToShowInterstitial = std::max(1, t); }

// ---- banner ----

int Admob::bannerWidthDp() const {
    float scale = engine().system<eng::MobileAds>().deviceScale();
    return int(float(engine().screenWidth()) / scale / 5.0f * 2.0f);
}

void Admob::destroyBanner() {
    if (!bannerView) return;
    bannerView->hide();
    bannerView->destroy();
    bannerView.reset();
}

void Admob::RequestBanner() {
    eng::AdSize size = eng::AdSize::anchoredAdaptive(engine(), eng::AdOrientation::Current, bannerWidthDp());
    // A banner left on screen by an earlier request could never be hidden again.
    destroyBanner();
    bannerView =
        eng::BannerView::create(engine(), GameData::ADMOB_ANDROID_BANNER_ID, size, eng::AdPosition::TopRight);
    bannerView->loadAd(CreateAdRequest());
}

void Admob::ShowBanner() {
    if (noAdsIsActive()) return;
    engine().log().info("Show Banner.");
    RequestBanner();
    bannerView->show();
}

void Admob::HideBanner() {
    if (noAdsIsActive() || !bannerView) return;
    engine().log().info("Hide Banner.");
    destroyBanner();
}

void Admob::hideBannerAdmob() {
    if (!bannerView) return;
    bannerView->hide();
    engine().log().info("Hide");
}

void Admob::showBannerAdmob() {
    if (bannerView) bannerView->show();
}

void Admob::ActiveNoAds() {
    engine().prefs().setInt(NOADS_KEY, 1);
    destroyBanner();
    if (interstitial) interstitial->destroy();
    // A pending retry would otherwise request a new one.
    if (RetryRequest) stopRoutine(RetryRequest);
    RetryRequest = {};
}

// ---- rewarded video ----

void Admob::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->loadAd(CreateAdRequest(), GameData::ADMOB_ANDROID_VIDEO_ID);
}

void Admob::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) rewardBasedVideo->show();
}

bool Admob::rewardBasedVideoIsLoaded() const { return rewardBasedVideo && rewardBasedVideo->isLoaded(); }

void Admob::setOnAdRewardedCallback(AdmobCallback callback) { onAdRewardedCallback = std::move(callback); }

void Admob::HandleRewardBasedVideoRewarded(const eng::Reward& reward) {
    engine().log().info("HandleRewardBasedVideoRewarded event received for " + shortest(reward.amount) + " " +
                        reward.type);
    if (onAdRewardedCallback) onAdRewardedCallback(reward.type, reward.amount);
}

void Admob::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
    engine().log().info("HandleRewardBasedVideoClosed");
}

void Admob::HandleRewardBasedVideoLeftApplication() {
    RequestRewardBasedVideo();
    engine().log().info("HandleRewardBasedVideoLeftApplication");
}

void Admob::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    RequestRewardBasedVideo();
    engine().log().info("HandleRewardBasedVideoFailedToLoad");
}

// ---- AdmobAds ----

void AdmobAds::Init(eng::Engine& engine) {
    if (instance) return;
    eng::Object* o = engine.create(OBJECT_NAME);
    o->keepAcrossScenes();
    o->add<AdmobAds>();
}

void AdmobAds::awake() {
    AdsServices::get(engine());
    activity = &engine().system<eng::PlatformActivity>();
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine().destroy(&object());
    }
    object().keepAcrossScenes();
}

void AdmobAds::start() {
    engine().log().info("start-mainModel");
    if (instance) instance->startRoutine(instance->loadAdmob(), "loadAdmob");
    if (instance.get() == this) {
        eng::Ref<AdmobAds> self(this);
        dismissSubscription_ = engine().system<eng::MobileAds>().onTestSuiteDismissed.add([self] {
            if (self) self->HandleMeditionTestSuiteDismissed();
        });
    }
}

void AdmobAds::onDestroy() {
    if (dismissSubscription_)
        if (auto* ads = engine().findSystem<eng::MobileAds>()) ads->onTestSuiteDismissed.remove(dismissSubscription_);
}

eng::Routine AdmobAds::loadAdmob() {
    Admob::Init(engine());
    Admob::instance->timesToShowInterstitial = std::max(1, GameData::TIMES_TO_INTERSTITIAL);
    co_await eng::nextFrame();
}

Admob* AdmobAds::admob(const char* what) {
    if (Admob* a = Admob::instance.get()) return a;
    engine().log().warning(std::string("AdmobAds.") + what + ": the ads are not started yet");
    return nullptr;
}

void AdmobAds::ShowInterstitial() {
    engine().log().info("INSTERSTISIAL");
    if (Admob* a = admob("ShowInterstitial")) a->ShowInterstitial();
}

void AdmobAds::showRewardedVideo() {
    if (Admob* a = admob("showRewardedVideo")) a->ShowRewardBasedVideo();
}

void AdmobAds::showAdmobBanner() {
    if (Admob* a = admob("showAdmobBanner")) a->ShowBanner();
}

void AdmobAds::hideAdmobBanner() {
    if (Admob* a = admob("hideAdmobBanner")) a->HideBanner();
}

void AdmobAds::hideBannerAdmob() {
    if (Admob* a = admob("hideBannerAdmob")) a->hideBannerAdmob();
}

void AdmobAds::showBannerAdmob() {
    if (Admob* a = admob("showBannerAdmob"))
        if (a->bannerView) a->bannerView->show();
}

void AdmobAds::ShowMediationTestSuite() {
    if (!activity) activity = &engine().system<eng::PlatformActivity>();
    eng::Engine* e = &engine();
    activity->call("runOnUiThread", [e] { e->system<eng::MobileAds>().showMediationTestSuite(); });
}

void AdmobAds::HandleMeditionTestSuiteDismissed() { engine().log().info("HandleMeditionTestSuiteDismissed event"); }
