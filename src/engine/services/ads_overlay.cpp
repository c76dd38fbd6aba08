#include "engine/services/ads_overlay.h"

#include <cmath>

#include "engine/render/texture.h"
#include "engine/services/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng {

namespace {

const Color kInk = Color::rgba8(43, 43, 60);
const Color kSoftInk = Color::rgba8(100, 100, 120);
const Color kCard = Color::rgba8(255, 255, 255);
const Color kAction = Color::rgba8(255, 159, 67);
const Color kBadge = Color::rgba8(255, 212, 59);
const Color kDim = Color::rgba8(20, 24, 40, 235);

// A child whose rectangle spans anchorMin..anchorMax of the parent, inset by `inset` pixels
// (left, bottom, right, top).
Object* box(Engine& e, Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Rect inset = {}) {
    Object* o = e.create(name, parent);
    auto* rt = o->add<RectTransform>();
    rt->setAnchors(anchorMin, anchorMax);
    rt->setPivot({0.5f, 0.5f});
    // inset.x left, inset.y bottom, inset.w right, inset.h top
    rt->setSizeDelta({-(inset.x + inset.w), -(inset.y + inset.h)});
    rt->setAnchoredPosition({(inset.x - inset.w) * 0.5f, (inset.y - inset.h) * 0.5f});
    return o;
}

Image* fill(Object* o, Color c) {
    auto* img = o->add<Image>();
    img->setColor(c);
    return img;
}

Text* label(Object* o, const std::string& text, float size, Color c, TextAnchor align, bool bold = false) {
    auto* t = o->add<Text>();
    t->setText(text);
    t->setFontSize(size);
    t->style().color = c;
    t->setColor(c);
    t->setAlignment(align);
    t->setBestFit(true, 8, int(size));
    if (bold) t->style().fontStyle = FontStyle::Bold;
    return t;
}

TexturePtr picture(Engine& e, const std::string& path, Color fallback) {
    TexturePtr t = path.empty() ? nullptr : Texture::load(e, path);
    return t ? t : Texture::create(4, 4, fallback);
}

}  // namespace

void AdClickTarget::onPointerClick(const PointerEvent&) {
    auto a = ad.lock();
    if (a && !a->destroyed()) engine().system<MobileAds>().clickAd(*a);
}

void AdsOverlay::makeClickable(Object& o, std::shared_ptr<AdBase> ad) {
    auto* t = o.get<AdClickTarget>();
    if (!t) t = o.add<AdClickTarget>();
    t->ad = ad;
    if (auto* g = o.get<Graphic>()) g->setRaycastTarget(true);
}

AdsOverlay::AdsOverlay(Engine& engine, MobileAds& ads) : engine_(engine), ads_(ads) {}

AdsOverlay::~AdsOverlay() = default;

void AdsOverlay::ensureRoot() {
    if (root_) return;
    engine_.system<EventSystem>();
    Object* o = engine_.create(kRootName);
    o->keepAcrossScenes();
    o->add<RectTransform>();
    auto* c = o->add<Canvas>();
    c->setRenderMode(RenderMode::ScreenSpaceOverlay);
    c->setScaleMode(ScaleMode::ConstantPixelSize);
    c->setSortingLayerName("FrontUI");
    c->setSortingOrder(32000);
    root_ = Ref<Object>(o);
    banners_.clear();
    full_ = {};
    suite_ = {};
}

Object* AdsOverlay::bannerObject(size_t i) const { return i < banners_.size() ? banners_[i].object.get() : nullptr; }
Object* AdsOverlay::fullScreenObject() const { return full_.get(); }
Object* AdsOverlay::closeButton() const { return close_ && close_->activeSelf() ? close_.get() : nullptr; }
Object* AdsOverlay::callToActionButton() const { return cta_.get(); }
Object* AdsOverlay::testSuiteObject() const { return suite_.get(); }

void AdsOverlay::sync() {
    bool anything = ads_.showing() || ads_.testSuiteShowing() || !banners_.empty();
    if (!anything)
        for (auto& b : ads_.banners())
            if (b->onScreen()) anything = true;
    if (!anything && !root_) return;
    ensureRoot();
    syncBanners();
    syncFullScreen();
    syncTestSuite();
}

// ---- banners ----

