#include "engine/services/device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace eng {

namespace {
constexpr int kMaxVibrationMs = 5000;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::string languageOfLocale(std::string_view locale) {
    size_t n = 0;
    while (n < locale.size() && std::isalpha(static_cast<unsigned char>(locale[n]))) ++n;
    std::string code = lower(locale.substr(0, n));
    // Language codes have two or three letters; "c" and "posix" are the no-locale names.
    if (code.size() < 2 || code.size() > 3) return "";
    if (n < locale.size() && std::string_view("-_.@").find(locale[n]) == std::string_view::npos) return "";
    return code;
}

std::string resolveLanguage(const LanguageSources& s) {
    if (std::string c = languageOfLocale(s.configured); !c.empty()) return c;
    for (const std::string& p : s.preferred)
        if (std::string c = languageOfLocale(p); !c.empty()) return c;
    if (s.langEnv)
        if (std::string c = languageOfLocale(*s.langEnv); !c.empty()) return c;
    return "en";
}

LanguageSources Device::systemLanguageSources(std::string configured) {
    LanguageSources s;
    s.configured = std::move(configured);
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = list; l->language; ++l) s.preferred.emplace_back(l->language);
        SDL_free(list);
    }
    if (const char* lang = std::getenv("LANG")) s.langEnv = lang;
    return s;
}

Device::~Device() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

const std::string& Device::language() {
    if (!language_) {
        const std::string& configured = engine_.config().lang;
        if (!configured.empty() && languageOfLocale(configured).empty())
            engine_.log().warning("Ignoring the configured language '" + configured + "'");
        language_ = resolveLanguage(systemLanguageSources(configured));
        engine_.log().info("Device language: " + *language_);
    }
    return *language_;
}

bool Device::openHaptic() {
    if (hapticTried_) return haptic_ != nullptr;
    hapticTried_ = true;
    if (engine_.config().headless) return false;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    hapticInit_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
        else if (h) SDL_HapticClose(h);
    }
    return haptic_ != nullptr;
}

void Device::vibrate(int ms) {
    if (ms <= 0) return;
    ms = std::min(ms, kMaxVibrationMs);
    ++vibrations_;
    if (openHaptic() && SDL_HapticRumblePlay(haptic_, 0.75f, Uint32(ms)) == 0) return;
    engine_.log().info("Vibrate " + std::to_string(ms) + " ms (no vibration motor)");
}

bool Device::isOpenableUrl(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
    return scheme == "market" && rest.size() > 2;
}

bool Device::openURL(const std::string& url) {
    nlohmann::json rec = {{"kind", "url"}, {"url", url}};
    if (!isOpenableUrl(url)) {
        rec["refused"] = true;
        engine_.trace().record(engine_.time().unscaledTime, rec);
        engine_.log().warning("Refused to open a URL that is not a web or store link: " + url);
        return false;
    }
    engine_.trace().record(engine_.time().unscaledTime, rec);
    if (engine_.config().headless) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        engine_.log().warning("Cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool Device::isAppInstalled(std::string_view id) const {
    return std::find(installed_.begin(), installed_.end(), id) != installed_.end();
}

}  // namespace eng
