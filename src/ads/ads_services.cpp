#include "ads/ads_services.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/resources.h"
#include "engine/services/ads.h"
#include "engine/services/remote_config.h"

namespace {

template <class T>
void read(eng::Log& log, const nlohmann::json& o, const char* section, const char* key, T& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    bool ok;
    if constexpr (std::is_same_v<T, std::string>) ok = it->is_string();
    else if constexpr (std::is_same_v<T, int>) ok = it->is_number_integer();
    else ok = it->is_number();
    if (!ok) {
        log.warning(std::string("Ads settings: '") + section + "." + key + "' has the wrong type; keeping the default");
        return;
    }
    out = it->get<T>();
}

}  // namespace

AdsServices::AdsServices(eng::Engine& engine) : engine_(engine) {
    std::string text;
    if (const char* file = SDL_getenv("PLAYDESK_SERVICES"); file && *file) {
        if (auto bytes = eng::Resources::readFile(file)) text.assign(bytes->begin(), bytes->end());
        else engine.log().warning(std::string("Ads settings: cannot read ") + file + "; using the built-in settings");
    } else if (engine.resources().find(SETTINGS_PATH, {".json"})) {
        if (auto t = engine.resources().loadText(SETTINGS_PATH)) text = *t;
    }
    if (!text.empty()) {
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) engine.log().warning("Ads settings: not JSON; using the built-in settings");
        else parse(engine.log(), doc, settings_);
    }
    apply();
}

bool AdsServices::parse(eng::Log& log, const nlohmann::json& doc, AdsSettings& s) {
    if (!doc.is_object()) {
        log.warning("Ads settings: not a JSON object; using the built-in settings");
        return false;
    }
    auto section = [&](const char* name) {
        auto it = doc.find(name);
        if (it == doc.end()) return nlohmann::json::object();
        if (!it->is_object()) {
            log.warning(std::string("Ads settings: '") + name + "' is not an object");
            return nlohmann::json::object();
        }
        return *it;
    };
    auto house = section("houseAds");
    read(log, house, "houseAds", "catalogue", s.catalogue);
    read(log, house, "houseAds", "fillRate", s.fillRate);
    read(log, house, "houseAds", "latency", s.latency);
    read(log, house, "houseAds", "interstitialCloseDelay", s.interstitialCloseDelay);
    read(log, house, "houseAds", "rewardSeconds", s.rewardSeconds);
    read(log, doc, "", "nativeAdUnit", s.nativeAdUnit);
    auto rc = section("remoteConfig");
    read(log, rc, "remoteConfig", "address", s.remoteConfigAddress);
    read(log, rc, "remoteConfig", "throttleLimit", s.throttleLimit);
    read(log, rc, "remoteConfig", "throttleWindowSeconds", s.throttleWindowSeconds);
    auto more = section("moreApps");
    read(log, more, "moreApps", "server", s.moreAppsServer);
    read(log, more, "moreApps", "store", s.store);
    read(log, more, "moreApps", "iconTimeout", s.iconTimeout);
    read(log, more, "moreApps", "builtInIcons", s.builtInIcons);
    s.fillRate = std::clamp(s.fillRate, 0.0, 1.0);
    s.latency = std::max(0.0, s.latency);
    if (!s.moreAppsServer.empty() && s.moreAppsServer.back() != '/') s.moreAppsServer += '/';
    if (!s.store.empty() && s.store.back() != '/') s.store += '/';
    return true;
}

void AdsServices::configure(const nlohmann::json& doc) {
    AdsSettings s;
    parse(engine_.log(), doc, s);
    settings_ = s;
    apply();
}

void AdsServices::apply() {
    auto& ads = engine_.system<eng::MobileAds>();
    // A children's app: every request is child-directed, whoever builds it.
    ads.setChildDirectedDefault(true);
    std::vector<eng::AdCreative> catalogue;
    if (!settings_.catalogue.empty() && engine_.resources().find(settings_.catalogue, {".json"})) {
        if (auto text = engine_.resources().loadText(settings_.catalogue)) {
            std::vector<std::string> problems;
            catalogue = eng::HouseAdNetwork::parseCatalogue(*text, problems);
            for (auto& p : problems) engine_.log().warning("House ads: " + p);
        }
    } else {
        engine_.log().warning("House ads: no catalogue at " + settings_.catalogue + "; no ad will fill");
    }
    ads.setNetwork(std::make_unique<eng::HouseAdNetwork>(
        std::move(catalogue), eng::HouseAdSettings{settings_.fillRate, settings_.latency}, engine_.seed()));
    ads.setFullScreenSettings({settings_.interstitialCloseDelay, settings_.rewardSeconds});
    auto& rc = engine_.system<eng::RemoteConfig>();
    rc.setAddress(settings_.remoteConfigAddress);
    rc.setThrottle(settings_.throttleLimit, settings_.throttleWindowSeconds);
}
