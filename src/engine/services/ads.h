#pragma once
// A mobile-ads SDK: banners, interstitials, a rewarded video, native ads, ad requests and a
// mediation test suite. Which ads fill comes from an ad network: locally a catalogue of house ads
// with a fill rate and a latency, in tests a scripted double. Every event reaches its listeners on
// the main thread, from the frame loop (at the start of a frame). Every call is traced
// ({"kind": "ad"}). Shown ads are drawn by the ads overlay (ads_overlay.h).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/render/texture.h"

namespace eng {

class MobileAds;
class AdsOverlay;

enum class AdGender { Unknown, Male, Female };

// The test-device id that stands for an emulator.
inline constexpr const char* kAdTestDeviceSimulator = "SIMULATOR";

struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    std::optional<AdGender> gender;
    std::optional<bool> childDirected;  // unset: the request carries no tag
    std::map<std::string, std::string> extras;

    nlohmann::json toJson() const;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& addTestDevice(std::string id) {
        r_.testDevices.push_back(std::move(id));
        return *this;
    }
    Builder& addKeyword(std::string k) {
        r_.keywords.push_back(std::move(k));
        return *this;
    }
    Builder& setGender(AdGender g) {
        r_.gender = g;
        return *this;
    }
    Builder& tagForChildDirectedTreatment(bool tag) {
        r_.childDirected = tag;
        return *this;
    }
    Builder& addExtra(std::string k, std::string v) {
        r_.extras[std::move(k)] = std::move(v);
        return *this;
    }
    AdRequest build() const { return r_; }

private:
    AdRequest r_;
};

enum class AdFormat { Banner, Interstitial, Rewarded, Native };
const char* adFormatName(AdFormat f);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition p);

enum class AdOrientation { Current, Portrait, Landscape };

// A banner size in density-independent pixels.
struct AdSize {
    int width = 320, height = 50;
    bool operator==(const AdSize&) const = default;
    // An anchored adaptive banner of this width: 50 dp high for a phone-wide banner, taller for
    // wider ones (width / 6.4), never more than 90 dp nor 15 % of the screen's height.
    static AdSize anchoredAdaptive(Engine& engine, AdOrientation orientation, int widthDp);
};

// The texts of an ad in one language; empty fields keep the ad's own.
struct AdTexts {
    std::string headline, body, advertiser, callToAction;
};

// What an ad shows: for house ads, one entry of the catalogue.
struct AdCreative {
    std::string id;
    std::string headline, body, advertiser, callToAction;
    std::string icon;       // picture resource path
    std::string adChoices;  // picture resource path of the ad-choices logo
    std::string url;        // opened by the call to action
    std::string rewardType = "coins";
    double rewardAmount = 10;
    // Texts in other languages, by language code ("es", "pt").
    std::map<std::string, AdTexts> translations;

    // This creative with its texts in the language `code` where it has them.
    AdCreative inLanguage(const std::string& code) const;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// ---- ad networks ----

struct AdLoadResult {
    uint64_t ticket = 0;
    bool filled = false;
    std::string error;  // why not, when not filled
    AdCreative creative;
};

// Decides which requests fill, and when the answer arrives.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void requestAd(uint64_t ticket, AdFormat format, const std::string& unitId, const AdRequest& request,
                           double now) = 0;
    // Answers now due.
    virtual std::vector<AdLoadResult> poll(double now) = 0;
    virtual void cancel(uint64_t /*ticket*/) {}
    virtual std::string describe() const = 0;
};

struct HouseAdSettings {
    double fillRate = 1;  // 0..1: share of requests that fill
    double latency = 0.5;  // seconds until the answer
};

// House ads from a local catalogue.
class HouseAdNetwork : public AdNetwork {
public:
    HouseAdNetwork(std::vector<AdCreative> catalogue, HouseAdSettings settings, uint32_t seed = 1);
    // A catalogue document: {"ads": [{"id", "headline", "body", "advertiser", "callToAction", "icon",
    // "adChoices", "url", "rewardType", "rewardAmount", "translations": {"es": {"headline", "body",
    // "advertiser", "callToAction"}, ...}}]}. Entries without an id or headline are
    // skipped, each with a line in `problems`.
    static std::vector<AdCreative> parseCatalogue(const std::string& text, std::vector<std::string>& problems);

