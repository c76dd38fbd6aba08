/*
 * Drives RemoteConfig inside a headless engine and steps frames by hand, so each test decides when
 * a continuation may run. Values move in stages: defaults are served first, a fetch only brings
 * new values in, and an activation makes them the ones served. ConfigFixture supplies the engine
 * and a clock that tests move by assignment. Sources range from files and a local HTTP server to a
 * scripted backend that counts fetches and can hold its answer back.
 */
#include "engine/services/remote_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/services/http_test_server.h"
#include "support/headless.h"

namespace {

using eng::ConfigValue;
using eng::DependencyStatus;
using eng::FetchFailureReason;
using eng::LastFetchStatus;
using eng::RemoteConfig;
using eng::TaskOutcome;
using eng::ValueSource;

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct ConfigFixture {
    testkit::Headless h;
    double wall = 1'700'000'000;
    RemoteConfig& rc() { return h.engine().system<RemoteConfig>(); }
    // The clock reads wall at each call, so a test moves time by changing that field. The lambda
    // keeps this, so the fixture has to stay at one address.
    ConfigFixture() { rc().setWallClock([this] { return wall; }); }
    // Runs an operation and steps frames until its continuation ran.
    std::optional<TaskOutcome> fetch(int limit = 300) {
        std::optional<TaskOutcome> got;
        rc().fetch([&](TaskOutcome t) { got = t; });
        // Stops at the frame that delivers the result, so no extra frames pass. An empty return
        // means nothing arrived within the limit, and it compares unequal to every outcome.
        for (int i = 0; i < limit && !got; ++i) h.frames(1);
        return got;
    }
    std::optional<TaskOutcome> activate() {
        std::optional<TaskOutcome> got;
        rc().activate([&](TaskOutcome t) { got = t; });
        // One frame has to be enough here: a later result leaves got empty and fails the caller's
        // comparison.
        h.frames(1);
        return got;
    }
};

TEST(RemoteConfig, ResultsArriveOnALaterFrameNeverDuringTheCall) {
    ConfigFixture f;
    std::optional<DependencyStatus> deps;
    bool defaultsSet = false;
    f.rc().checkAndFixDependencies([&](DependencyStatus s) { deps = s; });
    f.rc().setDefaults({{"k", "default"}}, [&](TaskOutcome) { defaultsSet = true; });
    // Nothing has run yet, so a caller can finish its own setup after the call before the
    // continuation sees it.
    EXPECT_FALSE(deps);
    EXPECT_FALSE(defaultsSet);
    f.h.frames(1);
    EXPECT_EQ(deps, DependencyStatus::Available);
    EXPECT_TRUE(defaultsSet);
    ConfigValue v = f.rc().getValue("k");
    EXPECT_EQ(v.stringValue, "default");
    EXPECT_EQ(v.source, ValueSource::Default);
    // A key with neither a fetched value nor a default is no error; it reads as empty text with
    // the source Static.
    EXPECT_EQ(f.rc().getValue("unknown").stringValue, "");
    EXPECT_EQ(f.rc().getValue("unknown").source, ValueSource::Static);
}

TEST(RemoteConfig, FetchedValuesServeOnlyAfterActivationAndSurviveARestart) {
    ConfigFixture f;
    std::string doc = f.h.dataDir() + "-doc.json";
    writeFile(doc, R"({"k": "from the file", "n": 5})");
    f.rc().setAddress(doc);
    f.rc().setDefaults({{"k", "default"}});
    f.h.frames(1);
    EXPECT_EQ(f.rc().info().fetchTime, 0);
    EXPECT_EQ(f.fetch(), TaskOutcome::Completed);
    EXPECT_EQ(f.rc().info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(f.rc().info().fetchTime, f.wall);
    // The fetch has succeeded, but its values wait for activation, so the default is still served.
    EXPECT_EQ(f.rc().getValue("k").stringValue, "default");
    EXPECT_EQ(f.activate(), TaskOutcome::Completed);
    EXPECT_EQ(f.rc().getValue("k").stringValue, "from the file");
    EXPECT_EQ(f.rc().getValue("k").source, ValueSource::Remote);
    // The document holds the number 5, and it is read back as the text "5".
    EXPECT_EQ(f.rc().getValue("n").stringValue, "5");

    f.h.restart();
    // No address is set and no fetch is made after the restart, so the values and the fetch info
    // below have to come from saved state.
    auto& again = f.h.engine().system<RemoteConfig>();
    again.setDefaults({{"k", "default"}});
    EXPECT_EQ(again.getValue("k").stringValue, "from the file");
    EXPECT_EQ(again.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(again.info().fetchTime, 1'700'000'000);
    std::remove(doc.c_str());
}

TEST(RemoteConfig, BadSourcesFaultTheFetchAndChangeNoValue) {
    ConfigFixture f;
    std::string broken = f.h.dataDir() + "-broken.json";
    std::string list = f.h.dataDir() + "-list.json";
    writeFile(broken, "{\"k\": ");
    writeFile(list, "[1, 2]");
    // Among these are a missing file, JSON cut off after its key, valid JSON whose root is a list
    // and not an object, and a relative path that climbs out through "..".
    const std::string cases[] = {f.h.dataDir() + "-missing.json", broken, list, "../outside.json", ""};
    f.rc().setDefaults({{"k", "default"}});
    for (auto& address : cases) {
        // Adds the address to any failure message, since the same checks run for each case.
        SCOPED_TRACE(address);
        f.rc().setAddress(address);
        EXPECT_EQ(f.fetch(), TaskOutcome::Faulted);
        EXPECT_EQ(f.rc().info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(f.rc().info().lastFetchFailureReason, FetchFailureReason::Error);
        // Activation completes even though the fetch before it brought nothing, and the default
        // stays in place.
        EXPECT_EQ(f.activate(), TaskOutcome::Completed);
        EXPECT_EQ(f.rc().getValue("k").stringValue, "default");
    }
    EXPECT_EQ(f.h.errors(), "");
    std::remove(broken.c_str());
    std::remove(list.c_str());
}

TEST(RemoteConfig, TooManyFetchesAreThrottledUntilTheWindowEnds) {
    ConfigFixture f;
    auto backend = std::make_unique<eng::ScriptedConfigBackend>();
    backend->answer = {true, {}, {{"k", "v"}}};
    // Taken before the move, because ownership passes to the config and the local pointer is empty
    // afterwards.
    auto* script = backend.get();
    f.rc().setBackend(std::move(backend));
    // Two fetches are allowed per 100 seconds: those at 0 s and 10 s pass, and the one at 20 s is
    // refused without reaching the backend.
    f.rc().setThrottle(2, 100);
    double first = f.wall;
    EXPECT_EQ(f.fetch(), TaskOutcome::Completed);
    f.wall += 10;
    EXPECT_EQ(f.fetch(), TaskOutcome::Completed);
    f.wall += 10;
    EXPECT_EQ(f.fetch(), TaskOutcome::Faulted);
    EXPECT_EQ(script->fetches, 2);
    EXPECT_EQ(f.rc().info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(f.rc().info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // The window is counted from the first fetch, not from the latest or the refused one.
    EXPECT_EQ(f.rc().info().throttledEndTime, first + 100);
    f.wall = first + 100.5;
    EXPECT_EQ(f.fetch(), TaskOutcome::Completed);
    EXPECT_EQ(script->fetches, 3);
}

TEST(RemoteConfig, APendingFetchIsSharedAndReportedAsPending) {
    ConfigFixture f;
    auto backend = std::make_unique<eng::ScriptedConfigBackend>();
    // The backend keeps its answer until release(), which holds the fetch pending for as long as
    // the test likes.
    backend->hold = true;
    auto* script = backend.get();
    f.rc().setBackend(std::move(backend));
    std::vector<TaskOutcome> got;
    f.rc().fetch([&](TaskOutcome t) { got.push_back(t); });
    // This call joins the fetch already under way: both continuations get the outcome, yet the
    // backend counts one fetch.
    f.rc().fetch([&](TaskOutcome t) { got.push_back(t); });
    f.h.frames(5);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(f.rc().info().lastFetchStatus, LastFetchStatus::Pending);
    script->release();
    f.h.frames(1);
    EXPECT_EQ(got, (std::vector<TaskOutcome>{TaskOutcome::Completed, TaskOutcome::Completed}));
    EXPECT_EQ(script->fetches, 1);
}

TEST(RemoteConfig, DependencyFailureIsReported) {
    ConfigFixture f;
    auto backend = std::make_unique<eng::ScriptedConfigBackend>();
    backend->dependencies = DependencyStatus::UnavailableMissing;
    f.rc().setBackend(std::move(backend));
    std::optional<DependencyStatus> deps;
    f.rc().checkAndFixDependencies([&](DependencyStatus s) { deps = s; });
    f.h.frames(1);
    EXPECT_EQ(deps, DependencyStatus::UnavailableMissing);
    EXPECT_STREQ(eng::dependencyStatusName(*deps), "UnavailableMissing");
}

TEST(RemoteConfig, ReadsADocumentOverHttp) {
    testkit::HttpTestServer server;
    server.set("/config.json", {200, R"({"k": "over the wire"})", false, false});
    ConfigFixture f;
    f.rc().setAddress(server.base() + "config.json");
    EXPECT_EQ(f.fetch(), TaskOutcome::Completed);
    f.activate();
    EXPECT_EQ(f.rc().getValue("k").stringValue, "over the wire");
    f.rc().setAddress(server.base() + "missing.json");
    EXPECT_EQ(f.fetch(), TaskOutcome::Faulted);
    // A failed fetch leaves the values activated earlier in place.
    EXPECT_EQ(f.rc().getValue("k").stringValue, "over the wire");
}

TEST(RemoteConfig, ACorruptStateFileStartsEmptyWithAWarning) {
    testkit::TempDir dir;
    // Written before the engine is built, so the bad state is there when it starts. The directory
    // is declared before the engine and so is destroyed after it.
    writeFile(dir.path() + "/" + RemoteConfig::kStateFile, "{{{{ not json");
    testkit::Headless h({.dataDir = dir.path()});
    auto& rc = h.engine().system<RemoteConfig>();
    rc.setDefaults({{"k", "default"}});
    EXPECT_EQ(rc.getValue("k").stringValue, "default");
    EXPECT_TRUE(h.log().contains("not readable", eng::LogLevel::Warning));
}

TEST(RemoteConfig, WallTimesReadAsUtcDates) { EXPECT_EQ(eng::formatWallTime(0), "1970-01-01 00:00:00 UTC"); }

}  // namespace
