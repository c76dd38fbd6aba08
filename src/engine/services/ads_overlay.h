#pragma once
// Draws what the ads SDK shows, as interface objects on a canvas above everything else that survives
// scene changes: banners at their place, the full-screen interstitial (close button after a delay)
// and rewarded video (a countdown to its reward), and the mediation test-suite panel.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"

namespace eng {

class AdBase;
class BannerView;
class MobileAds;

// Put on a scene object that shows part of an ad: a tap on it is the ad's click.
class AdClickTarget : public Component, public PointerClickHandler {
public:
    std::weak_ptr<AdBase> ad;
    void onPointerClick(const PointerEvent& e) override;
};

class AdsOverlay {
public:
    AdsOverlay(Engine& engine, MobileAds& ads);
    ~AdsOverlay();
    AdsOverlay(const AdsOverlay&) = delete;
    AdsOverlay& operator=(const AdsOverlay&) = delete;

    // Brings the objects in line with what the SDK shows (each frame, before drawing).
    void sync();
    static void makeClickable(Object& o, std::shared_ptr<AdBase> ad);

    static constexpr const char* kRootName = "[Ads]";
    Object* root() const { return root_.get(); }
    // The objects for one banner, the full-screen ad, its close and call-to-action buttons and the
    // test-suite panel; null when not shown.
    Object* bannerObject(size_t i) const;
    Object* fullScreenObject() const;
    Object* closeButton() const;
    Object* callToActionButton() const;
    Object* testSuiteObject() const;

private:
    struct BannerSlot {
        std::weak_ptr<BannerView> ad;
        Ref<Object> object;
        std::string creative;
    };
    void ensureRoot();
    void syncBanners();
    void syncFullScreen();
    void syncTestSuite();
    Object* buildBanner(BannerView& banner);
    void buildFullScreen();
    void buildTestSuite();

    Engine& engine_;
    MobileAds& ads_;
    Ref<Object> root_;
    std::vector<BannerSlot> banners_;
    Ref<Object> full_, close_, cta_, countdown_, rewardBar_;
    std::weak_ptr<AdBase> fullAd_;
    Ref<Object> suite_, suiteText_;
    std::string suiteShown_;
};

}  // namespace eng
