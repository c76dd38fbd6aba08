#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <set>

#include "ads/ads_services.h"
#include "ads/new_tarvelo_ads.h"
#include "engine/services/ads.h"
#include "engine/services/device.h"
#include "engine/services/remote_config.h"
#include "support/headless.h"

namespace {

bool pictureExists(testkit::Headless& h, const std::string& path) {
    return h.engine().resources().exists(path, {".png"});
}

TEST(AdsContent, TheHouseAdsAreWholeAndTheirPicturesExist) {
    testkit::Headless h;
    std::vector<std::string> problems;
    auto ads = eng::HouseAdNetwork::parseCatalogue(testkit::readSource("resources/Ads/house_ads.json"), problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_GE(ads.size(), 4u);
    std::set<std::string> ids;
    for (auto& a : ads) {
        SCOPED_TRACE(a.id);
        EXPECT_TRUE(ids.insert(a.id).second) << "ids are unique";
        EXPECT_FALSE(a.body.empty());
        EXPECT_FALSE(a.advertiser.empty());
        EXPECT_FALSE(a.callToAction.empty());
        EXPECT_TRUE(pictureExists(h, a.icon)) << a.icon;
        EXPECT_TRUE(pictureExists(h, a.adChoices)) << a.adChoices;
        EXPECT_TRUE(eng::Device::isOpenableUrl(a.url)) << a.url;
        EXPECT_GT(a.rewardAmount, 0);
    }
}

TEST(AdsContent, EveryPackageOfTheDefaultValueHasABuiltInIcon) {
    testkit::Headless h;
    nlohmann::json icons = nlohmann::json::parse(testkit::readSource("resources/Ads/more_apps.json"));
    std::set<std::string> names;
    for (auto& e : icons["icons"]) {
        names.insert(e["name"].get<std::string>().substr(0, e["name"].get<std::string>().find('_')));
        EXPECT_TRUE(pictureExists(h, e["picture"])) << e["picture"];
    }
    std::string value = NewTarveloAds::DEFAULT_PANEL_VALUE;
    for (int i = 1;; ++i) {
        auto id = NewTarveloAds::getRemotePanelString(i, value);
        if (!id) break;
        EXPECT_TRUE(names.count(id->substr(id->rfind('.') + 1))) << *id;
    }
    nlohmann::json remote = nlohmann::json::parse(testkit::readSource("resources/Ads/remote_config.json"));
    EXPECT_EQ(remote["ads_mb_apps"], NewTarveloAds::DEFAULT_PANEL_VALUE);
}

TEST(AdsSettings, TheShippedFileReadsCleanly) {
    testkit::Headless h;
    AdsSettings s;
    EXPECT_TRUE(AdsServices::parse(h.log(), nlohmann::json::parse(testkit::readSource("resources/Ads/services.json")), s));
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 0);
    EXPECT_EQ(s.catalogue, "Ads/house_ads");
    EXPECT_EQ(s.iconTimeout, 1);
}

TEST(AdsSettings, WrongValuesKeepTheDefaultsWithAWarning) {
    testkit::Headless h;
    AdsSettings s;
    auto doc = nlohmann::json::parse(R"({
        "houseAds": {"fillRate": 7, "latency": "slow"},
        "remoteConfig": {"throttleLimit": 2.5},
        "moreApps": {"server": "http://127.0.0.1:9/x", "store": 4}
    })");
    EXPECT_TRUE(AdsServices::parse(h.log(), doc, s));
    EXPECT_EQ(s.fillRate, 1.0) << "clamped";
    EXPECT_EQ(s.latency, AdsSettings{}.latency);
    EXPECT_EQ(s.throttleLimit, AdsSettings{}.throttleLimit);
    EXPECT_EQ(s.moreAppsServer, "http://127.0.0.1:9/x/");
    EXPECT_EQ(s.store, AdsSettings{}.store);
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 3);
    EXPECT_FALSE(AdsServices::parse(h.log(), nlohmann::json::array(), s));
}

TEST(AdsSettings, AnotherFileCanBeNamedForARun) {
    testkit::TempDir dir;
    std::string file = dir.path() + "/services.json";
    std::ofstream(file) << R"({"houseAds": {"fillRate": 0, "latency": 0}, "remoteConfig": {"address": "http://127.0.0.1:1/c.json"}})";
    SDL_setenv("PLAYDESK_SERVICES", file.c_str(), 1);
    testkit::Headless h;
    auto& s = AdsServices::get(h.engine()).settings();
    SDL_setenv("PLAYDESK_SERVICES", "", 1);
    EXPECT_EQ(s.fillRate, 0);
    EXPECT_EQ(h.engine().system<eng::RemoteConfig>().backend()->describe(), "http://127.0.0.1:1/c.json");
    EXPECT_TRUE(h.engine().system<eng::MobileAds>().childDirectedDefault().value_or(false));
}

}  // namespace
