#include "engine/services/ads.h"

#include <algorithm>
#include <cmath>

#include "engine/services/ads_overlay.h"
#include "engine/services/device.h"

namespace eng {

const char* adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Native: return "native";
    }
    return "banner";
}

const char* adPositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "top";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::TopLeft: return "top-left";
        case AdPosition::TopRight: return "top-right";
        case AdPosition::BottomLeft: return "bottom-left";
        case AdPosition::BottomRight: return "bottom-right";
        case AdPosition::Center: return "center";
    }
    return "top";
}

nlohmann::json AdRequest::toJson() const {
    static constexpr const char* kGenders[] = {"unknown", "male", "female"};
    nlohmann::json j = {{"testDevices", testDevices}, {"keywords", keywords}, {"extras", extras}};
    j["gender"] = gender ? nlohmann::json(kGenders[int(*gender)]) : nlohmann::json();
    j["childDirected"] = childDirected ? nlohmann::json(*childDirected) : nlohmann::json();
    return j;
}

AdSize AdSize::anchoredAdaptive(Engine& engine, AdOrientation orientation, int widthDp) {
    MobileAds& ads = engine.system<MobileAds>();
    float scale = ads.deviceScale();
    float w = float(engine.screenWidth()), h = float(engine.screenHeight());
    if (orientation == AdOrientation::Portrait) h = std::max(w, h);
    if (orientation == AdOrientation::Landscape) h = std::min(w, h);
    int screenHdp = int(h / scale);
    int height = int(std::lround(widthDp / 6.4));
    height = std::min({height, 90, int(screenHdp * 0.15)});
    height = std::max(height, 50);
    return {std::max(0, widthDp), height};
}

// ---- house ads ----

HouseAdNetwork::HouseAdNetwork(std::vector<AdCreative> catalogue, HouseAdSettings settings, uint32_t seed)
    : catalogue_(std::move(catalogue)), settings_(settings), gen_(seed) {}

AdCreative AdCreative::inLanguage(const std::string& code) const {
    AdCreative out = *this;
    auto it = translations.find(code);
    if (it == translations.end()) return out;
    const AdTexts& t = it->second;
    if (!t.headline.empty()) out.headline = t.headline;
    if (!t.body.empty()) out.body = t.body;
    if (!t.advertiser.empty()) out.advertiser = t.advertiser;
    if (!t.callToAction.empty()) out.callToAction = t.callToAction;
    return out;
}

std::vector<AdCreative> HouseAdNetwork::parseCatalogue(const std::string& text, std::vector<std::string>& problems) {
    std::vector<AdCreative> out;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("ads") || !j["ads"].is_array()) {
        problems.push_back("the catalogue is not an object with an \"ads\" list");
        return out;
    }
    int index = 0;
    for (auto& e : j["ads"]) {
        auto text = [&](const char* k) {
            auto it = e.find(k);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        if (!e.is_object() || text("id").empty() || text("headline").empty()) {
            problems.push_back("entry " + std::to_string(index) + " has no id or headline");
        } else {
            AdCreative c;
            c.id = text("id");
            c.headline = text("headline");
            c.body = text("body");
            c.advertiser = text("advertiser");
            c.callToAction = text("callToAction");
            c.icon = text("icon");
            c.adChoices = text("adChoices");
            c.url = text("url");
            if (auto rt = text("rewardType"); !rt.empty()) c.rewardType = rt;
            if (auto it = e.find("rewardAmount"); it != e.end() && it->is_number()) c.rewardAmount = it->get<double>();
            if (auto it = e.find("translations"); it != e.end()) {
                if (!it->is_object()) {
                    problems.push_back("entry " + std::to_string(index) + ": \"translations\" is not an object");
                } else {
                    for (auto& [code, t] : it->items()) {
                        if (!t.is_object()) {
                            problems.push_back("entry " + std::to_string(index) + ": translation \"" + code +
                                               "\" is not an object");
                            continue;
                        }
                        // A lambda may not name a structured binding in every compiler (clang 14).
                        const auto& tr = t;
                        auto field = [&](const char* k) {
                            auto f = tr.find(k);
                            return f != tr.end() && f->is_string() ? f->get<std::string>() : std::string();
                        };
                        c.translations[code] = {field("headline"), field("body"), field("advertiser"), field("callToAction")};
                    }
                }
            }
            out.push_back(std::move(c));
        }
        ++index;
    }
    return out;
}

