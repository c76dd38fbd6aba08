#include "shell/game_data.h"

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"

namespace {

void readId(eng::Log& log, const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) {
        log.warning(std::string("Config: '") + key + "' is not a text; keeping \"" + out + "\"");
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

void GameData::resetConfig() {
    ADMOB_ANDROID_APP_ID = DEFAULT_ANDROID_APP_ID;
    ADMOB_ANDROID_BANNER_ID = DEFAULT_ANDROID_BANNER_ID;
    ADMOB_ANDROID_INTERSTICIAL_ID = DEFAULT_ANDROID_INTERSTICIAL_ID;
    ADMOB_ANDROID_VIDEO_ID = "";
    ADMOB_IOS_BANNER_ID = "";
    ADMOB_IOS_INTERSTICIAL_ID = "";
    ADMOB_IOS_VIDEO_ID = "";
    TIMES_TO_INTERSTITIAL = 3;
    SHOW_BANNER_ON_INIT = false;
}

void GameData::loadConfig(eng::Engine& engine) {
    resetConfig();
    if (!engine.resources().find(CONFIG_PATH, {".json"})) return;
    auto text = engine.resources().loadText(CONFIG_PATH);
    if (!text) return;
    loadConfigText(engine, *text);
}

void GameData::loadConfigText(eng::Engine& engine, const std::string& text) {
    eng::Log& log = engine.log();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log.warning(std::string("Config: ") + CONFIG_PATH + " is not a JSON object; using the defaults");
        return;
    }
    if (auto ads = j.find("ads"); ads != j.end()) {
        if (!ads->is_object()) {
            log.warning("Config: 'ads' is not an object; using the default ads settings");
        } else {
            readId(log, *ads, "ADMOB_ANDROID_APP_ID", ADMOB_ANDROID_APP_ID);
            readId(log, *ads, "ADMOB_ANDROID_BANNER_ID", ADMOB_ANDROID_BANNER_ID);
            readId(log, *ads, "ADMOB_ANDROID_INTERSTICIAL_ID", ADMOB_ANDROID_INTERSTICIAL_ID);
            readId(log, *ads, "ADMOB_ANDROID_VIDEO_ID", ADMOB_ANDROID_VIDEO_ID);
            readId(log, *ads, "ADMOB_IOS_BANNER_ID", ADMOB_IOS_BANNER_ID);
            readId(log, *ads, "ADMOB_IOS_INTERSTICIAL_ID", ADMOB_IOS_INTERSTICIAL_ID);
            readId(log, *ads, "ADMOB_IOS_VIDEO_ID", ADMOB_IOS_VIDEO_ID);
            if (auto it = ads->find("TIMES_TO_INTERSTITIAL"); it != ads->end()) {
                if (it->is_number_integer()) TIMES_TO_INTERSTITIAL = it->get<int>();
                else log.warning("Config: 'TIMES_TO_INTERSTITIAL' is not a whole number; keeping 3");
            }
            if (auto it = ads->find("SHOW_BANNER_ON_INIT"); it != ads->end()) {
                if (it->is_boolean()) SHOW_BANNER_ON_INIT = it->get<bool>();
                else log.warning("Config: 'SHOW_BANNER_ON_INIT' is not true or false; keeping false");
            }
        }
    }
    // The three Android ids must not be empty: an empty one falls back to its default.
    auto keepNonEmpty = [&](std::string& v, const char* key, const char* fallback) {
        if (!v.empty()) return;
        log.warning(std::string("Config: '") + key + "' is empty; using \"" + fallback + "\"");
        v = fallback;
    };
    keepNonEmpty(ADMOB_ANDROID_APP_ID, "ADMOB_ANDROID_APP_ID", DEFAULT_ANDROID_APP_ID);
    keepNonEmpty(ADMOB_ANDROID_BANNER_ID, "ADMOB_ANDROID_BANNER_ID", DEFAULT_ANDROID_BANNER_ID);
    keepNonEmpty(ADMOB_ANDROID_INTERSTICIAL_ID, "ADMOB_ANDROID_INTERSTICIAL_ID", DEFAULT_ANDROID_INTERSTICIAL_ID);
}
