/*
 * Checks the device services: choosing the language, vibrating, opening addresses and listing
 * installed apps. Language is tested in three layers: the parsing of one locale name, the order of
 * fallbacks with given inputs, and the real path through the process environment. The other tests
 * read the outcome from return values, the log and the trace, as a headless run has no motor and
 * opens no browser.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/services/device.h"
#include "support/headless.h"

using namespace eng;

TEST(Device, LanguageOfLocale) {
    // The code is the lower-cased part before the first separator, so "FR_ca" gives "fr". Three
    // letters are accepted, one letter is not, and names that stand for no language, such as "C"
    // and "POSIX", give an empty string. The path-like input must also come back empty rather than
    // as a code.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"},          {"es-419", "es"},     {"pt_BR.UTF-8", "pt"}, {"FR_ca", "fr"},
        {"de@euro", "de"},     {"fil", "fil"},       {"C", ""},             {"C.UTF-8", ""},
        {"POSIX", ""},         {"", ""},             {"e", ""},             {"en!", ""},
        {"../../etc", ""},
    };
    for (const auto& [locale, code] : cases) EXPECT_EQ(languageOfLocale(locale), code) << locale;
}

// The configured language wins; then the system's preferred locales; then LANG; then English.
TEST(Device, LanguageFallbacks) {
    // The fields follow the order in which the sources are tried. An empty lang option means the
    // variable is not set, which differs from being set to "C", though both end in English when
    // nothing else is known.
    struct Case {
        std::string configured;
        std::vector<std::string> preferred;
        std::optional<std::string> lang;
        std::string expect;
    };
    const Case cases[] = {
        {"es", {"fr"}, "pt_BR.UTF-8", "es"},
        {"", {"fr", "es"}, "pt_BR.UTF-8", "fr"},
        {"", {"C", "es"}, std::nullopt, "es"},
        {"", {}, "pt_BR.UTF-8", "pt"},   // the C locale: SDL says nothing
        {"", {}, "C.UTF-8", "en"},
        {"", {}, std::nullopt, "en"},
        {"x!", {}, "es_MX", "es"},       // a configured value that is no language is passed over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured + " / " + c.lang.value_or("(no LANG)"));
        EXPECT_EQ(resolveLanguage({c.configured, c.preferred, c.lang}), c.expect);
    }
}

// The real system path, through SDL and the environment of this process.
TEST(Device, LanguageFromTheEnvironment) {
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    // The environment belongs to the whole process, so the old values are kept and put back for
    // the tests that follow. The checks here are EXPECT rather than ASSERT, so a failure does not
    // skip the restoring loop.
    std::vector<Saved> saved;
    for (const char* n : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        const char* v = std::getenv(n);
        // Copied into a string before unsetenv, since the pointer from getenv may not survive the
        // change. An unset variable is kept apart from an empty one.
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
        // All four are cleared, because the others can take precedence over LANG and would hide
        // the value under test.
        unsetenv(n);
    }
    const std::pair<const char*, const char*> cases[] = {{"pt_BR.UTF-8", "pt"}, {"es_ES.UTF-8", "es"}, {"C", "en"}};
    for (const auto& [lang, code] : cases) {
        SCOPED_TRACE(lang);
        // Set before the engine is built, so the value is in place whenever the device reads it.
        setenv("LANG", lang, 1);
        // The empty language leaves nothing configured, so the environment decides.
        testkit::Headless h({.lang = ""});
        EXPECT_EQ(h.engine().system<Device>().language(), code);
    }
    {
        // LANG is still "C" from the last case, so "es" can only come from the configuration.
        testkit::Headless h({.lang = "es"});
        EXPECT_EQ(h.engine().system<Device>().language(), "es");
    }
    for (auto& s : saved) {
        if (s.value) setenv(s.name.c_str(), s.value->c_str(), 1);
        else unsetenv(s.name.c_str());
    }
}

TEST(Device, VibrationIsLoggedWithoutAMotor) {
    testkit::Headless h;
    auto& d = h.engine().system<Device>();
    d.vibrate(40);
    d.vibrate(0);
    d.vibrate(-5);
    // Zero and negative lengths are ignored and not counted, so three calls leave one vibration.
    EXPECT_EQ(d.vibrations(), 1);
    EXPECT_TRUE(h.log().contains("Vibrate 40 ms", LogLevel::Info));
}

// Headless runs trace the URL and open nothing; only web and store links are opened at all.
TEST(Device, OpenUrlIsTracedAndChecked) {
    testkit::Headless h;
    auto& d = h.engine().system<Device>();
    // The scheme is matched without regard to case. Refused are other schemes, a missing scheme, a
    // scheme with nothing after it, and addresses that contain a space or a line break.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/apps?id=a.b", true},
        {"http://example.org", true},
        {"market://details?id=com.example.app", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nx", false},
        {"https:", false},
        {"", false},
        {"example.org", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(d.openURL(url), ok) << url;
    auto urls = h.trace().recordsOf("url");
    // Refused addresses are traced too, so there is one record per case, in the same order.
    ASSERT_EQ(urls.size(), std::size(cases));
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(urls[i]["url"], cases[i].first);
        // An allowed record may leave the field out, and value() then reads it as false.
        EXPECT_EQ(urls[i].value("refused", false), !cases[i].second);
    }
    // One warning for each of the seven refused cases above.
    EXPECT_EQ(h.log().count(LogLevel::Warning), 7);
}

TEST(Device, InstalledApps) {
    testkit::Headless h;
    auto& d = h.engine().system<Device>();
    EXPECT_TRUE(d.installedApps().empty());
    EXPECT_FALSE(d.isAppInstalled("com.example.a"));
    d.setInstalledApps({"com.example.a", "com.example.b"});
    EXPECT_TRUE(d.isAppInstalled("com.example.b"));
    // The id must match in full; being the start of an installed id is not enough.
    EXPECT_FALSE(d.isAppInstalled("com.example"));
}
