// LongRun/ResidentMemory: resident memory of a child process after a long scripted tour of every
// game scene against after a short one. A cache that keeps what every scene once used shows as
// growth here, where peak memory over one tour does not. Reports only, never asserts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/build_list.h"
#include "engine/render/renderer.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "support/headless.h"

extern char** environ;

namespace {

constexpr int kMenu = 1;
constexpr int kFps = 60;

long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            f >> kb;
            return kb;
        }
        std::string rest;
        std::getline(f, rest);
    }
    return 0;
}

void settle(testkit::Headless& h) {
    for (int f = 0; f < 20 * kFps; ++f) {
        GameLoadingScreen* ls = GameLoadingScreen::myGameLoadingScreen.get();
        if (!ls || !ls->onTransition) return;
        h.frames(1);
    }
}

// The child: `rounds` tours of every game scene from the menu, 30 s each with taps, drags and
// letter keys (a new key every third of a second, so that the word game meets many words), one
// frame in four drawn; then its resident memory, in kB, on standard output.
void LongRunChild(benchmark::State& state) {
    const int rounds = std::max(1, std::atoi(std::getenv("PLAYDESK_BENCH_LONGRUN")));
    long rss = 0;
    for (auto _ : state) {
        testkit::Headless h({.width = 1280, .height = 720});
        auto& e = h.engine();
        auto list = app::buildList();
        e.setBuildList(list);
        auto& renderer = e.system<eng::Renderer>();
        e.loadSceneNow(kMenu);
        h.seconds(3);
        int frame = 0;
        for (int round = 0; round < rounds; ++round)
            for (size_t i = kMenu + 1; i < list.size(); ++i) {
                if (GameLoadingScreen* ls = GameLoadingScreen::myGameLoadingScreen.get()) ls->doTransitionToMg(list[i].name);
                else e.loadScene(int(i));
                h.frames(2);
                settle(h);
                for (int f = 0; f < 30 * kFps && e.activeSceneIndex() == int(i); ++f, ++frame) {
                    // Away from the corners, where the home button is.
                    if (f % 15 == 0) h.touchDown(0, 0.25f + 0.5f * float((f / 15) % 5) / 4.0f, 0.3f + 0.4f * float((f / 75) % 3) / 2.0f);
                    else if (f % 15 == 3) h.touchUp(0, 0.5f, 0.5f);
                    if (f % 20 == 10) h.key(std::string(1, char('a' + (frame / 20 * 7) % 26)));
                    renderer.setAlwaysDraw(f % 4 == 0);
                    h.frames(1);
                }
                renderer.setAlwaysDraw(false);
                settle(h);
                if (e.activeSceneIndex() > kMenu) HomeButtonScript::OnChangeScene(e);
                else if (GameLoadingScreen* ls = GameLoadingScreen::myGameLoadingScreen.get()) ls->doTransitionToMain();
                h.frames(2);
                settle(h);
                h.seconds(1);
            }
        rss = residentKb();
    }
    std::printf("resident_kb %ld\n", rss);
}

std::string selfExecutable() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Runs the child with `rounds` and reads its figure; -1 when it failed.
long childResidentKb(int rounds) {
    std::string out = "/tmp/playdesk-longrun-" + std::to_string(getpid()) + "-" + std::to_string(rounds) + ".txt";
    std::vector<std::string> args = {selfExecutable(), "--benchmark_filter=^LongRun/Child"};
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) env.push_back(*p);
    env.push_back("PLAYDESK_BENCH_LONGRUN=" + std::to_string(rounds));
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream f(out);
    std::string word;
    long kb = -1;
    while (f >> word)
        if (word == "resident_kb") f >> kb;
    std::remove(out.c_str());
    return kb;
}

void LongRunResidentMemory(benchmark::State& state) {
    const int shortRounds = 1, longRounds = 4;
    long shortKb = -1, longKb = -1;
    for (auto _ : state) {
        shortKb = childResidentKb(shortRounds);
        longKb = childResidentKb(longRounds);
    }
    if (shortKb < 0 || longKb < 0) {
        state.SkipWithError("a tour's child process failed");
        return;
    }
    state.counters["short_rss_MB"] = double(shortKb) / 1024.0;
    state.counters["long_rss_MB"] = double(longKb) / 1024.0;
    state.counters["growth_MB"] = double(longKb - shortKb) / 1024.0;
    state.SetLabel(std::to_string(shortRounds) + " tour against " + std::to_string(longRounds) + " tours of 30 s per game");
}

int registerAll() {
    if (std::getenv("PLAYDESK_BENCH_LONGRUN")) {
        benchmark::RegisterBenchmark("LongRun/Child", LongRunChild)->Iterations(1)->Unit(benchmark::kSecond);
        return 0;
    }
    benchmark::RegisterBenchmark("LongRun/ResidentMemory", LongRunResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
    return 0;
}

const int registered = registerAll();

}  // namespace