void HouseAdNetwork::requestAd(uint64_t ticket, AdFormat, const std::string&, const AdRequest&, double now) {
    AdLoadResult r;
    r.ticket = ticket;
    double draw = std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
    if (catalogue_.empty()) {
        r.error = "No fill: the house-ads catalogue is empty";
    } else if (draw >= settings_.fillRate) {
        r.error = "No fill";
    } else {
        r.filled = true;
        r.creative = catalogue_[next_++ % catalogue_.size()];
    }
    pending_.push_back({now + std::max(0.0, settings_.latency), std::move(r)});
}

std::vector<AdLoadResult> HouseAdNetwork::poll(double now) {
    std::vector<AdLoadResult> due;
    for (auto& p : pending_)
        if (p.due <= now + 1e-9) due.push_back(p.result);
    std::erase_if(pending_, [&](auto& p) { return p.due <= now + 1e-9; });
    return due;
}

void HouseAdNetwork::cancel(uint64_t ticket) {
    std::erase_if(pending_, [&](auto& p) { return p.result.ticket == ticket; });
}

// ---- scripted double ----

void ScriptedAdNetwork::requestAd(uint64_t ticket, AdFormat format, const std::string& unitId,
                                  const AdRequest& request, double now) {
    requests.push_back({ticket, format, unitId, request, now, false});
    if (!script.empty()) {
        bool fill = script.front();
        script.pop_front();
        answer(format, fill, "No fill");
    }
}

bool ScriptedAdNetwork::answer(AdFormat format, bool fill, std::string message) {
    for (auto& r : requests) {
        if (r.answered || r.format != format) continue;
        r.answered = true;
        AdLoadResult res;
        res.ticket = r.ticket;
        res.filled = fill;
        if (fill) res.creative = creative;
        else res.error = std::move(message);
        ready_.push_back(std::move(res));
        return true;
    }
    return false;
}

bool ScriptedAdNetwork::fillNext(AdFormat format) { return answer(format, true, {}); }
bool ScriptedAdNetwork::failNext(AdFormat format, std::string message) { return answer(format, false, std::move(message)); }

int ScriptedAdNetwork::waiting(AdFormat format) const {
    return int(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.format == format && !r.answered; }));
}
int ScriptedAdNetwork::count(AdFormat format) const {
    return int(std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.format == format; }));
}

std::vector<AdLoadResult> ScriptedAdNetwork::poll(double) { return std::exchange(ready_, {}); }

void ScriptedAdNetwork::cancel(uint64_t ticket) {
    for (auto& r : requests)
        if (r.ticket == ticket) r.answered = true;
    std::erase_if(ready_, [&](auto& r) { return r.ticket == ticket; });
}

// ---- ads ----

AdBase::AdBase(Engine& engine, AdFormat format, std::string unitId)
    : engine_(engine), format_(format), unitId_(std::move(unitId)) {}

AdBase::~AdBase() {
    if (ticket_ && !destroyed_)
        if (auto* ads = engine_.findSystem<MobileAds>()) ads->cancelLoad(*this);
}

MobileAds& AdBase::ads() const { return engine_.system<MobileAds>(); }

void AdBase::traceOp(const std::string& op, nlohmann::json extra) const {
    nlohmann::json r = {{"kind", "ad"}, {"format", adFormatName(format_)}, {"unit", unitId_}, {"op", op}};
    if (extra.is_object()) r.update(extra);
    engine_.trace().record(engine_.time().unscaledTime, std::move(r));
}

void AdBase::post(std::function<void()> raise, const std::string& name, nlohmann::json extra) {
    std::weak_ptr<AdBase> weak = weak_from_this();
    ads().post([weak, raise = std::move(raise), name, extra = std::move(extra)]() mutable {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        nlohmann::json e = {{"event", name}};
        if (extra.is_object()) e.update(extra);
        self->traceOp("event", std::move(e));
        raise();
    });
}