    void requestAd(uint64_t ticket, AdFormat format, const std::string& unitId, const AdRequest& request,
                   double now) override;
    std::vector<AdLoadResult> poll(double now) override;
    void cancel(uint64_t ticket) override;
    std::string describe() const override { return "house ads"; }
    const HouseAdSettings& settings() const { return settings_; }
    void setSettings(HouseAdSettings s) { settings_ = s; }
    const std::vector<AdCreative>& catalogue() const { return catalogue_; }

private:
    struct Pending {
        double due;
        AdLoadResult result;
    };
    std::vector<AdCreative> catalogue_;
    HouseAdSettings settings_;
    std::mt19937 gen_;
    size_t next_ = 0;  // creatives rotate
    std::vector<Pending> pending_;
};

// Test double: requests wait until the test answers them, unless a scripted outcome is queued.
class ScriptedAdNetwork : public AdNetwork {
public:
    struct Request {
        uint64_t ticket;
        AdFormat format;
        std::string unitId;
        AdRequest request;
        double time;
        bool answered = false;
    };
    std::vector<Request> requests;
    // Outcomes for the next requests, in order (true fills); when empty, requests wait.
    std::deque<bool> script;
    AdCreative creative{"test", "Test headline", "Test body", "Test advertiser", "Open", "", "", "https://example.org/test"};

    // Answers the oldest waiting request of a format; false when there is none.
    bool fillNext(AdFormat format);
    bool failNext(AdFormat format, std::string message = "No fill");
    int waiting(AdFormat format) const;
    int count(AdFormat format) const;

    void requestAd(uint64_t ticket, AdFormat format, const std::string& unitId, const AdRequest& request,
                   double now) override;
    std::vector<AdLoadResult> poll(double now) override;
    void cancel(uint64_t ticket) override;
    std::string describe() const override { return "scripted"; }

private:
    bool answer(AdFormat format, bool fill, std::string message);
    std::vector<AdLoadResult> ready_;
};

// ---- ads ----

// What every ad object shares: its unit, its load and its life.
class AdBase : public std::enable_shared_from_this<AdBase> {
public:
    AdBase(Engine& engine, AdFormat format, std::string unitId);
    virtual ~AdBase();
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;

    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    bool isLoaded() const { return loaded_ && !destroyed_; }
    bool isLoading() const { return ticket_ != 0; }
    bool destroyed() const { return destroyed_; }
    const AdCreative& creative() const { return creative_; }
    // Frees the ad; a destroyed ad is never loaded or shown again and raises no more events.
    virtual void destroy();

protected:
    friend class MobileAds;
    friend class AdsOverlay;
    void startLoad(const AdRequest& request, const std::string& unitId);
    virtual void onLoadResult(const AdLoadResult& r);
    void traceOp(const std::string& op, nlohmann::json extra = {}) const;
    // Queues an event for the next frame start; dropped if the ad is destroyed by then.
    void post(std::function<void()> raise, const std::string& name, nlohmann::json extra = {});
    MobileAds& ads() const;

    Engine& engine_;
    AdFormat format_;
    std::string unitId_;
    uint64_t ticket_ = 0;
    bool loaded_ = false;
    bool destroyed_ = false;
    AdCreative creative_;
};

class InterstitialAd : public AdBase {
public:
    static std::shared_ptr<InterstitialAd> create(Engine& engine, std::string unitId);
    InterstitialAd(Engine& engine, std::string unitId) : AdBase(engine, AdFormat::Interstitial, std::move(unitId)) {}

    Event<> onAdLoaded;
    Event<std::string> onAdFailedToLoad;  // the SDK's message
    Event<> onAdOpening;
    Event<> onAdClosed;
    Event<> onAdLeavingApplication;

    void loadAd(const AdRequest& request);
    // Shows it full screen if loaded; an ad is shown once.
    void show();
    void destroy() override;

protected:
    void onLoadResult(const AdLoadResult& r) override;
};

class BannerView : public AdBase {
public:
    static std::shared_ptr<BannerView> create(Engine& engine, std::string unitId, AdSize size, AdPosition position);
    BannerView(Engine& engine, std::string unitId, AdSize size, AdPosition position)
        : AdBase(engine, AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}

