#include <gtest/gtest.h>

#include <bitset>
#include <fstream>

#include "shell/game_data.h"
#include "support/headless.h"

namespace {

struct ConfigReset {
    ~ConfigReset() { GameData::resetConfig(); }
};

}  // namespace

TEST(GameData, LetterTables) {
    std::string scale, rot, trans, none;
    for (int i = 0; i < GameData::ABC_TOTAL; ++i) {
        char letter = char('A' + i);
        switch (GameData::ABC_IMAGES_ANIM[size_t(i)]) {
            case GameData::SCALE: scale += letter; break;
            case GameData::ROTAION: rot += letter; break;
            case GameData::TRANSITION: trans += letter; break;
            case GameData::NONE: none += letter; break;
        }
    }
    EXPECT_EQ(scale, "AFHIJKOPQTVX");
    EXPECT_EQ(rot, "BGMSUW");
    EXPECT_EQ(trans, "DELRYZ");
    EXPECT_EQ(none, "CN");
    EXPECT_EQ(GameData::ABC_SEX_BIN, 27905753);
    EXPECT_EQ(GameData::GAME_NUMBERS_IMAGES_INDEX[1][4], 10);
}

TEST(GameData, AdsConfigurationFromFileWithDefaults) {
    ConfigReset reset;
    testkit::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/Config");
    std::ofstream(dir.path() + "/Config/app.json")
        << R"({"ads": {"ADMOB_ANDROID_BANNER_ID": "banner-7", "ADMOB_ANDROID_APP_ID": "",
                      "ADMOB_IOS_VIDEO_ID": 12, "TIMES_TO_INTERSTITIAL": 5}})";
    testkit::Headless h({.resourcesDir = dir.path()});
    GameData::loadConfig(h.engine());
    EXPECT_EQ(GameData::ADMOB_ANDROID_BANNER_ID, "banner-7");
    EXPECT_EQ(GameData::ADMOB_ANDROID_APP_ID, GameData::DEFAULT_ANDROID_APP_ID);  // empty refused
    EXPECT_EQ(GameData::ADMOB_IOS_VIDEO_ID, "");                                    // wrong type: default
    EXPECT_EQ(GameData::ADMOB_ANDROID_INTERSTICIAL_ID, GameData::DEFAULT_ANDROID_INTERSTICIAL_ID);
    EXPECT_EQ(GameData::TIMES_TO_INTERSTITIAL, 5);
    EXPECT_FALSE(GameData::SHOW_BANNER_ON_INIT);
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 2) << h.errors();
}

TEST(GameData, BrokenOrMissingConfigurationKeepsDefaults) {
    ConfigReset reset;
    testkit::TempDir dir;
    testkit::Headless h({.resourcesDir = dir.path()});
    GameData::ADMOB_ANDROID_BANNER_ID = "left over";
    GameData::loadConfig(h.engine());  // no file: quietly the defaults
    EXPECT_EQ(GameData::ADMOB_ANDROID_BANNER_ID, GameData::DEFAULT_ANDROID_BANNER_ID);
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 0);

    std::filesystem::create_directories(dir.path() + "/Config");
    std::ofstream(dir.path() + "/Config/app.json") << "{ not json";
    GameData::loadConfig(h.engine());
    EXPECT_EQ(GameData::ADMOB_ANDROID_BANNER_ID, GameData::DEFAULT_ANDROID_BANNER_ID);
    EXPECT_TRUE(h.log().contains("Config", eng::LogLevel::Warning));
}

TEST(GameData, ShippedConfigurationMatchesTheDefaults) {
    ConfigReset reset;
    testkit::Headless h({.resourcesDir = std::string(PLAYDESK_SOURCE_DIR) + "/resources"});
    GameData::loadConfig(h.engine());
    EXPECT_EQ(GameData::ADMOB_ANDROID_APP_ID, GameData::DEFAULT_ANDROID_APP_ID);
    EXPECT_EQ(GameData::TIMES_TO_INTERSTITIAL, 3);
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 0) << h.errors();
}