void AdBase::startLoad(const AdRequest& request, const std::string& unitId) {
    if (destroyed_) {
        traceOp("load", {{"refused", "destroyed"}});
        return;
    }
    unitId_ = unitId;
    if (ticket_) ads().cancelLoad(*this);
    loaded_ = false;
    ticket_ = ads().startLoad(*this, request);
}

void AdBase::onLoadResult(const AdLoadResult& r) {
    ticket_ = 0;
    if (r.filled) {
        loaded_ = true;
        creative_ = r.creative.inLanguage(ads().language());
        ads().unitState(*this, "loaded");
    } else {
        loaded_ = false;
        ads().unitState(*this, "failed: " + r.error);
    }
}

void AdBase::destroy() {
    if (destroyed_) return;
    if (ticket_) ads().cancelLoad(*this);
    destroyed_ = true;
    loaded_ = false;
    traceOp("destroy");
    if (!dynamic_cast<NativeAd*>(this)) ads().unitState(*this, "destroyed");
}

std::shared_ptr<InterstitialAd> InterstitialAd::create(Engine& engine, std::string unitId) {
    auto ad = std::make_shared<InterstitialAd>(engine, std::move(unitId));
    engine.system<MobileAds>().enlist(*ad);
    ad->traceOp("create");
    return ad;
}

void InterstitialAd::loadAd(const AdRequest& request) { startLoad(request, unitId_); }

void InterstitialAd::onLoadResult(const AdLoadResult& r) {
    AdBase::onLoadResult(r);
    if (r.filled) post([this] { onAdLoaded(); }, "loaded", {{"creative", r.creative.id}});
    else post([this, m = r.error] { onAdFailedToLoad(m); }, "failedToLoad", {{"message", r.error}});
}

void InterstitialAd::show() {
    traceOp("show", {{"loaded", isLoaded()}});
    if (!isLoaded()) return;
    if (ads().showing()) {
        traceOp("show", {{"refused", "another ad is on the screen"}});
        return;
    }
    ads().present(*this);
    post([this] { onAdOpening(); }, "opening");
}

void InterstitialAd::destroy() {
    if (destroyed_) return;
    ads().endPresentation(this);
    AdBase::destroy();
}

std::shared_ptr<BannerView> BannerView::create(Engine& engine, std::string unitId, AdSize size, AdPosition position) {
    auto ad = std::make_shared<BannerView>(engine, std::move(unitId), size, position);
    engine.system<MobileAds>().enlist(*ad);
    ad->traceOp("create", {{"width", size.width}, {"height", size.height}, {"position", adPositionName(position)}});
    return ad;
}

void BannerView::loadAd(const AdRequest& request) { startLoad(request, unitId_); }

void BannerView::onLoadResult(const AdLoadResult& r) {
    AdBase::onLoadResult(r);
    if (r.filled) post([this] { onAdLoaded(); }, "loaded", {{"creative", r.creative.id}});
    else post([this, m = r.error] { onAdFailedToLoad(m); }, "failedToLoad", {{"message", r.error}});
}

void BannerView::show() {
    traceOp("show");
    if (!destroyed_) visible_ = true;
}

void BannerView::hide() {
    traceOp("hide");
    visible_ = false;
}

void BannerView::destroy() {
    visible_ = false;
    AdBase::destroy();
}

Rect BannerView::screenRect() const {
    float s = ads().deviceScale();
    float w = float(size_.width) * s, h = float(size_.height) * s;
    float sw = float(engine_.screenWidth()), sh = float(engine_.screenHeight());
    float cx = (sw - w) * 0.5f, cy = (sh - h) * 0.5f;
    switch (position_) {
        case AdPosition::Top: return {cx, sh - h, w, h};
        case AdPosition::Bottom: return {cx, 0, w, h};
        case AdPosition::TopLeft: return {0, sh - h, w, h};
        case AdPosition::TopRight: return {sw - w, sh - h, w, h};
        case AdPosition::BottomLeft: return {0, 0, w, h};
        case AdPosition::BottomRight: return {sw - w, 0, w, h};
        case AdPosition::Center: return {cx, cy, w, h};
    }
    return {cx, sh - h, w, h};
}