    Event<> onAdLoaded;
    Event<std::string> onAdFailedToLoad;
    Event<> onAdLeavingApplication;

    void loadAd(const AdRequest& request);
    void show();
    void hide();
    void destroy() override;
    bool visible() const { return visible_; }
    // Drawn now: loaded, shown and not destroyed.
    bool onScreen() const { return visible_ && isLoaded(); }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    // Its rectangle in screen pixels (origin bottom left).
    Rect screenRect() const;

protected:
    void onLoadResult(const AdLoadResult& r) override;

private:
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;  // a banner shows when it loads unless hidden
};

// The one rewarded-video object of the SDK (MobileAds::rewardBasedVideo()).
class RewardBasedVideoAd : public AdBase {
public:
    explicit RewardBasedVideoAd(Engine& engine) : AdBase(engine, AdFormat::Rewarded, {}) {}

    Event<> onAdLoaded;
    Event<std::string> onAdFailedToLoad;
    Event<> onAdOpening;
    Event<> onAdStarted;
    Event<Reward> onAdRewarded;
    Event<> onAdClosed;
    Event<> onAdLeavingApplication;

    void loadAd(const AdRequest& request, const std::string& unitId);
    void show();
    // The singleton is never destroyed; this only drops the loaded video.
    void destroy() override;

protected:
    void onLoadResult(const AdLoadResult& r) override;
};

// A loaded native ad: pictures and texts for the app to lay out, and the scene objects that show
// them, whose taps the SDK handles.
class NativeAd : public AdBase {
public:
    NativeAd(Engine& engine, std::string unitId, AdCreative creative);

    TexturePtr getIconTexture() const { return icon_; }
    TexturePtr getAdChoicesLogoTexture() const { return adChoices_; }
    std::string getHeadlineText() const { return creative_.headline; }
    std::string getCallToActionText() const { return creative_.callToAction; }
    std::string getAdvertiserText() const { return creative_.advertiser; }
    std::string getBodyText() const { return creative_.body; }

    // Each returns false for an empty object.
    bool registerIconImageGameObject(Object* o) { return reg("icon", o); }
    bool registerAdChoicesLogoGameObject(Object* o) { return reg("adChoices", o); }
    bool registerHeadlineTextGameObject(Object* o) { return reg("headline", o); }
    bool registerCallToActionGameObject(Object* o) { return reg("callToAction", o); }
    bool registerAdvertiserTextGameObject(Object* o) { return reg("advertiser", o); }
    bool registerBodyTextGameObject(Object* o) { return reg("body", o); }
    // Registered objects that are still alive, in registration order.
    std::vector<Object*> registeredObjects() const;

    Event<> onAdClicked;
    Event<> onAdLeavingApplication;

    void destroy() override;

private:
    bool reg(const char* what, Object* o);
    TexturePtr icon_, adChoices_;
    std::vector<Ref<Object>> registered_;
};

// Loads native ads for a unit.
class AdLoader : public AdBase {
public:
    static std::shared_ptr<AdLoader> create(Engine& engine, std::string unitId);
    AdLoader(Engine& engine, std::string unitId) : AdBase(engine, AdFormat::Native, std::move(unitId)) {}

    AdLoader& forUnifiedNativeAd() {
        unified_ = true;
        return *this;
    }
    Event<std::shared_ptr<NativeAd>> onUnifiedNativeAdLoaded;
    Event<std::string> onAdFailedToLoad;

    void loadAd(const AdRequest& request);

protected:
    void onLoadResult(const AdLoadResult& r) override;

private:
    bool unified_ = false;
};

// ---- the SDK ----

struct AdUnitState {
    AdFormat format;
    std::string unitId;
    std::string state;  // "not loaded", "loading", "loaded", "failed: ...", "shown", "destroyed"
    int requests = 0;
    int fills = 0;
    int failures = 0;
};

struct FullScreenSettings {
    double closeDelay = 3;    // seconds before an interstitial's close button appears
    double rewardSeconds = 5;  // length of the rewarded countdown
};

class MobileAds : public Subsystem {
public:
    explicit MobileAds(Engine& engine);
    ~MobileAds() override;

