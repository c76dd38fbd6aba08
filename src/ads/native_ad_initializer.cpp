#include "ads/native_ad_initializer.h"

#include "ads/admob.h"
#include "ads/ads_services.h"
#include "engine/tween/tween.h"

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

bool NativeAdInitializer::adsOff() const { return engine().prefs().getInt(Admob::NOADS_KEY, 0) == 1; }

bool NativeAdInitializer::hasAd() const { return shown_ && !shown_->destroyed(); }

void NativeAdInitializer::RequestNativeAd() {
    // The grown-ups' switch promises no ads: none is asked for, loaded or shown.
    if (adsOff()) {
        engine().log().info("Native ads are off (\"noads\"); no native ad is requested");
        return;
    }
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
    if (adsOff()) {
        // Switched off during the run: what was loaded is never shown.
        nativeLoaded = false;
        if (adNativePanel && adNativePanel->activeSelf()) adNativePanel->setActive(false);
        return;
    }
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
        // Only a loaded ad is shown; without one (none loaded yet, "No fill", ads off) the loading
        // screen shows nothing in its place rather than an empty card.
        if (adNativePanel && hasAd() && !adsOff()) {
            adNativePanel->setActive(true);
            adNativePanel->setLocalScale(PANEL_SCALE);
        }
        co_await eng::nextFrame();
        co_return;
    }
    if (adNativePanel) eng::tween::scaleTo(adNativePanel.get(), 0.0f, 0.2f);
    co_await eng::seconds(0.2);
    if (adNativePanel) adNativePanel->setActive(false);
    co_await eng::nextFrame();
}

NativeAdInitializer* makeNativeAdPanel(eng::Engine& engine, eng::Object* container) {
    engine.beginBuild();
    auto box = [&](const char* name, eng::Object* parent, eng::Vec2 min, eng::Vec2 max) {
        eng::Object* o = engine.create(name, parent);
        auto* rt = o->add<eng::RectTransform>();
        rt->setAnchors(min, max);
        rt->setSizeDelta({0, 0});
        return o;
    };
    auto text = [&](eng::Object* o, float size, eng::Color c, eng::TextAnchor a, bool bold) {
        auto* t = o->add<eng::Text>();
        t->setFontSize(size);
        t->style().color = c;
        t->setColor(c);
        t->setAlignment(a);
        t->setBestFit(true, 10, int(size));
        if (bold) t->style().fontStyle = eng::FontStyle::Bold;
        return t;
    };
    const eng::Color ink = eng::Color::rgba8(43, 43, 60), soft = eng::Color::rgba8(100, 100, 120);
    eng::Object* panel = engine.create("NativeAdPanel", container);
    auto* prt = panel->add<eng::RectTransform>();
    prt->setSize({1100, 420});
    auto* card = panel->add<eng::Image>();
    eng::Sprite tile = eng::Sprite::load(engine, "Pictures/UI/panel");
    if (tile.valid()) {
        tile.border = {48, 48, 48, 48};  // rounded corners stay round when stretched
        card->setType(eng::ImageType::Sliced);
    }
    card->setSprite(tile);
    eng::Object* icon = box("Icon", panel, {0.04f, 0.2f}, {0.26f, 0.8f});
    icon->add<eng::RawImage>();
    eng::Object* choices = box("AdChoices", panel, {0.94f, 0.86f}, {0.98f, 0.96f});
    choices->add<eng::RawImage>();
    eng::Object* head = box("Headline", panel, {0.3f, 0.62f}, {0.92f, 0.86f});
    eng::Object* adv = box("Advertiser", panel, {0.3f, 0.5f}, {0.92f, 0.62f});
    eng::Object* body = box("Body", panel, {0.3f, 0.28f}, {0.96f, 0.5f});
    eng::Object* cta = box("CallToAction", panel, {0.62f, 0.06f}, {0.96f, 0.26f});
    auto* ctaBack = cta->add<eng::Image>();
    ctaBack->setColor(eng::Color::rgba8(255, 159, 67));
    eng::Object* ctaLabel = box("Label", cta, {0, 0}, {1, 1});
    eng::Object* badge = box("AdBadge", panel, {0.03f, 0.84f}, {0.17f, 0.96f});
    badge->add<eng::Image>()->setColor(eng::Color::rgba8(255, 212, 59));
    text(box("Text", badge, {0, 0}, {1, 1}), 30, ink, eng::TextAnchor::MiddleCenter, true)->setText("Ad");
    eng::Object* holder = engine.create("[NativeAd]");
    holder->keepAcrossScenes();
    auto* native = holder->add<NativeAdInitializer>();
    native->adNativePanel = eng::Ref<eng::Object>(panel);
    native->adIcon = icon->get<eng::RawImage>();
    native->adChoices = choices->get<eng::RawImage>();
    native->adHeadLine = text(head, 56, ink, eng::TextAnchor::MiddleLeft, true);
    native->adAdvertiser = text(adv, 30, soft, eng::TextAnchor::MiddleLeft, false);
    native->bodyText = text(body, 36, soft, eng::TextAnchor::UpperLeft, false);
    native->adCallToAction = text(ctaLabel, 44, eng::Color::white(), eng::TextAnchor::MiddleCenter, true);
    engine.endBuild();
    return native;
}
