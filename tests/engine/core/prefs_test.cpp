#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/headless.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(Prefs, RoundTripAndSurviveRestart) {
    testkit::Headless h;
    auto& p = h.engine().prefs();
    p.setInt("LENGUAGE", 2);
    p.setFloat("volume", 0.25f);
    p.setString("name", "ñandú ç");
    EXPECT_TRUE(p.has("LENGUAGE"));
    EXPECT_EQ(p.getString("LENGUAGE", "x"), "x");  // typed: an int is not a string
    h.frames(1);
    h.restart();
    auto& q = h.engine().prefs();
    EXPECT_EQ(q.getInt("LENGUAGE"), 2);
    EXPECT_FLOAT_EQ(q.getFloat("volume"), 0.25f);
    EXPECT_EQ(q.getString("name"), "ñandú ç");
    q.remove("volume");
    h.restart();
    EXPECT_FALSE(h.engine().prefs().has("volume"));
    EXPECT_EQ(h.engine().prefs().getInt("missing", 7), 7);
}

TEST(Prefs, WritesAreTraced) {
    testkit::Headless h;
    h.engine().prefs().setInt("noads", 1);
    auto recs = h.trace().recordsOf("pref");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["key"], "noads");
    EXPECT_EQ(recs[0]["value"], 1);
}

TEST(Prefs, CorruptFileIsKeptAsideWithOneWarning) {
    static const char* cases[] = {"{not json", "[1,2,3]", "{\"a\":{\"type\":\"blob\",\"value\":1}}", "\xff\xfe\x00garbage"};
    for (const char* content : cases) {
        testkit::TempDir dir;
        {
            std::ofstream(dir.path() + "/prefs.json") << content;
        }
        testkit::Headless h({.dataDir = dir.path()});
        EXPECT_EQ(h.log().count(LogLevel::Warning), 1) << content;
        EXPECT_FALSE(h.engine().prefs().has("a"));
        EXPECT_TRUE(fs::exists(dir.path() + "/prefs.json.corrupt")) << content;
        h.engine().prefs().setInt("fresh", 1);
        h.frames(1);
        h.restart();
        EXPECT_EQ(h.engine().prefs().getInt("fresh"), 1);
        EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
    }
}

TEST(Prefs, ReplacingIsAtomicAndIgnoresAStaleTemporaryFile) {
    testkit::Headless h;
    h.engine().prefs().setInt("a", 1);
    h.frames(1);
    // A crash during a later write left a half-written temporary file behind.
    { std::ofstream(h.dataDir() + "/prefs.json.tmp") << "{\"a\":{\"type\":\"int\",\"val"; }
    h.restart();
    EXPECT_EQ(h.engine().prefs().getInt("a"), 1);
    h.engine().prefs().setInt("a", 2);
    h.frames(1);
    EXPECT_FALSE(fs::exists(h.dataDir() + "/prefs.json.tmp"));
    h.restart();
    EXPECT_EQ(h.engine().prefs().getInt("a"), 2);
}

TEST(Resources, MissingIsEmptyWithWarningAndPathsStayInside) {
    testkit::TempDir dir;
    fs::create_directories(dir.path() + "/Game");
    { std::ofstream(dir.path() + "/Game/thing.json") << "{}"; }
    testkit::Headless h({.resourcesDir = dir.path()});
    auto text = h.engine().resources().loadText("Game/thing");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{}");
    EXPECT_FALSE(h.engine().resources().loadText("Game/none"));
    EXPECT_TRUE(h.log().contains("Game/none", LogLevel::Warning));
    EXPECT_FALSE(h.engine().resources().loadText("../etc/passwd"));
    EXPECT_FALSE(h.engine().resources().loadText("/etc/passwd"));
}

TEST(RandomNumbers, RangesAndSeed) {
    Random a(5), b(5);
    for (int i = 0; i < 1000; ++i) {
        int v = a.range(2, 5);
        EXPECT_GE(v, 2);
        EXPECT_LT(v, 5);
        float f = a.range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        b.range(2, 5);
        b.range(-1.0f, 1.0f);
    }
    EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
    EXPECT_EQ(a.range(3, 3), 3);
}
