#pragma once
// Sets up the local stand-ins of the ad, remote-configuration and download services from the
// settings resource "Ads/services" (a JSON file; the PLAYDESK_SERVICES environment variable may name
// another file to use instead), once per run: house ads with their fill rate and latency, the
// address of the remote configuration, the maker's web server and the store.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"

struct AdsSettings {
    std::string catalogue = "Ads/house_ads";
    double fillRate = 0.9;
    double latency = 0.6;
    double interstitialCloseDelay = 3;
    double rewardSeconds = 5;
    std::string nativeAdUnit = "playdesk-local-native";
    std::string remoteConfigAddress = "Ads/remote_config.json";
    int throttleLimit = 5;
    double throttleWindowSeconds = 3600;
    std::string moreAppsServer = "http://127.0.0.1:8787/";
    std::string store = "https://store.example.org/";
    double iconTimeout = 1;
    std::string builtInIcons = "Ads/more_apps";
};

class AdsServices : public eng::Subsystem {
public:
    explicit AdsServices(eng::Engine& engine);

    static constexpr const char* SETTINGS_PATH = "Ads/services";
    static AdsServices& get(eng::Engine& engine) { return engine.system<AdsServices>(); }

    const AdsSettings& settings() const { return settings_; }
    // Applies a settings document over the defaults (unknown keys and wrong types are logged) and
    // sets the services up again.
    void configure(const nlohmann::json& doc);
    // Reads a settings document; false (with a warning) when it is not one.
    static bool parse(eng::Log& log, const nlohmann::json& doc, AdsSettings& out);

private:
    void apply();
    eng::Engine& engine_;
    AdsSettings settings_;
};