    void initialize(std::function<void()> done = {});
    bool initialized() const { return initialized_; }

    void setNetwork(std::unique_ptr<AdNetwork> network);
    AdNetwork& network() { return *network_; }
    // Tags every request that carries no child-directed tag of its own.
    void setChildDirectedDefault(std::optional<bool> tag) { childDefault_ = tag; }
    std::optional<bool> childDirectedDefault() const { return childDefault_; }

    // The app's language code ("en", "es", "pt"): ads that load from now on carry its texts.
    void setLanguage(std::string code) { language_ = std::move(code); }
    const std::string& language() const { return language_; }
    // The badge that marks every ad the SDK draws, in the app's language.
    void setAdLabel(std::string text) { adLabel_ = std::move(text); }
    const std::string& adLabel() const { return adLabel_; }

    void setFullScreenSettings(FullScreenSettings s) { fullScreen_ = s; }
    const FullScreenSettings& fullScreenSettings() const { return fullScreen_; }
    // Pixels per density-independent pixel: the screen's dots per inch / 160, unless set.
    float deviceScale() const;
    void setDeviceScale(std::optional<float> s) { scale_ = s; }

    // Everything that leaves the app goes through this gate first: it is given the step that leaves
    // and runs it or not (a grown-up check). Without a gate the step runs at once.
    using LeaveGate = std::function<void(std::function<void()> leave)>;
    void setLeaveGate(LeaveGate gate) { gate_ = std::move(gate); }

    RewardBasedVideoAd& rewardBasedVideo();

    // A panel listing every ad unit seen and its state; closing it raises onTestSuiteDismissed.
    void showMediationTestSuite();
    bool testSuiteShowing() const { return testSuite_; }
    void closeMediationTestSuite();
    Event<> onTestSuiteDismissed;
    std::vector<AdUnitState> units() const;

    // The full-screen ad now shown, if any, and what the user can do with it.
    struct Showing {
        std::weak_ptr<AdBase> ad;
        AdFormat format = AdFormat::Interstitial;
        AdCreative creative;
        double shownAt = 0;
        bool rewarded = false;
    };
    const std::optional<Showing>& showing() const { return showing_; }
    // Seconds until the close button appears (0: it is there).
    double closeButtonIn() const;
    // The close button: false (and nothing happens) while it is not there.
    bool closeFullScreen();
    // The call to action of an ad: through the gate, open the advertiser's page.
    void clickAd(AdBase& ad);

    // Live banners, for drawing.
    std::vector<std::shared_ptr<BannerView>> banners() const;

    void phase(Phase p) override;
    double secondsUntilDue() const override {
        return showing_ || !loading_.empty() || !events_.empty() ? 0 : std::numeric_limits<double>::infinity();
    }

private:
    friend class AdBase;
    friend class InterstitialAd;
    friend class BannerView;
    friend class RewardBasedVideoAd;
    friend class NativeAd;
    friend class AdLoader;

    uint64_t startLoad(AdBase& ad, const AdRequest& request);
    void cancelLoad(AdBase& ad);
    void enlist(AdBase& ad);
    void unitState(const AdBase& ad, std::string state);
    void post(std::function<void()> fn) { events_.push_back(std::move(fn)); }
    void present(AdBase& ad);
    void endPresentation(AdBase* ad);
    void trace(nlohmann::json record) const;
    void deliver();
    AdsOverlay& overlay();

    Engine& engine_;
    std::unique_ptr<AdNetwork> network_;
    std::optional<bool> childDefault_;
    std::string language_ = "en";
    std::string adLabel_ = "Ad";
    FullScreenSettings fullScreen_;
    std::optional<float> scale_;
    LeaveGate gate_;
    bool initialized_ = false;
    bool testSuite_ = false;
    uint64_t nextTicket_ = 0;
    std::map<uint64_t, std::weak_ptr<AdBase>> loading_;
    std::vector<std::weak_ptr<AdBase>> ads_;
    std::vector<AdUnitState> units_;
    std::vector<std::function<void()>> events_;
    std::shared_ptr<RewardBasedVideoAd> rewarded_;
    std::optional<Showing> showing_;
    std::unique_ptr<AdsOverlay> overlay_;
};

}  // namespace eng
