#include <gtest/gtest.h>

#include "app/options.h"

TEST(Options, ParsesEveryOption) {
    std::string err;
    auto o = app::parseOptions({"--headless", "--scene", "Demo", "--seconds", "2.5", "--fps", "30", "--seed", "9",
                                "--lang", "pt", "--size", "800x600", "--data-dir", "/tmp/d", "--resources", "/tmp/r",
                                "--input", "in.jsonl", "--trace", "t.jsonl", "--screenshot", "0.5:a.png",
                                "--screenshot", "1:b.png", "--frames", "7", "--still", "1.5"},
                               err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->engine.headless);
    EXPECT_EQ(o->scene, "Demo");
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->frames, 7);
    EXPECT_EQ(o->engine.fps, 30);
    EXPECT_EQ(o->engine.seed, std::optional<uint32_t>(9));
    EXPECT_EQ(o->engine.lang, "pt");
    EXPECT_EQ(o->engine.width, 800);
    EXPECT_EQ(o->engine.height, 600);
    EXPECT_EQ(o->engine.dataDir, "/tmp/d");
    EXPECT_EQ(o->engine.resourcesDir, "/tmp/r");
    EXPECT_EQ(o->inputPath, "in.jsonl");
    EXPECT_EQ(o->engine.tracePath, "t.jsonl");
    ASSERT_EQ(o->screenshots.size(), 2u);
    EXPECT_EQ(o->screenshots[1].path, "b.png");
    EXPECT_DOUBLE_EQ(o->stillAt, 1.5);
}

TEST(Options, WithoutSeedTheRunDrawsItsOwn) {
    std::string err;
    auto o = app::parseOptions({"--headless"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_FALSE(o->engine.seed.has_value());
}

TEST(Options, BadOptionsAreRefusedWithAMessage) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--seconds"}, {"--seconds", "abc"}, {"--seconds", "-1"}, {"--fps", "0"},
        {"--fps", "2.5"}, {"--lang", "fr"}, {"--size", "800"}, {"--size", "0x600"}, {"--screenshot", "x.png"},
        {"--screenshot", "1:"}, {"--seed", "-3"}, {"--frames", "1e3"}, {"--scene", ""}, {"--still", "-2"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(app::parseOptions(c, err)) << c[0];
        EXPECT_FALSE(err.empty()) << c[0];
    }
}

TEST(Options, HelpNamesEveryOption) {
    std::string help = app::usageText();
    for (const char* opt : {"--headless", "--scene", "--seconds", "--frames", "--fps", "--seed", "--lang", "--size",
                            "--data-dir", "--resources", "--input", "--trace", "--screenshot", "--still"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}
