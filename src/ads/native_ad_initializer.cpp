#include "ads/native_ad_initializer.h"

#include "ads/ads_services.h"
#include "engine/tween/ease.h"

void NativeAdInitializer::awake() {
    AdsServices::get(engine());
    if (!instance) {
        instance = this;
        nativeLoaded = false;  // a new run
    } else if (instance.get() != this) {
        engine().destroy(&object());
    }
    object().keepAcrossScenes();
    if (adNativePanel) adNativePanel->setActive(false);
    requesting = false;
}

void NativeAdInitializer::start() {
    if (instance.get() != this) return;
    engine().system<eng::MobileAds>().initialize([] {});
    RequestNativeAd();
}

void NativeAdInitializer::RequestNativeAd() {
    engine().log().info("SOLICITUD DE NATIVO");
    std::string unit = nativeAdUnitId.empty() ? AdsServices::get(engine()).settings().nativeAdUnit : nativeAdUnitId;
    loader_ = eng::AdLoader::create(engine(), unit);
    loader_->forUnifiedNativeAd();
    eng::Ref<NativeAdInitializer> self(this);
    loader_->onAdFailedToLoad.add([self](std::string m) {
        if (self) self->HandleNativeAdFailedToLoad(m);
    });
    loader_->onUnifiedNativeAdLoaded.add([self](std::shared_ptr<eng::NativeAd> ad) {
        if (self) self->HandleNativeAdLoaded(std::move(ad));
    });
    // A children's app tags every request child-directed, this one too.
    loader_->loadAd(eng::AdRequest::Builder().tagForChildDirectedTreatment(true).build());
}

void NativeAdInitializer::HandleNativeAdLoaded(std::shared_ptr<eng::NativeAd> ad) {
    engine().log().info("Unified Native ad loaded.");
    nativeAd = std::move(ad);
    nativeLoaded = true;
    engine().log().info("EXITO CARGANDO EL NATIVO");
}

void NativeAdInitializer::HandleNativeAdFailedToLoad(const std::string& message) {
    nativeLoaded = false;
    if (nativeAd) {
        nativeAd->destroy();
        nativeAd.reset();
    }
    engine().log().info("ERROR CARGANDO EL NATIVO");
    engine().log().info("Native ad failed to load: " + message);
    if (requesting) return;
    requesting = true;
    if (corRequesting) stopRoutine(corRequesting);
    corRequesting = startRoutine(RetryRequest(), "RetryRequest");
}

eng::Routine NativeAdInitializer::RetryRequest() {
    co_await eng::seconds(0.5);
    engine().log().info("REINTENTANDO NATIVE");
    requesting = false;
    RequestNativeAd();
}

void NativeAdInitializer::update() {
    bool interstitialDue = showingInterstitial && showingInterstitial();
    if (interstitialDue) {
        if (adNativePanel) adNativePanel->setActive(false);
        return;
    }
    if (!nativeLoaded) return;
    if (!(canShowNative && canShowNative())) {
        if (adNativePanel) adNativePanel->setActive(false);
        return;
    }
    nativeLoaded = false;
    fillPanel();
}

void NativeAdInitializer::fillPanel() {
    if (!nativeAd) return;
    if (adIcon) adIcon->setTexture(nativeAd->getIconTexture());
    if (adChoices) adChoices->setTexture(nativeAd->getAdChoicesLogoTexture());
    if (adHeadLine) adHeadLine->setText(nativeAd->getHeadlineText());
    if (adCallToAction) adCallToAction->setText(nativeAd->getCallToActionText());
    if (adAdvertiser) adAdvertiser->setText(nativeAd->getAdvertiserText());
    if (bodyText) bodyText->setText(nativeAd->getBodyText());
    auto obj = [](auto& ref) -> eng::Object* { return ref ? &ref->object() : nullptr; };
    nativeAd->registerIconImageGameObject(obj(adIcon));
    nativeAd->registerAdChoicesLogoGameObject(obj(adChoices));
    nativeAd->registerHeadlineTextGameObject(obj(adHeadLine));
    nativeAd->registerCallToActionGameObject(obj(adCallToAction));
    nativeAd->registerAdvertiserTextGameObject(obj(adAdvertiser));
    nativeAd->registerBodyTextGameObject(obj(bodyText));
    // The ad the panel showed before is no longer on screen.
    if (shown_ && shown_ != nativeAd) shown_->destroy();
    shown_ = nativeAd;
    if (adNativePanel) adNativePanel->setActive(true);
}

eng::Routine NativeAdInitializer::ToggleNative(bool state) {
    if (state) {
        if (adNativePanel) {
            adNativePanel->setActive(true);
            adNativePanel->setLocalScale(PANEL_SCALE);
        }
        co_await eng::nextFrame();
        co_return;
    }
    // Shrink to nothing over 0.2 s, then hide.
    constexpr double kShrink = 0.2;
    eng::Vec3 from = adNativePanel ? adNativePanel->localScale() : eng::Vec3{};
    double t0 = engine().time().time;
    while (true) {
        co_await eng::nextFrame();
        double t = std::min(1.0, (engine().time().time - t0) / kShrink);
        float k = 1.0f - eng::evaluate(eng::Ease::OutQuad, float(t));
        if (adNativePanel) adNativePanel->setLocalScale(from * k);
        if (t >= 1.0) break;
    }
    if (adNativePanel) adNativePanel->setActive(false);
    co_await eng::nextFrame();
}
