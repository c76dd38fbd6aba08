#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "support/headless.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> corruptCopies(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt", 0) == 0) out.push_back(e.path().string());
    return out;
}

}  // namespace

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
        EXPECT_EQ(corruptCopies(dir.path()).size(), 1u) << content;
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

TEST(Prefs, ANonFiniteFloatIsNeverStored) {
    testkit::Headless h;
    auto& p = h.engine().prefs();
    p.setFloat("volume", 0.5f);
    p.setInt("LENGUAGE", 2);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        p.setFloat("volume", bad);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 3);
    h.frames(1);
    h.restart();
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0) << h.errors();
    EXPECT_FLOAT_EQ(h.engine().prefs().getFloat("volume"), 0.5f);
    EXPECT_EQ(h.engine().prefs().getInt("LENGUAGE"), 2);
}

TEST(Prefs, OneBadEntryKeepsEveryGoodOne) {
    testkit::TempDir dir;
    {
        std::ofstream(dir.path() + "/prefs.json") << R"({"LENGUAGE":{"type":"int","value":2},)"
                                                     R"("volume":{"type":"float","value":null},)"
                                                     R"("huge":{"type":"int","value":1e38},)"
                                                     R"("wide":{"type":"float","value":1e300},)"
                                                     R"("name":{"type":"string","value":"Ana"}})";
    }
    testkit::Headless h({.dataDir = dir.path()});
    auto& p = h.engine().prefs();
    EXPECT_EQ(p.getInt("LENGUAGE"), 2);
    EXPECT_EQ(p.getString("name"), "Ana");
    EXPECT_FALSE(p.has("volume"));
    EXPECT_FALSE(p.has("huge"));
    EXPECT_FALSE(p.has("wide"));
    EXPECT_EQ(h.log().count(LogLevel::Warning), 3);
    EXPECT_TRUE(h.log().contains("\"huge\"", LogLevel::Warning));
    EXPECT_EQ(corruptCopies(dir.path()).size(), 1u);
    // The file is written again without the bad entries: the next start is clean.
    h.frames(1);
    h.restart();
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
    EXPECT_EQ(h.engine().prefs().getInt("LENGUAGE"), 2);
}

TEST(Prefs, EveryCorruptionIsKeptUpToTheLastFew) {
    testkit::TempDir dir;
    for (int i = 0; i < 8; ++i) {
        { std::ofstream(dir.path() + "/prefs.json") << "{broken " << i; }
        testkit::Headless h({.dataDir = dir.path()});
        EXPECT_EQ(corruptCopies(dir.path()).size(), size_t(std::min(i + 1, 5)));
    }
    // The newest is among those kept.
    bool newest = false;
    for (auto& f : corruptCopies(dir.path())) newest |= testkit::readFile(f) == "{broken 7";
    EXPECT_TRUE(newest);
}

TEST(Prefs, LeftoverTemporaryFilesAreRemovedAtStart) {
    testkit::TempDir dir;
    { std::ofstream(dir.path() + "/prefs.json.tmp") << "{\"a\":"; }
    { std::ofstream(dir.path() + "/prefs.json.tmp-4242-0") << "{\"a\":"; }
    testkit::Headless h({.dataDir = dir.path()});
    EXPECT_FALSE(fs::exists(dir.path() + "/prefs.json.tmp"));
    EXPECT_FALSE(fs::exists(dir.path() + "/prefs.json.tmp-4242-0"));
}

// Two copies of the game writing one folder: a reader always finds a whole file.
TEST(Prefs, TwoWritersOnOneFileNeverLeaveItEmpty) {
    testkit::TempDir dir;
    const std::string path = dir.path() + "/prefs.json";
    std::atomic<bool> done{false};
    auto writer = [&](int who) {
        Log log;
        log.setEcho(false);
        Prefs p(log);
        p.open(path);
        for (int i = 0; i < 300; ++i) {
            p.setInt("writer" + std::to_string(who), i);
            p.setString("pad", std::string(2000, char('a' + who)));
            p.save();
        }
    };
    { Log log; log.setEcho(false); Prefs p(log); p.open(path); p.setInt("start", 1); p.save(); }
    int bad = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            std::string text = testkit::readFile(path);
            std::map<std::string, Prefs::Value> out;
            std::string error;
            std::vector<std::string> dropped;
            if (!Prefs::parse(text, out, error, &dropped) || !dropped.empty()) ++bad;
            ++reads;
        }
    });
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

// A data folder that cannot be written (here its prefs file's folder is a plain file, which holds
// for any user): one error, tries now and then, one line when it works again.
TEST(Prefs, AFailingWriteIsLoggedOnceAndRetriedLessAndLessOften) {
    testkit::TempDir dir;
    const std::string folder = dir.path() + "/data";
    { std::ofstream(folder) << "not a folder"; }
    Log log;
    log.setEcho(false);
    Prefs p(log);
    p.open(folder + "/prefs.json");
    double t = 0;
    for (int frame = 0; frame < 60 * 60; ++frame, t += 1.0 / 60) {
        p.setInt("frame", frame);
        p.saveWhenDue(t);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(p.failing());
    // A minute of frames, a handful of tries: 1, 2, 4, 8, 16 and 32 s apart.
    EXPECT_GE(p.failedWrites(), 5);
    EXPECT_LE(p.failedWrites(), 8);
    log.clear();
    fs::remove(folder);
    fs::create_directories(folder);
    for (int frame = 0; frame < 60 * 70 && p.failing(); ++frame, t += 1.0 / 60) p.saveWhenDue(t);
    EXPECT_FALSE(p.failing());
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_EQ(log.count(LogLevel::Info), 1);
    EXPECT_TRUE(fs::exists(folder + "/prefs.json"));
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