Object* AdsOverlay::buildBanner(BannerView& banner) {
    const AdCreative& c = banner.creative();
    Object* o = box(engine_, root_.get(), "Banner", {0, 0}, {0, 0});
    fill(o, kCard);
    auto* button = o->add<Button>();
    std::weak_ptr<AdBase> weak = banner.weak_from_this();
    button->onClick().add([this, weak] {
        if (auto a = weak.lock())
            if (!a->destroyed()) ads_.clickAd(*a);
    });
    Object* edge = box(engine_, o, "Edge", {0, 0}, {1, 0}, {0, 0, 0, -3});
    fill(edge, kAction)->setRaycastTarget(false);
    Object* icon = box(engine_, o, "Icon", {0, 0}, {0, 1}, {6, 6, -60, 6});
    auto* raw = icon->add<RawImage>();
    raw->setTexture(picture(engine_, c.icon, kAction));
    raw->setRaycastTarget(false);
    label(box(engine_, o, "Headline", {0, 0.45f}, {0.72f, 1}, {70, 0, 4, 4}), c.headline, 22, kInk,
          TextAnchor::MiddleLeft, true);
    label(box(engine_, o, "Advertiser", {0, 0}, {0.72f, 0.45f}, {70, 4, 4, 0}), c.advertiser, 16, kSoftInk,
          TextAnchor::MiddleLeft);
    Object* cta = box(engine_, o, "CallToAction", {0.72f, 0.15f}, {1, 0.85f}, {4, 0, 8, 0});
    fill(cta, kAction)->setRaycastTarget(false);
    label(box(engine_, cta, "Label", {0, 0}, {1, 1}, {4, 2, 4, 2}), c.callToAction, 20, kCard,
          TextAnchor::MiddleCenter, true);
    Object* badge = box(engine_, o, "AdBadge", {0, 1}, {0, 1});
    auto* brt = badge->get<RectTransform>();
    brt->setPivot({0, 1});
    brt->setSize({58, 18});
    brt->setAnchoredPosition({0, 0});
    fill(badge, kBadge)->setRaycastTarget(false);
    label(box(engine_, badge, "Text", {0, 0}, {1, 1}), ads_.adLabel(), 14, kInk, TextAnchor::MiddleCenter, true);
    return o;
}

void AdsOverlay::syncBanners() {
    auto live = ads_.banners();
    // Drop slots whose banner is gone or changed.
    std::erase_if(banners_, [&](BannerSlot& s) {
        auto b = s.ad.lock();
        bool keep = b && b->onScreen() && b->creative().id == s.creative;
        if (!keep && s.object) engine_.destroy(s.object.get());
        return !keep;
    });
    for (auto& b : live) {
        if (!b->onScreen()) continue;
        bool have = false;
        for (auto& s : banners_)
            if (s.ad.lock() == b) have = true;
        if (!have) banners_.push_back({b, Ref<Object>(buildBanner(*b)), b->creative().id});
    }
    for (auto& s : banners_) {
        auto b = s.ad.lock();
        if (!b || !s.object) continue;
        Rect r = b->screenRect();
        auto* rt = s.object->get<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setSize({r.w, r.h});
        rt->setAnchoredPosition({r.x, r.y});
    }
}

// ---- full screen ----

void AdsOverlay::buildFullScreen() {
    const auto& shown = *ads_.showing();
    const AdCreative& c = shown.creative;
    bool rewarded = shown.format == AdFormat::Rewarded;
    Object* o = box(engine_, root_.get(), rewarded ? "RewardedVideo" : "Interstitial", {0, 0}, {1, 1});
    fill(o, kDim);  // covers and catches every touch
    Object* card = box(engine_, o, "Card", {0.15f, 0.1f}, {0.85f, 0.9f});
    fill(card, kCard);
    Object* icon = box(engine_, card, "Icon", {0.5f, 0.55f}, {0.5f, 0.55f});
    auto* irt = icon->get<RectTransform>();
    irt->setPivot({0.5f, 0});
    irt->setSize({220, 220});
    auto* raw = icon->add<RawImage>();
    raw->setTexture(picture(engine_, c.icon, kAction));
    raw->setRaycastTarget(false);
    label(box(engine_, card, "Headline", {0.05f, 0.42f}, {0.95f, 0.54f}), c.headline, 56, kInk,
          TextAnchor::MiddleCenter, true);
    label(box(engine_, card, "Body", {0.08f, 0.26f}, {0.92f, 0.42f}), c.body, 34, kSoftInk, TextAnchor::UpperCenter);
    label(box(engine_, card, "Advertiser", {0.09f, 0.9f}, {0.6f, 0.98f}), c.advertiser, 26, kSoftInk,
          TextAnchor::MiddleLeft);
    Object* cta = box(engine_, card, "CallToAction", {0.3f, 0.08f}, {0.7f, 0.22f});
    fill(cta, kAction);
    std::weak_ptr<AdBase> weak = shown.ad;
    cta->add<Button>()->onClick().add([this, weak] {
        if (auto a = weak.lock())
            if (!a->destroyed()) ads_.clickAd(*a);
    });
    label(box(engine_, cta, "Label", {0, 0}, {1, 1}, {8, 4, 8, 4}), c.callToAction, 44, kCard,
          TextAnchor::MiddleCenter, true);
    Object* badge = box(engine_, card, "AdBadge", {0, 1}, {0, 1});
    auto* brt = badge->get<RectTransform>();
    brt->setPivot({0, 1});
    brt->setSize({130, 34});
    fill(badge, kBadge)->setRaycastTarget(false);
    label(box(engine_, badge, "Text", {0, 0}, {1, 1}), ads_.adLabel(), 26, kInk, TextAnchor::MiddleCenter, true);

    Object* close = box(engine_, o, "Close", {1, 1}, {1, 1});
    auto* crt = close->get<RectTransform>();
    crt->setPivot({1, 1});
    crt->setSize({96, 96});
    crt->setAnchoredPosition({-24, -24});
    fill(close, kCard);
    close->add<Button>()->onClick().add([this] { ads_.closeFullScreen(); });
    label(box(engine_, close, "X", {0, 0}, {1, 1}), "X", 60, kInk, TextAnchor::MiddleCenter, true);
    close->setActive(false);

    // The interstitial counts down where its close button will be; the rewarded video inside its card.
    Object* count = rewarded ? box(engine_, card, "Countdown", {0.5f, 0.89f}, {0.97f, 0.99f})
                             : box(engine_, o, "Countdown", {1, 1}, {1, 1});
    if (!rewarded) {
        auto* nrt = count->get<RectTransform>();
        nrt->setPivot({1, 1});
        nrt->setSize({96, 96});
        nrt->setAnchoredPosition({-24, -24});
    }
    label(count, "", 44, rewarded ? kAction : kCard, rewarded ? TextAnchor::MiddleRight : TextAnchor::MiddleCenter, true);

    if (rewarded) {
        Object* track = box(engine_, card, "RewardTrack", {0.1f, 0.025f}, {0.9f, 0.05f});
        fill(track, Color::rgba8(230, 230, 238))->setRaycastTarget(false);
        Object* bar = box(engine_, track, "RewardBar", {0, 0}, {1, 1});
        auto* img = fill(bar, kAction);
        img->setType(ImageType::Filled);
        img->setFillAmount(0);
        img->setRaycastTarget(false);
        rewardBar_ = Ref<Object>(bar);
    } else {
        rewardBar_ = {};
    }
    full_ = Ref<Object>(o);
    close_ = Ref<Object>(close);
    cta_ = Ref<Object>(cta);
    countdown_ = Ref<Object>(count);
    fullAd_ = shown.ad;
}