void RewardBasedVideoAd::loadAd(const AdRequest& request, const std::string& unitId) { startLoad(request, unitId); }

void RewardBasedVideoAd::onLoadResult(const AdLoadResult& r) {
    AdBase::onLoadResult(r);
    if (r.filled) post([this] { onAdLoaded(); }, "loaded", {{"creative", r.creative.id}});
    else post([this, m = r.error] { onAdFailedToLoad(m); }, "failedToLoad", {{"message", r.error}});
}

void RewardBasedVideoAd::show() {
    traceOp("show", {{"loaded", isLoaded()}});
    if (!isLoaded()) return;
    if (ads().showing()) {
        traceOp("show", {{"refused", "another ad is on the screen"}});
        return;
    }
    ads().present(*this);
    post([this] { onAdOpening(); }, "opening");
    post([this] { onAdStarted(); }, "started");
}

void RewardBasedVideoAd::destroy() {
    // The singleton stays usable: drop what is loaded or shown.
    ads().endPresentation(this);
    if (ticket_) ads().cancelLoad(*this);
    loaded_ = false;
    traceOp("destroy");
}

NativeAd::NativeAd(Engine& engine, std::string unitId, AdCreative creative)
    : AdBase(engine, AdFormat::Native, std::move(unitId)) {
    creative_ = std::move(creative);
    loaded_ = true;
    if (!creative_.icon.empty()) icon_ = Texture::load(engine, creative_.icon);
    if (!creative_.adChoices.empty()) adChoices_ = Texture::load(engine, creative_.adChoices);
    if (!icon_) icon_ = Texture::create(8, 8, Color::rgba8(255, 159, 67));
    if (!adChoices_) adChoices_ = Texture::create(8, 8, Color::rgba8(80, 160, 255));
}

bool NativeAd::reg(const char* what, Object* o) {
    traceOp("register", {{"view", what}, {"object", o ? o->name : ""}});
    if (!o || destroyed_) return false;
    registered_.push_back(Ref<Object>(o));
    AdsOverlay::makeClickable(*o, std::static_pointer_cast<AdBase>(shared_from_this()));
    return true;
}

std::vector<Object*> NativeAd::registeredObjects() const {
    std::vector<Object*> out;
    for (auto& r : registered_)
        if (r) out.push_back(r.get());
    return out;
}

void NativeAd::destroy() {
    if (destroyed_) return;
    AdBase::destroy();
    registered_.clear();
}

std::shared_ptr<AdLoader> AdLoader::create(Engine& engine, std::string unitId) {
    auto ad = std::make_shared<AdLoader>(engine, std::move(unitId));
    engine.system<MobileAds>().enlist(*ad);
    ad->traceOp("create");
    return ad;
}

void AdLoader::loadAd(const AdRequest& request) {
    traceOp("loader", {{"unifiedNative", unified_}});
    startLoad(request, unitId_);
}

void AdLoader::onLoadResult(const AdLoadResult& r) {
    AdBase::onLoadResult(r);
    loaded_ = false;  // the loader hands its ads over
    if (r.filled) {
        auto ad = std::make_shared<NativeAd>(engine_, unitId_, r.creative.inLanguage(ads().language()));
        ads().enlist(*ad);
        post([this, ad] { onUnifiedNativeAdLoaded(ad); }, "nativeLoaded", {{"creative", r.creative.id}});
    } else {
        post([this, m = r.error] { onAdFailedToLoad(m); }, "failedToLoad", {{"message", r.error}});
    }
}

// ---- the SDK ----

MobileAds::MobileAds(Engine& engine)
    : engine_(engine), network_(std::make_unique<HouseAdNetwork>(std::vector<AdCreative>{}, HouseAdSettings{}, engine.seed())) {}

MobileAds::~MobileAds() {
    // Ads that outlive the SDK must not reach back into it.
    for (auto& w : ads_)
        if (auto ad = w.lock()) ad->ticket_ = 0;
    loading_.clear();
    events_.clear();
}

