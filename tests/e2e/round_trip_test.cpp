// The whole round trip through the built executable in its automation mode: launch, intro, the
// menu's welcome, a tap on the word game's icon, a word typed on the keyboard, home, and the menu
// again, read back from the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/build_list.h"
#include "computer/words/words_scene.h"
#include "engine/ui/rect_transform.h"
#include "localisation/multilanguage_strings.h"
#include "support/headless.h"

namespace {

using nlohmann::json;

constexpr int kWidth = 1280, kHeight = 720;
// The menu is up from about 6.5 s; its welcome sweeps through every page of games and is back on
// the first by about 12.5 s.
constexpr double kTapIcon = 13.5;
constexpr double kTypeFrom = 20.5;  // the word game has asked for the word by then
constexpr double kProbeGap = 3.5;   // one key per wrong-key pause while probing
constexpr double kTypeGap = 0.8;

int runPlaydesk(const std::string& args) {
    std::string cmd = std::string(PLAYDESK_EXECUTABLE) + " " + args + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<json> readTrace(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

struct Point {
    float x = 0, y = 0;  // screen fractions from the top left
};

Point centreOf(eng::Engine& e, const std::string& name) {
    eng::Object* o = e.find(name);
    if (!o || !o->get<eng::RectTransform>()) return {-1, -1};
    eng::Rect r = o->get<eng::RectTransform>()->screenRect();
    return {(r.x + r.w / 2) / float(e.screenWidth()), 1 - (r.y + r.h / 2) / float(e.screenHeight())};
}

// Where the word game's icon and the game's home button are, and the English words of the game,
// from the same scenes built here.
struct Layout {
    Point icon, home;
    std::vector<std::string> words;
};

Layout measure() {
    Layout l;
    testkit::Headless h({.width = kWidth, .height = kHeight});
    h.engine().setBuildList(app::buildList());
    h.engine().loadSceneNow(1);
    h.seconds(8);
    l.icon = centreOf(h.engine(), "icon-Words-Landscape");
    for (int k = 0; k < 26; ++k) l.words.push_back(Model::MultilanguageStrings::instance->getText("wordsABC", k));
    h.engine().loadScene(words::SCENE_NAME);
    h.frames(3);
    l.home = centreOf(h.engine(), "scene-home-btn");
    return l;
}

struct Input {
    std::ostringstream text;
    void tap(double t, Point p) {
        text << json{{"t", t}, {"touch", {{"id", 0}, {"phase", "began"}, {"x", p.x}, {"y", p.y}}}}.dump() << "\n"
             << json{{"t", t + 0.05}, {"touch", {{"id", 0}, {"phase", "ended"}, {"x", p.x}, {"y", p.y}}}}.dump() << "\n";
    }
    void key(double t, const std::string& name) { text << json{{"t", t}, {"key", name}}.dump() << "\n"; }
    void save(const std::string& path) { std::ofstream(path) << text.str(); }
};

struct RunResult {
    std::vector<json> trace;
    int exitCode = -1;
};

RunResult play(const testkit::TempDir& dir, const std::string& name, Input& input, double seconds) {
    std::string in = dir.path() + "/" + name + ".jsonl", tr = dir.path() + "/" + name + "-trace.jsonl";
    input.save(in);
    RunResult r;
    r.exitCode = runPlaydesk("--headless --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             " --seconds " + std::to_string(seconds) + " --seed 7 --lang en --data-dir " + dir.path() +
                             "/" + name + "-data --input " + in + " --trace " + tr + " --resources " +
                             PLAYDESK_RESOURCES_DIR);
    r.trace = readTrace(tr);
    return r;
}

std::vector<json> of(const std::vector<json>& trace, const std::string& kind) {
    std::vector<json> out;
    for (auto& r : trace)
        if (r.value("kind", "") == kind) out.push_back(r);
    return out;
}

double timeOfScene(const std::vector<json>& trace, const std::string& scene, int nth = 0) {
    for (auto& r : of(trace, "scene"))
        if (r.value("name", "") == scene && nth-- == 0) return r.value("t", 0.0);
    return -1;
}

// Clips whose path contains `part`, played at or after `from`.
std::vector<json> clips(const std::vector<json>& trace, const std::string& part, double from = 0) {
    std::vector<json> out;
    for (auto& r : of(trace, "clip"))
        if (r.value("clip", "").find(part) != std::string::npos && r.value("t", 0.0) >= from) out.push_back(r);
    return out;
}

}  // namespace

TEST(EndToEnd, LaunchMenuWordGameAndBack) {
    Layout layout = measure();
    ASSERT_GE(layout.icon.x, 0) << "no word game icon in the menu";
    ASSERT_GE(layout.home.x, 0) << "no home button in the word game";
    testkit::TempDir dir;

    // Which word does this run ask for? Probe the keys one by one: the first right one is said.
    Input probe;
    probe.tap(kTapIcon, layout.icon);
    for (int k = 0; k < 26; ++k) probe.key(kTypeFrom + k * kProbeGap, std::string(1, char('a' + k)));
    RunResult first = play(dir, "probe", probe, kTypeFrom + 26 * kProbeGap + 2);
    ASSERT_EQ(first.exitCode, 0);
    auto said = clips(first.trace, "/letter_", timeOfScene(first.trace, words::SCENE_NAME));
    std::string seen;
    for (auto& r : of(first.trace, "scene")) seen += r.value("name", "") + " ";
    ASSERT_FALSE(said.empty()) << "no key was taken as the word's first letter; scenes: " << seen;
    std::string path = said[0].value("clip", "");
    char letter = path.back();
    ASSERT_TRUE(letter >= 'a' && letter <= 'z') << path;
    std::string word = layout.words[size_t(letter - 'a')];

    // The same run, typing that word, then home.
    Input in;
    in.tap(kTapIcon, layout.icon);
    double t = kTypeFrom;
    for (char c : word) {
        in.key(t, std::string(1, c));
        t += kTypeGap;
    }
    double home = t + 6;
    in.tap(home, layout.home);
    RunResult run = play(dir, "round-trip", in, home + 8);
    ASSERT_EQ(run.exitCode, 0);
    const auto& tr = run.trace;

    // Each scene in turn.
    std::vector<std::string> scenes;
    for (auto& r : of(tr, "scene")) scenes.push_back(r.value("name", ""));
    EXPECT_EQ(scenes, (std::vector<std::string>{"Start", "Menu", words::SCENE_NAME, "Menu"}));
    double menu1 = timeOfScene(tr, "Menu"), game = timeOfScene(tr, words::SCENE_NAME), menu2 = timeOfScene(tr, "Menu", 1);
    ASSERT_GT(menu1, 0);
    EXPECT_GT(game, kTapIcon);
    EXPECT_LT(game, kTapIcon + 1);
    EXPECT_GT(menu2, home);

    // The menu's welcome, at both entries.
    std::string heard;
    for (auto& r : clips(tr, "", menu1)) heard += r.dump() + "\n";
    EXPECT_EQ(clips(tr, "ENG/inst_welcome", menu1).size(), 2u) << heard;
    EXPECT_EQ(clips(tr, "ENG/inst_choose_game", menu1).size(), 2u) << heard;

    // The word was typed: every letter said, then the word.
    auto letters = clips(tr, "/letter_", game);
    ASSERT_GE(letters.size(), word.size() - 1);
    for (size_t i = 0; i + 1 < word.size(); ++i)
        EXPECT_NE(letters[i].value("clip", "").find(std::string("letter_") + word[i]), std::string::npos) << i;
    EXPECT_EQ(clips(tr, std::string("/word_") + letter, game).size(), 1u) << word;

    // The banner came on in the game and went at home.
    bool bannerOn = false, bannerGone = false;
    for (auto& r : of(tr, "ad")) {
        if (r.value("format", "") != "banner") continue;
        double at = r.value("t", 0.0);
        if (r.value("op", "") == "create" && at > game && at < home) bannerOn = true;
        if (r.value("op", "") == "destroy" && at >= home && at < menu2) bannerGone = true;
    }
    EXPECT_TRUE(bannerOn);
    EXPECT_TRUE(bannerGone);

    // The time played went to analytics.
    std::vector<json> played;
    for (auto& r : of(tr, "analytics"))
        if (r.value("name", "") == "minigame") played.push_back(r);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]["payload"]["name"], "Words");
    int seconds = played[0]["payload"]["time-Words"].get<int>();
    EXPECT_NEAR(seconds, home - kTapIcon, 1.0);

    // Nothing went wrong on the way.
    for (auto& r : of(tr, "log")) EXPECT_NE(r.value("level", ""), "error") << r.dump();
}