void AdsOverlay::syncFullScreen() {
    const auto& shown = ads_.showing();
    bool same = shown && full_ && !fullAd_.owner_before(shown->ad) && !shown->ad.owner_before(fullAd_);
    if (!shown || !same) {
        if (full_) engine_.destroy(full_.get());
        full_ = close_ = cta_ = countdown_ = rewardBar_ = {};
        fullAd_.reset();
    }
    if (!shown) return;
    if (!full_) buildFullScreen();
    double left = ads_.closeButtonIn();
    close_->setActive(left <= 0);
    if (auto* t = countdown_->get<Text>()) {
        int secs = int(std::ceil(left - 1e-9));
        if (shown->format == AdFormat::Rewarded)
            t->setText(left > 0 ? "Reward in " + std::to_string(secs) : "");
        else
            t->setText(left > 0 ? std::to_string(secs) : "");
    }
    if (rewardBar_)
        if (auto* img = rewardBar_->get<Image>()) {
            double total = ads_.fullScreenSettings().rewardSeconds;
            img->setFillAmount(total > 0 ? float(1.0 - left / total) : 1.0f);
        }
}

// ---- test suite ----

void AdsOverlay::buildTestSuite() {
    Object* o = box(engine_, root_.get(), "MediationTestSuite", {0, 0}, {1, 1});
    fill(o, kDim);
    Object* card = box(engine_, o, "Card", {0.1f, 0.08f}, {0.9f, 0.92f});
    fill(card, kCard);
    label(box(engine_, card, "Title", {0.04f, 0.86f}, {0.8f, 0.97f}), "Ad units", 52, kInk, TextAnchor::MiddleLeft,
          true);
    Object* list = box(engine_, card, "Units", {0.04f, 0.04f}, {0.96f, 0.85f});
    auto* t = label(list, "", 30, kInk, TextAnchor::UpperLeft);
    t->setBestFit(true, 10, 30);
    Object* close = box(engine_, card, "Close", {1, 1}, {1, 1});
    auto* crt = close->get<RectTransform>();
    crt->setPivot({1, 1});
    crt->setSize({88, 88});
    crt->setAnchoredPosition({-16, -16});
    fill(close, kAction);
    close->add<Button>()->onClick().add([this] { ads_.closeMediationTestSuite(); });
    label(box(engine_, close, "X", {0, 0}, {1, 1}), "X", 54, kCard, TextAnchor::MiddleCenter, true);
    suite_ = Ref<Object>(o);
    suiteText_ = Ref<Object>(list);
    suiteShown_.clear();
}

void AdsOverlay::syncTestSuite() {
    if (!ads_.testSuiteShowing()) {
        if (suite_) engine_.destroy(suite_.get());
        suite_ = suiteText_ = {};
        return;
    }
    if (!suite_) buildTestSuite();
    std::string text;
    for (auto& u : ads_.units()) {
        text += std::string(adFormatName(u.format)) + "  " + (u.unitId.empty() ? "(no unit yet)" : u.unitId) + "  " +
                u.state + "   requests " + std::to_string(u.requests) + ", fills " + std::to_string(u.fills) +
                ", failures " + std::to_string(u.failures) + "\n";
    }
    if (text.empty()) text = "No ad unit has been used yet.";
    if (text != suiteShown_) {
        suiteShown_ = text;
        if (auto* t = suiteText_->get<Text>()) t->setText(text);
    }
}

}  // namespace eng
