#pragma once
// The device the app runs on: its language, vibration, opening a URL, installed apps.
#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

// The language part of a locale name in lower case ("pt_BR.UTF-8" -> "pt", "es-419" -> "es"), or
// "" for none ("", "C", "POSIX").
std::string languageOfLocale(std::string_view locale);

// The device's language as a two- or three-letter code: the configured one when given, else the
// system's first preferred locale, else the LANG variable, else "en".
struct LanguageSources {
    std::string configured;              // EngineConfig::lang (--lang)
    std::vector<std::string> preferred;  // SDL_GetPreferredLocales, in order
    std::optional<std::string> langEnv;  // LANG
};
std::string resolveLanguage(const LanguageSources& sources);

class Device : public Subsystem {
public:
    explicit Device(Engine& e) : engine_(e) {}
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // "en", "es", "pt", "fr", ...; read once.
    const std::string& language();
    // What this device says, gathered from SDL and the environment.
    static LanguageSources systemLanguageSources(std::string configured);

    // Vibrates for `ms` milliseconds where a motor exists; otherwise logs it.
    void vibrate(int ms);
    int vibrations() const { return vibrations_; }

    // Opens http, https and store ("market") links; anything else is refused with a warning.
    // Every call is traced ({"kind":"url"}); headless runs only trace.
    bool openURL(const std::string& url);
    static bool isOpenableUrl(std::string_view url);

    // Package ids of the installed apps: none on the desktop; tests set them.
    const std::vector<std::string>& installedApps() const { return installed_; }
    void setInstalledApps(std::vector<std::string> ids) { installed_ = std::move(ids); }
    bool isAppInstalled(std::string_view id) const;

private:
    bool openHaptic();

    Engine& engine_;
    std::optional<std::string> language_;
    std::vector<std::string> installed_;
    SDL_Haptic* haptic_ = nullptr;
    bool hapticTried_ = false;
    bool hapticInit_ = false;
    int vibrations_ = 0;
};

}  // namespace eng