AdsOverlay& MobileAds::overlay() {
    if (!overlay_) overlay_ = std::make_unique<AdsOverlay>(engine_, *this);
    return *overlay_;
}

void MobileAds::trace(nlohmann::json record) const {
    record["kind"] = "ad";
    engine_.trace().record(engine_.time().unscaledTime, std::move(record));
}

void MobileAds::initialize(std::function<void()> done) {
    trace({{"op", "initialize"}, {"network", network_->describe()}});
    post([this, done = std::move(done)] {
        initialized_ = true;
        trace({{"op", "event"}, {"event", "initialized"}});
        if (done) done();
    });
}

void MobileAds::setNetwork(std::unique_ptr<AdNetwork> network) {
    if (!network) return;
    for (auto& [ticket, weak] : loading_) network_->cancel(ticket);
    network_ = std::move(network);
    // Loads in flight on the old network fail now rather than hang.
    auto loading = std::move(loading_);
    loading_.clear();
    for (auto& [ticket, weak] : loading)
        if (auto ad = weak.lock()) ad->onLoadResult({ticket, false, "the ad network changed", {}});
    trace({{"op", "network"}, {"network", network_->describe()}});
}

float MobileAds::deviceScale() const {
    if (scale_ && *scale_ > 0) return *scale_;
    float dpi = engine_.screenDpi();
    return dpi > 0 ? dpi / 160.0f : 1.0f;
}

RewardBasedVideoAd& MobileAds::rewardBasedVideo() {
    if (!rewarded_) {
        rewarded_ = std::make_shared<RewardBasedVideoAd>(engine_);
        enlist(*rewarded_);
        rewarded_->traceOp("create");
    }
    return *rewarded_;
}

void MobileAds::enlist(AdBase& ad) {
    std::erase_if(ads_, [](auto& w) { return w.expired(); });
    ads_.push_back(ad.weak_from_this());
}

uint64_t MobileAds::startLoad(AdBase& ad, const AdRequest& requestIn) {
    AdRequest request = requestIn;
    if (!request.childDirected && childDefault_) request.childDirected = childDefault_;
    uint64_t ticket = ++nextTicket_;
    loading_[ticket] = ad.weak_from_this();
    ad.traceOp("load", {{"request", request.toJson()}, {"ticket", ticket}});
    unitState(ad, "loading");
    for (auto& u : units_)
        if (u.format == ad.format() && u.unitId == ad.unitId()) ++u.requests;
    network_->requestAd(ticket, ad.format(), ad.unitId(), request, engine_.time().unscaledTime);
    return ticket;
}

void MobileAds::cancelLoad(AdBase& ad) {
    if (!ad.ticket_) return;
    network_->cancel(ad.ticket_);
    loading_.erase(ad.ticket_);
    ad.ticket_ = 0;
}

void MobileAds::unitState(const AdBase& ad, std::string state) {
    if (ad.unitId().empty() && ad.format() == AdFormat::Rewarded && state == "destroyed") return;
    for (auto& u : units_)
        if (u.format == ad.format() && u.unitId == ad.unitId()) {
            if (state == "loaded") ++u.fills;
            if (state.rfind("failed", 0) == 0) ++u.failures;
            u.state = std::move(state);
            return;
        }
    AdUnitState u{ad.format(), ad.unitId(), state, 0, 0, 0};
    if (state == "loaded") ++u.fills;
    if (state.rfind("failed", 0) == 0) ++u.failures;
    units_.push_back(std::move(u));
}

std::vector<AdUnitState> MobileAds::units() const { return units_; }

std::vector<std::shared_ptr<BannerView>> MobileAds::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : ads_)
        if (auto ad = w.lock())
            if (ad->format() == AdFormat::Banner && !ad->destroyed())
                out.push_back(std::static_pointer_cast<BannerView>(ad));
    return out;
}

void MobileAds::present(AdBase& ad) {
    showing_ = Showing{ad.weak_from_this(), ad.format(), ad.creative(), engine_.time().unscaledTime, false};
    ad.loaded_ = false;  // an ad is shown once
    unitState(ad, "shown");
}

