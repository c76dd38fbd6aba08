// Drives the built executable in its automation mode.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

std::string readAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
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
        traces[i] = readAll(trace);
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
        std::istringstream lines(readAll(trace));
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
    std::istringstream lines(readAll(trace));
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
