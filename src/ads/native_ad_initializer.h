#pragma once
// The native ad panel of the loading screen: keeps one native ad loaded (retrying failures), puts it
// into the panel the first time the loading screen allows it, shows and shrinks the panel. It also
// starts the mobile-ads SDK. A single instance on an object that survives scene changes.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/services/ads.h"
#include "engine/ui/graphic.h"

class NativeAdInitializer : public eng::Component {
public:
    static inline eng::Ref<NativeAdInitializer> instance;
    // A loaded ad waits to be put into the panel.
    static inline bool nativeLoaded = false;

    std::shared_ptr<eng::NativeAd> nativeAd;
    eng::Ref<eng::Object> adNativePanel;
    eng::Ref<eng::RawImage> adIcon;
    eng::Ref<eng::RawImage> adChoices;
    eng::Ref<eng::Text> adHeadLine, adCallToAction, adAdvertiser, bodyText;
    bool requesting = false;
    eng::RoutineId corRequesting;
    // Empty: the settings' native unit.
    std::string nativeAdUnitId;

    // The flags of the shell that gate the panel, read each frame: an interstitial is due on the way
    // back to the menu; the loading screen shows its progress bar. Unset reads as false.
    std::function<bool()> showingInterstitial;
    std::function<bool()> canShowNative;

    static constexpr float PANEL_SCALE = 0.5697565f;

    void RequestNativeAd();
    // The "noads" switch is on: nothing is requested or shown.
    bool adsOff() const;
    // The panel holds a loaded ad that is still alive.
    bool hasAd() const;
    // A timed routine: start it with startRoutine(ToggleNative(state)).
    eng::Routine ToggleNative(bool state);

    void awake() override;
    void start() override;
    void update() override;
    // What it waits for (a loaded ad, the loading screen letting it show, an interstitial) changes
    // only in frames that run anyway (the ads module and the loading screen's tweens keep them).
    bool wantsFrames() const override { return false; }

private:
    void HandleNativeAdLoaded(std::shared_ptr<eng::NativeAd> ad);
    void HandleNativeAdFailedToLoad(const std::string& message);
    eng::Routine RetryRequest();
    void fillPanel();

    std::shared_ptr<eng::AdLoader> loader_;
    std::shared_ptr<eng::NativeAd> shown_;  // the ad whose content the panel holds
};

// Builds the native ad panel inside `container` (an interface rectangle of the loading screen): the
// icon, the ad-choices logo and the four labels on a white card, and the component on an object of
// its own that survives scene changes. Unless a gate hook is set, the panel never shows.
NativeAdInitializer* makeNativeAdPanel(eng::Engine& engine, eng::Object* container);