void MobileAds::endPresentation(AdBase* ad) {
    if (!showing_) return;
    auto shown = showing_->ad.lock();
    if (shown.get() == ad) showing_.reset();
}

double MobileAds::closeButtonIn() const {
    if (!showing_) return 0;
    double elapsed = engine_.time().unscaledTime - showing_->shownAt;
    double need = showing_->format == AdFormat::Rewarded ? fullScreen_.rewardSeconds : fullScreen_.closeDelay;
    return std::max(0.0, need - elapsed);
}

bool MobileAds::closeFullScreen() {
    if (!showing_ || closeButtonIn() > 1e-9) return false;
    auto ad = showing_->ad.lock();
    showing_.reset();
    trace({{"op", "close"}, {"format", ad ? adFormatName(ad->format()) : "none"}});
    if (!ad) return true;
    if (auto* i = dynamic_cast<InterstitialAd*>(ad.get())) i->post([i] { i->onAdClosed(); }, "closed");
    if (auto* r = dynamic_cast<RewardBasedVideoAd*>(ad.get())) r->post([r] { r->onAdClosed(); }, "closed");
    return true;
}

void MobileAds::clickAd(AdBase& ad) {
    std::string url = ad.creative().url;
    ad.traceOp("click", {{"url", url}});
    std::weak_ptr<AdBase> weak = ad.weak_from_this();
    auto leave = [this, weak, url] {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        if (!url.empty()) engine_.system<Device>().openURL(url);
        AdBase* a = self.get();
        if (auto* i = dynamic_cast<InterstitialAd*>(a)) i->post([i] { i->onAdLeavingApplication(); }, "leavingApplication");
        if (auto* r = dynamic_cast<RewardBasedVideoAd*>(a)) r->post([r] { r->onAdLeavingApplication(); }, "leavingApplication");
        if (auto* b = dynamic_cast<BannerView*>(a)) b->post([b] { b->onAdLeavingApplication(); }, "leavingApplication");
        if (auto* n = dynamic_cast<NativeAd*>(a)) n->post([n] { n->onAdLeavingApplication(); }, "leavingApplication");
    };
    if (auto* n = dynamic_cast<NativeAd*>(&ad)) n->post([n] { n->onAdClicked(); }, "clicked");
    if (gate_) gate_(leave);
    else leave();
}

void MobileAds::showMediationTestSuite() {
    trace({{"op", "testSuite"}, {"units", units_.size()}});
    testSuite_ = true;
}

void MobileAds::closeMediationTestSuite() {
    if (!testSuite_) return;
    testSuite_ = false;
    trace({{"op", "testSuiteClosed"}});
    post([this] {
        trace({{"op", "event"}, {"event", "testSuiteDismissed"}});
        onTestSuiteDismissed();
    });
}

void MobileAds::deliver() {
    auto now = std::move(events_);
    events_.clear();
    for (auto& e : now) engine_.guarded(nullptr, "ad event", [&] { e(); });
}

void MobileAds::phase(Phase p) {
    if (p == Phase::FrameStart) {
        double now = engine_.time().unscaledTime;
        if (showing_ && showing_->format == AdFormat::Rewarded && !showing_->rewarded &&
            now - showing_->shownAt + 1e-9 >= fullScreen_.rewardSeconds) {
            showing_->rewarded = true;
            if (auto ad = showing_->ad.lock()) {
                auto* r = static_cast<RewardBasedVideoAd*>(ad.get());
                Reward reward{showing_->creative.rewardType, showing_->creative.rewardAmount};
                r->post([r, reward] { r->onAdRewarded(reward); }, "rewarded",
                        {{"type", reward.type}, {"amount", reward.amount}});
            }
        }
        for (auto& res : network_->poll(now)) {
            auto it = loading_.find(res.ticket);
            if (it == loading_.end()) continue;
            auto ad = it->second.lock();
            loading_.erase(it);
            if (ad && !ad->destroyed() && ad->ticket_ == res.ticket) ad->onLoadResult(res);
        }
        deliver();
    } else if (p == Phase::Tweens) {
        overlay().sync();
    }
}

}  // namespace eng
