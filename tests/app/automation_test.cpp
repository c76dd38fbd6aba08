// Drives the built executable in its automation mode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/prefs.h"
#include "support/headless.h"

namespace {

int runPlaydesk(const std::string& args) {
    std::string cmd = std::string(PLAYDESK_EXECUTABLE) + " " + args + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// What the program says on the terminal (stdout and stderr together).
std::string outputOf(const std::string& env, const std::string& args) {
    std::string cmd = env + " " + std::string(PLAYDESK_EXECUTABLE) + " " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

TEST(Automation, SameSeedAndInputGiveTheSameTrace) {
    testkit::TempDir dir;
    std::string input = dir.path() + "/in.jsonl";
    {
        std::ofstream f(input);
        f << R"({"t":0.2,"touch":{"id":0,"phase":"began","x":0.5,"y":0.5}})" "\n"
          << R"({"t":0.3,"touch":{"id":0,"phase":"moved","x":0.6,"y":0.4}})" "\n"
          << R"({"t":0.4,"touch":{"id":0,"phase":"ended","x":0.6,"y":0.4}})" "\n"
          << R"({"t":0.5,"key":"a"})" "\n"
          << R"({"t":0.6,"back":true})" "\n";
    }
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        std::string data = dir.path() + "/data" + std::to_string(i);
        std::string trace = dir.path() + "/t" + std::to_string(i) + ".jsonl";
        ASSERT_EQ(runPlaydesk("--headless --seconds 2 --seed 3 --data-dir " + data + " --input " + input +
                              " --trace " + trace + " --resources " + PLAYDESK_RESOURCES_DIR),
                  0);
        traces[i] = testkit::readFile(trace);
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
    // The first record of the run is the start scene.
    std::istringstream lines(traces[0]);
    bool sawScene = false;
    std::string line;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        if (j.value("kind", "") == "scene") {
            EXPECT_EQ(j["index"], 0);
            sawScene = true;
            break;
        }
    }
    EXPECT_TRUE(sawScene);
}

TEST(Automation, BadOptionsAndBadInputExitWithTwo) {
    testkit::TempDir dir;
    EXPECT_EQ(runPlaydesk("--no-such-option"), 2);
    EXPECT_EQ(runPlaydesk("--headless --scene NoSuchScene"), 2);
    std::string bad = dir.path() + "/bad.jsonl";
    { std::ofstream(bad) << "{\"t\":0.1,\"touch\":{\"id\":0,\"phase\":\"sideways\"}}\n"; }
    EXPECT_EQ(runPlaydesk("--headless --seconds 0.1 --input " + bad), 2);
    EXPECT_EQ(runPlaydesk("--headless --seconds 0.1 --input " + dir.path() + "/missing.jsonl"), 2);
    EXPECT_EQ(runPlaydesk("--help"), 0);
}

TEST(Automation, RunsWithoutASeedDrawTheirOwnAndSayWhich) {
    testkit::TempDir dir;
    std::string seeds[2];
    for (int i = 0; i < 2; ++i) {
        std::string trace = dir.path() + "/t" + std::to_string(i) + ".jsonl";
        ASSERT_EQ(runPlaydesk("--headless --frames 2 --data-dir " + dir.path() + "/d" + std::to_string(i) + " --trace " +
                              trace + " --resources " + PLAYDESK_RESOURCES_DIR),
                  0);
        std::istringstream lines(testkit::readFile(trace));
        std::string line;
        while (std::getline(lines, line)) {
            auto j = nlohmann::json::parse(line);
            std::string text = j.value("text", "");
            if (text.rfind("Random seed ", 0) == 0) seeds[i] = text;
        }
        EXPECT_NE(seeds[i].find("(from the system)"), std::string::npos) << seeds[i];
    }
    EXPECT_NE(seeds[0], seeds[1]);
}

TEST(Automation, AWindowedRunWithNoDisplaySaysSoAndRunsOn) {
    testkit::TempDir dir;
    std::string out = outputOf("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                               "--seconds 0.3 --data-dir " + dir.path() + " --resources " + PLAYDESK_RESOURCES_DIR);
    EXPECT_NE(out.find("playdesk: no display: running without a window (--headless --seconds N for automation)"),
              std::string::npos)
        << out;
    EXPECT_EQ(outputOf("", "--headless --seconds 0.1 --data-dir " + dir.path() + " --resources " +
                               PLAYDESK_RESOURCES_DIR)
                  .find("no display"),
              std::string::npos);
}

TEST(Automation, ABadInputLineSaysWhatALineLooksLike) {
    testkit::TempDir dir;
    std::string bad = dir.path() + "/bad.jsonl";
    { std::ofstream(bad) << "{\"t\":0.1,\"key\":\"a\"}\n{\"t\":\"later\",\"key\":\"a\"}\n"; }
    std::string out = outputOf("", "--headless --seconds 0.1 --input " + bad);
    EXPECT_NE(out.find("line 2: expected {\"t\":SECONDS,\"key\":\"a\"}"), std::string::npos) << out;
    EXPECT_EQ(out.find("[json.exception"), std::string::npos) << out;
}

TEST(Automation, APortugueseDeviceStartsInPortugueseOnAFreshDataFolder) {
    testkit::TempDir dir;
    std::string trace = dir.path() + "/t.jsonl";
    ASSERT_EQ(runPlaydesk("--headless --seed 1 --scene Menu --lang pt --seconds 1 --data-dir " + dir.path() + "/d --trace " +
                          trace + " --resources " + PLAYDESK_RESOURCES_DIR),
              0);
    bool storedPortuguese = false, greetedInPortuguese = false;
    std::istringstream lines(testkit::readFile(trace));
    std::string line;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        if (j.value("kind", "") == "pref" && j.value("key", "") == "LENGUAGE") storedPortuguese = j["value"] == 2;
        if (j.value("kind", "") == "clip" && j.value("clip", "").find("POR/inst_welcome") != std::string::npos)
            greetedInPortuguese = true;
    }
    EXPECT_TRUE(storedPortuguese);
    EXPECT_TRUE(greetedInPortuguese);
}

TEST(Automation, NoResourcesFolderExitsWithOneLineThatSaysWhere) {
    testkit::TempDir dir;
    std::string out = dir.path() + "/out.txt";
    std::string cmd = std::string(PLAYDESK_EXECUTABLE) + " --headless --seconds 1 --data-dir " + dir.path() +
                      "/data --resources " + dir.path() + "/nowhere >" + out + " 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    std::string text = testkit::readFile(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(dir.path() + "/nowhere"), std::string::npos) << text;
    EXPECT_NE(text.find("--resources"), std::string::npos) << text;
}

TEST(Automation, ASecondCopyOnTheSameDataFolderIsRefused) {
    testkit::TempDir dir;
    std::string data = dir.path() + "/data";
    std::string out = dir.path() + "/second.txt";
    std::string common = " --headless --data-dir " + data + " --resources " + PLAYDESK_RESOURCES_DIR;
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        std::string cmd = std::string(PLAYDESK_EXECUTABLE) + common + " --seconds 3600 >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), nullptr);
        _exit(127);
    }
    // The first copy holds the folder once it has written its log.
    for (int i = 0; i < 200 && !std::filesystem::exists(data + "/playdesk.log"); ++i) usleep(20000);
    int st = std::system((std::string(PLAYDESK_EXECUTABLE) + common + " --seconds 0.1 >" + out + " 2>&1").c_str());
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_NE(testkit::readFile(out).find("another copy of the game"), std::string::npos) << testkit::readFile(out);
    // Once the first is gone (even killed) the folder is free.
    EXPECT_EQ(runPlaydesk(common + " --seconds 0.1"), 0);
}

TEST(Automation, TermEndsAHeadlessRunCleanly) {
    testkit::TempDir dir;
    std::string data = dir.path() + "/data", trace = dir.path() + "/trace.jsonl";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string cmd = std::string(PLAYDESK_EXECUTABLE) + " --headless --seconds 3600 --data-dir " + data +
                          " --trace " + trace + " --resources " + PLAYDESK_RESOURCES_DIR + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), nullptr);
        _exit(127);
    }
    // Once a preference has been set, which must then be on disk after the end.
    for (int i = 0; i < 500 && testkit::readFile(trace).find("\"kind\":\"pref\"") == std::string::npos; ++i) usleep(20000);
    kill(child, SIGTERM);
    int st = 0;
    pid_t done = 0;
    // A clean end under the sanitizers on a busy machine (leak check at exit included) can take a
    // while; a run that ignores TERM never ends.
    for (int i = 0; i < 3000 && (done = waitpid(child, &st, WNOHANG)) == 0; ++i) usleep(20000);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &st, 0);
        FAIL() << "the run did not end within 60 s of TERM";
    }
    ASSERT_TRUE(WIFEXITED(st)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // The last trace line is whole and says why the run ended.
    std::string text = testkit::readFile(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("Stopped by signal TERM"), std::string::npos);
    std::map<std::string, eng::Prefs::Value> prefs;
    std::string error;
    EXPECT_TRUE(eng::Prefs::parse(testkit::readFile(data + "/prefs.json"), prefs, error)) << error;
    EXPECT_FALSE(prefs.empty());
}

TEST(Automation, AGameStartedWithSceneIsLeftToTheMenuByBack) {
    testkit::TempDir dir;
    std::string input = dir.path() + "/in.jsonl", trace = dir.path() + "/t.jsonl";
    { std::ofstream(input) << R"({"t":2.0,"back":true})" "\n"; }
    ASSERT_EQ(runPlaydesk("--headless --scene PendulumLandscape --seconds 8 --data-dir " + dir.path() + "/data --input " +
                          input + " --trace " + trace + " --resources " + PLAYDESK_RESOURCES_DIR),
              0);
    std::vector<std::string> scenes;
    std::istringstream lines(testkit::readFile(trace));
    std::string line;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        if (j.value("kind", "") == "scene") scenes.push_back(j["name"]);
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"PendulumLandscape", "Menu"}));
}
