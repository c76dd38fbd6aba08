#pragma once
// The app's class-wide constants: ads configuration, cross-promotion identity, picture-animation
// kinds, sizes of the keyboard games and their lookup tables, the painting palette.
#include <array>
#include <cstdint>
#include <string>

namespace eng {
class Engine;
}

class GameData {
public:
    GameData() = delete;

    // Ads configuration, read from the app's configuration file ("Config/app") by loadConfig;
    // these initial values are the defaults when the file or a key is missing or wrong.
    static constexpr const char* DEFAULT_ANDROID_APP_ID = "playdesk-local-app";
    static constexpr const char* DEFAULT_ANDROID_BANNER_ID = "playdesk-local-banner";
    static constexpr const char* DEFAULT_ANDROID_INTERSTICIAL_ID = "playdesk-local-interstitial";
    static inline std::string ADMOB_ANDROID_APP_ID = DEFAULT_ANDROID_APP_ID;
    static inline std::string ADMOB_ANDROID_BANNER_ID = DEFAULT_ANDROID_BANNER_ID;
    static inline std::string ADMOB_ANDROID_INTERSTICIAL_ID = DEFAULT_ANDROID_INTERSTICIAL_ID;
    static inline std::string ADMOB_ANDROID_VIDEO_ID = "";
    static inline std::string ADMOB_IOS_BANNER_ID = "";
    static inline std::string ADMOB_IOS_INTERSTICIAL_ID = "";
    static inline std::string ADMOB_IOS_VIDEO_ID = "";
    // Always child-directed: not configurable.
    static constexpr bool ADMOB_TAG_FOR_CHILD = true;
    static constexpr const char* TARVELOADS_SOURCE = "woolpane";
    static constexpr const char* ANDROID_PACKAGE = "com.kestrowin.playdesk";
    // The more-apps panel's corner: 0 is its BOTTOM_RIGHT.
    static constexpr int TARVELO_PANEL_POSITION = 0;
    static constexpr const char* PACKAGE_ID = "com.tarvelo.playdesk";
    static inline int TIMES_TO_INTERSTITIAL = 3;
    static inline bool SHOW_BANNER_ON_INIT = false;

    // Picture animation kinds.
    static constexpr int SCALE = 0;
    static constexpr int ROTAION = 1;
    static constexpr int TRANSITION = 2;
    static constexpr int NONE = 3;

    static constexpr int IMAGE_KEYS_LENGTH = 4;
    // Animation kind of each letter's picture, 0 = A.
    static constexpr std::array<int, 26> ABC_IMAGES_ANIM = {
        SCALE,      ROTAION, NONE,       TRANSITION, TRANSITION, SCALE, ROTAION, SCALE, SCALE,
        SCALE,      SCALE,   TRANSITION, ROTAION,    NONE,       SCALE, SCALE,   SCALE, TRANSITION,
        ROTAION,    SCALE,   ROTAION,    SCALE,      ROTAION,    SCALE, TRANSITION, TRANSITION};
    static constexpr int TOTAL_COMPLETE_SENTENCES = 10;
    static constexpr int GAME_COLORS_IMAGE_TOTAL = 15;
    static constexpr int GAME_ADDITION_MAX_SUM = 5;
    static constexpr int GAME_TOTAL_ABC_PRURAL_THINGS = 9;
    static constexpr int ABC_TOTAL = 26;
    // Bit i set: letter picture i takes the second Spanish article.
    static constexpr int64_t ABC_SEX_BIN = 0x1A9CED9;
    // [language][slot]: the letter picture used as the slot-th countable thing.
    static constexpr std::array<std::array<int, 9>, 3> GAME_NUMBERS_IMAGES_INDEX = {{
        {0, 4, 5, 8, 14, 18, 19, 20, 25},
        {4, 9, 6, 7, 10, 16, 19, 14, 15},
        {0, 2, 3, 4, 6, 10, 15, 16, 19},
    }};
    static constexpr std::array<const char*, 6> PAINT_COLORS = {"FFCF08", "2FCC71", "3499DB",
                                                                "FF608A", "F3321C", "FFFFFF"};

    // Configuration file of the app, a resource path without extension.
    static constexpr const char* CONFIG_PATH = "Config/app";
    // Puts every configurable value back to its default, then applies the configuration file.
    // A missing file keeps the defaults quietly; a broken file or a wrong value is logged.
    static void loadConfig(eng::Engine& engine);
    static void loadConfigText(eng::Engine& engine, const std::string& json);
    static void resetConfig();
};
