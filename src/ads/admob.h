#pragma once
// The app's banner, interstitial and rewarded-video ads over the mobile-ads SDK (Admob), and the
// façade the shell calls (AdmobAds). Both are single instances on objects that survive scene
// changes. The integer preference "noads" = 1 turns banners and interstitials off.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/services/activity.h"
#include "engine/services/ads.h"

class Admob : public eng::Component {
public:
    using AdmobCallback = std::function<void(const std::string& type, double amount)>;

    AdmobCallback onAdRewardedCallback;
    static inline eng::Ref<Admob> instance;

    std::shared_ptr<eng::BannerView> bannerView;
    std::shared_ptr<eng::InterstitialAd> interstitial;
    eng::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    int timesToShowInterstitial = 1;
    int times = 0;
    eng::RoutineId RetryRequest;

    static constexpr const char* OBJECT_NAME = "[Admob]";
    static constexpr const char* NOADS_KEY = "noads";

    // Makes the persistent object "[Admob]" unless an instance exists.
    static void Init(eng::Engine& engine);

    void ShowInterstitial();
    // Counts `increment` calls; shows the interstitial once enough were counted and it is loaded.
    void ShowInterstitial(int increment);
    void setTimesToShowInterstitial(int times);
    void ShowBanner();
    void HideBanner();
    void hideBannerAdmob();
    void showBannerAdmob();
    void ActiveNoAds();
    bool noAdsIsActive() const;
    void ShowRewardBasedVideo();
    bool rewardBasedVideoIsLoaded() const;
    void setOnAdRewardedCallback(AdmobCallback callback);

    // The request every ad of this component uses.
    eng::AdRequest CreateAdRequest() const;
    void RequestInterstitial();
    void RequestBanner();
    void RequestRewardBasedVideo();
    // Banner width in density-independent pixels: 40 % of the screen.
    int bannerWidthDp() const;

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialClosed();
    void DestroyInterstitial();
    eng::Routine RetryRequestFailed();
    void HandleRewardBasedVideoRewarded(const eng::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void destroyBanner();

    std::vector<int> videoSubscriptions_;  // rewarded, failed, closed, left
};

class PlatformActivityRef;

class AdmobAds : public eng::Component {
public:
    static inline eng::Ref<AdmobAds> instance;
    // The platform's current activity, taken at creation (the test suite needs it).
    eng::PlatformActivity* activity = nullptr;

    static constexpr const char* OBJECT_NAME = "[MainModel]";
    static void Init(eng::Engine& engine);

    void ShowInterstitial();
    void showRewardedVideo();
    void showAdmobBanner();
    void hideAdmobBanner();
    void hideBannerAdmob();
    void showBannerAdmob();
    void ShowMediationTestSuite();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    eng::Routine loadAdmob();
    void HandleMeditionTestSuiteDismissed();
    Admob* admob(const char* what);
    int dismissSubscription_ = 0;
};
