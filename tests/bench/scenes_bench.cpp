// What the game costs, measured the same way every time (reports only, never asserts):
//   Scene/<name>         per scene of the build list: simulation per frame (median, 99th percentile)
//                        over 30 s of game time with scripted input, drawing per frame by the
//                        headless software rasterizer at 1280x720, and the cost of building it
//   Startup/FirstFrame   engine start to the first drawn frame of the start scene
//   Startup/MenuCold     the menu's first build in a run (the run's long-lived parts come to life)
//   Tour/PeakMemory      peak resident memory of a child process touring every scene
//   Scene/<name>/1080p, /1440p  the scene's whole frame drawn at 1920x1080 and 2560x1440
//   Startup/WindowFirstFrame  launch to the first frame shown in a window (needs a display)
//   MenuIdle/CpuPerSecond  CPU time per second of the game showing the menu in a window
//   MenuIdle/StillCpuPerSecond  the same with every animation and sound stopped
//                        (needs a display: tools/bench runs it under Xvfb when there is none)
//   WindowIdle/<name>    the same for every scene of the build list, left alone for 10 s
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/build_list.h"
#include "engine/render/renderer.h"
#include "engine/services/ads.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "support/headless.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStart = 0, kMenu = 1;
constexpr int kFps = 60;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(std::clamp(p, 0.0, 1.0) * double(v.size() - 1) + 0.5);
    return v[i];
}

// The same touches and keys on every run: a tap every quarter second over a grid of the middle
// of the screen (the corners hold the home button), a slow drag across every three seconds, two
// fingers held now and then, a letter key three times a second. Without taps (the menu, whose
// icons would open a game) the drags page through it.
class ScriptedChild {
public:
    explicit ScriptedChild(testkit::Headless& h, bool taps = true) : h_(h), taps_(taps) {}

    void beforeFrame(int f) {
        if (!taps_) {
        } else if (f % 15 == 0) {
            int k = (f / 15) % 20;
            tap_ = {0.2f + 0.6f * float(k % 5) / 4.0f, 0.25f + 0.55f * float(k / 5) / 3.0f};
            h_.touchDown(0, tap_.x, tap_.y);
        } else if (f % 15 == 3) {
            h_.touchUp(0, tap_.x, tap_.y);
        }
        int d = f % 180;
        if (d == 90) h_.touchDown(1, 0.2f, 0.5f);
        else if (d > 90 && d < 150) h_.touchMove(1, 0.2f + 0.6f * float(d - 90) / 60.0f, 0.5f);
        else if (d == 150) h_.touchUp(1, 0.8f, 0.5f);
        int t = f % 240;
        if (!taps_) {
        } else if (t == 200) {
            h_.touchDown(2, 0.35f, 0.4f);
            h_.touchDown(3, 0.65f, 0.6f);
        } else if (t == 230) {
            h_.touchUp(2, 0.35f, 0.4f);
            h_.touchUp(3, 0.65f, 0.6f);
        }
        if (f % 20 == 10) h_.key(std::string(1, char('a' + (f / 20) % 26)));
    }

    void release() {
        for (int finger = 0; finger < 4; ++finger) h_.touchUp(finger, 0.5f, 0.5f);
        h_.frames(1);
    }

private:
    testkit::Headless& h_;
    bool taps_;
    eng::Vec2 tap_{0.5f, 0.5f};
};

testkit::HeadlessOptions fullScreen() { return {.fps = kFps, .width = 1280, .height = 720, .seed = 1}; }

GameLoadingScreen* loadingScreen() { return GameLoadingScreen::myGameLoadingScreen.get(); }

void settle(testkit::Headless& h) {
    for (int f = 0; f < 30 * kFps; ++f) {
        GameLoadingScreen* ls = loadingScreen();
        if (!ls || !ls->onTransition) return;
        h.frames(1);
    }
}

// ---- per scene ----

void sceneCosts(benchmark::State& state, int index) {
    const double seconds = 30;
    const int drawEvery = 10;
    for (auto _ : state) {
        testkit::Headless h(fullScreen());
        auto& e = h.engine();
        e.setBuildList(app::buildList());
        auto& renderer = e.system<eng::Renderer>();
        // The menu first, so that the run's long-lived parts are there as when a child plays; the
        // start scene runs at launch, before them.
        if (index != kStart) {
            e.loadSceneNow(kMenu);
            h.seconds(1);
        }
        auto t = Clock::now();
        e.loadSceneNow(index);
        double build = msSince(t);
        t = Clock::now();
        h.frames(1);
        double firstFrame = msSince(t);

        ScriptedChild child(h, index != kMenu);
        std::vector<double> sim, draw;
        const int frames = int(seconds * kFps);
        sim.reserve(size_t(frames));
        int left = -1;
        // Frames of this scene only: the start scene opens the menu after its intro, a game may end.
        for (int f = 0; f < frames; ++f) {
            child.beforeFrame(f);
            t = Clock::now();
            h.frames(1);
            double spent = msSince(t);
            if (e.activeSceneIndex() != index) {
                left = f;
                break;
            }
            sim.push_back(spent);
            if (f % drawEvery == 0) {
                t = Clock::now();
                renderer.drawFrame(true);
                draw.push_back(msSince(t));
            }
        }
        child.release();
        state.counters["sim_median_ms"] = percentile(sim, 0.5);
        state.counters["sim_p99_ms"] = percentile(sim, 0.99);
        state.counters["draw_median_ms"] = percentile(draw, 0.5);
        state.counters["draw_p99_ms"] = percentile(draw, 0.99);
        state.counters["build_ms"] = build;
        state.counters["first_frame_ms"] = firstFrame;
        // A scene the script left (a game that ends, the start scene that opens the menu): when.
        if (left >= 0) state.counters["left_after_s"] = double(left) / kFps;
        state.counters["objects"] = double(e.liveObjectCount());
    }
}

// Profiling aid: the menu and the scene built in turn, the scene's builds timed.
void sceneBuildLoop(benchmark::State& state, int index) {
    std::vector<double> build;
    testkit::Headless h(fullScreen());
    auto& e = h.engine();
    e.setBuildList(app::buildList());
    for (auto _ : state) {
        e.loadSceneNow(kMenu);
        h.frames(2);
        auto t = Clock::now();
        e.loadSceneNow(index);
        build.push_back(msSince(t));
        h.frames(2);
    }
    state.counters["build_median_ms"] = percentile(build, 0.5);
    if (!build.empty()) state.counters["build_first_ms"] = build.front();
}

// The scene's whole frame at a larger screen: built there (after the menu), played a second with
// the scripted child, then drawn whole every few frames.
void bigScreenDraw(benchmark::State& state, int index, int w, int hgt) {
    for (auto _ : state) {
        testkit::Headless h({.fps = kFps, .width = w, .height = hgt});
        auto& e = h.engine();
        e.setBuildList(app::buildList());
        auto& renderer = e.system<eng::Renderer>();
        if (index != kStart) {
            e.loadSceneNow(kMenu);
            h.seconds(1);
        }
        e.loadSceneNow(index);
        ScriptedChild child(h, index != kMenu);
        std::vector<double> draw;
        for (int f = 0; f < 2 * kFps; ++f) {
            child.beforeFrame(f);
            h.frames(1);
            if (f >= kFps && f % 6 == 0) {
                auto t = Clock::now();
                renderer.drawFrame(true);
                draw.push_back(msSince(t));
            }
        }
        child.release();
        state.counters["draw_median_ms"] = percentile(draw, 0.5);
        state.counters["draw_p99_ms"] = percentile(draw, 0.99);
    }
}

// ---- start-up ----

void StartupFirstFrame(benchmark::State& state) {
    std::vector<double> samples;
    for (auto _ : state) {
        auto t = Clock::now();
        auto h = std::make_unique<testkit::Headless>(fullScreen());
        h->engine().setBuildList(app::buildList());
        h->engine().loadSceneNow(kStart);
        h->frames(1);
        h->engine().system<eng::Renderer>().drawFrame(true);
        samples.push_back(msSince(t));
        // Tear-down is not part of the start.
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
}

void StartupMenuCold(benchmark::State& state) {
    std::vector<double> build, first;
    for (auto _ : state) {
        state.PauseTiming();
        {
            testkit::Headless h(fullScreen());
            h.engine().setBuildList(app::buildList());
            state.ResumeTiming();
            auto t = Clock::now();
            h.engine().loadSceneNow(kMenu);
            build.push_back(msSince(t));
            t = Clock::now();
            h.frames(1);
            first.push_back(msSince(t));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["build_median_ms"] = percentile(build, 0.5);
    state.counters["first_frame_median_ms"] = percentile(first, 0.5);
}

// ---- child processes ----

struct ChildRun {
    bool ok = false;
    double userS = 0, systemS = 0, wallS = 0;
    long maxRssKb = 0;
};

// Runs a program to its end; its output goes to `output` (a file path) or nowhere.
ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                  const std::vector<std::string>& dropEnv, const std::string& output = "/dev/null") {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        std::string kv = *p;
        bool drop = false;
        for (auto& d : dropEnv)
            if (kv.rfind(d + "=", 0) == 0) drop = true;
        if (!drop) env.push_back(kv);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    ChildRun r;
    pid_t pid = 0;
    // The child's output would mix with the report.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    auto t = Clock::now();
    int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return r;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid) return r;
    r.wallS = msSince(t) / 1000.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.userS = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
    r.systemS = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
    r.maxRssKb = ru.ru_maxrss;
    return r;
}

// The tour itself, run in a child process of its own (PLAYDESK_BENCH_TOUR=1) so that its peak
// memory is its own: the start scene into the menu, then every scene through the loading screen
// with the scripted child, drawn as on a screen, and back to the menu.
void TourChild(benchmark::State& state) {
    for (auto _ : state) {
        testkit::Headless h(fullScreen());
        auto& e = h.engine();
        auto list = app::buildList();
        e.setBuildList(list);
        auto& renderer = e.system<eng::Renderer>();
        // Play in the scene now shown, until it hands over to another.
        auto play = [&](double seconds) {
            const int scene = e.activeSceneIndex();
            ScriptedChild child(h, scene != kMenu);
            for (int f = 0; f < int(seconds * kFps) && e.activeSceneIndex() == scene; ++f) {
                child.beforeFrame(f);
                renderer.setAlwaysDraw(f % 4 == 0);
                h.frames(1);
            }
            renderer.setAlwaysDraw(false);
            child.release();
        };
        e.loadSceneNow(kStart);
        play(20);
        h.seconds(2);
        settle(h);
        if (e.activeSceneIndex() != kMenu) {
            std::fprintf(stderr, "tour: the start scene did not open the menu (in %s)\n", e.activeSceneName().c_str());
            std::exit(3);
        }
        for (size_t i = kMenu + 1; i < list.size(); ++i) {
            if (GameLoadingScreen* ls = loadingScreen()) ls->doTransitionToMg(list[i].name);
            else e.loadScene(int(i));
            h.frames(2);
            settle(h);
            // A tour that missed a scene is no figure: the parent reports the failed child.
            if (e.activeSceneName() != list[i].name) {
                std::fprintf(stderr, "tour: %s did not open (in %s)\n", list[i].name.c_str(), e.activeSceneName().c_str());
                std::exit(3);
            }
            play(10);
            settle(h);
            if (e.activeSceneIndex() > kMenu) HomeButtonScript::OnChangeScene(e);
            else if (GameLoadingScreen* ls = loadingScreen()) ls->doTransitionToMain();
            h.frames(2);
            settle(h);
            if (auto* ads = e.findSystem<eng::MobileAds>(); ads && ads->showing())
                for (int f = 0; f < 10 * kFps && !ads->closeFullScreen(); ++f) h.frames(1);
        }
    }
    // The peak of this process's own pages. wait4's figure is no good here: the spawn shares the
    // parent's pages until exec, and the kernel keeps the larger of the two peaks.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) std::printf("\ntour_peak_kb=%ld\n", std::atol(line.c_str() + 6));
    std::fflush(stdout);
}

std::string selfExecutable() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

void TourPeakMemory(benchmark::State& state) {
    ChildRun r;
    testkit::TempDir dir;
    const std::string output = dir.path() + "/tour.txt";
    for (auto _ : state)
        r = runChild({selfExecutable(), "--benchmark_filter=^Tour/Child", "--benchmark_format=json"},
                     {"PLAYDESK_BENCH_TOUR=1"}, {}, output);
    if (!r.ok) {
        state.SkipWithError("the tour's child process failed");
        return;
    }
    const std::string text = testkit::readFile(output);
    const size_t at = text.find("tour_peak_kb=");
    const long peakKb = at == std::string::npos ? r.maxRssKb : std::atol(text.c_str() + at + 13);
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    state.counters["tour_wall_s"] = r.wallS;
}

// A window needs a display: without one the benchmark says so and is skipped.
bool haveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    state.SkipWithError("no display (run it under xvfb-run; tools/bench does)");
    return false;
}

// The environment of a game run in a window (no sound card; `renderer` as SDL_RENDER_DRIVER, empty
// for SDL's choice), and the variables of ours it replaces.
std::vector<std::string> windowEnv(const std::string& renderer) {
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
    if (!renderer.empty()) env.push_back("SDL_RENDER_DRIVER=" + renderer);
    // Else SDL may show a software renderer's frames through OpenGL (Mesa's threads under Xvfb).
    if (renderer == "software") env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    return env;
}
const std::vector<std::string> kWindowEnvReplaced = {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_RENDER_DRIVER",
                                                     "SDL_FRAMEBUFFER_ACCELERATION"};

// The game in a window on the menu for a while: CPU time per second of a 12 s run minus a 2 s
// run, so that start-up is left out. `renderer`: SDL's choice (a GPU, or under Xvfb OpenGL drawn
// in software by Mesa), or SDL's software renderer straight into the window (the game then draws
// with its own rasterizer).
// `still` >= 0: every animation and sound is stopped at that time (--still), and the runs are 6 s
// and 16 s, so that the 10 s measured have nothing moving (the menu's welcome voices have ended).
void windowIdleCpu(benchmark::State& state, const std::string& renderer, const std::string& scene, double still = -1) {
    if (!haveDisplay(state)) return;
    testkit::TempDir data;
    const std::string log = data.path() + "/out.txt";
    auto runFor = [&](double seconds) {
        std::vector<std::string> args = {PLAYDESK_EXECUTABLE, "--scene", scene, "--seconds", std::to_string(seconds), "--size",
                                         "1280x720", "--data-dir", data.path(), "--resources", PLAYDESK_RESOURCES_DIR};
        if (still >= 0) args.insert(args.end(), {"--still", std::to_string(still)});
        return runChild(args, windowEnv(renderer), kWindowEnvReplaced, log);
    };
    const double from = still >= 0 ? 6 : 2;
    ChildRun shortRun, longRun;
    for (auto _ : state) {
        shortRun = runFor(from);
        longRun = runFor(from + 10);
    }
    if (!shortRun.ok || !longRun.ok) {
        state.SkipWithError("the game did not run in a window");
        return;
    }
    // The game's own line about its window, for the report.
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char line[512];
        long stepped = -1, drawn = -1;
        while (std::fgets(line, sizeof line, f)) {
            std::string l = line;
            if (l.find("Display: ") != std::string::npos) {
                size_t from = l.find("Display: ") + 9, to = l.find_last_not_of("\r\n") + 1;
                state.SetLabel(l.substr(from, to > from ? to - from : 0));
            }
            // "Frames: N stepped, M drawn, ...": how many of the long run's frames were drawn.
            if (size_t at = l.find("Frames: "); at != std::string::npos)
                std::sscanf(l.c_str() + at, "Frames: %ld stepped, %ld drawn", &stepped, &drawn);
        }
        if (stepped >= 0) state.counters["frames_stepped"] = double(stepped);
        if (drawn >= 0) state.counters["frames_drawn"] = double(drawn);
        std::fclose(f);
    }
    double cpu = (longRun.userS + longRun.systemS) - (shortRun.userS + shortRun.systemS);
    state.counters["cpu_s_per_s"] = cpu / 10.0;
    state.counters["cpu_percent"] = cpu / 10.0 * 100.0;
}

// The game started in a window, to its first frame shown (the game's own figure, from its main),
// and the whole run of three frames from the spawn to the exit.
void StartupWindowFirstFrame(benchmark::State& state, const std::string& renderer) {
    if (!haveDisplay(state)) return;
    testkit::TempDir data;
    const std::string log = data.path() + "/out.txt";
    std::vector<double> shown, whole;
    for (auto _ : state) {
        ChildRun r = runChild({PLAYDESK_EXECUTABLE, "--frames", "3", "--size", "1280x720", "--data-dir", data.path(),
                               "--resources", PLAYDESK_RESOURCES_DIR},
                              windowEnv(renderer), kWindowEnvReplaced, log);
        const std::string text = testkit::readFile(log);
        const size_t at = text.find("First frame shown ");
        if (!r.ok || at == std::string::npos) {
            state.SkipWithError("the game showed no frame in a window");
            return;
        }
        shown.push_back(std::atof(text.c_str() + at + 18));
        whole.push_back(r.wallS * 1000.0);
    }
    state.counters["first_frame_ms"] = percentile(shown, 0.5);
    state.counters["first_frame_max_ms"] = *std::max_element(shown.begin(), shown.end());
    state.counters["three_frames_spawn_to_exit_ms"] = percentile(whole, 0.5);
}

// Registered by hand: one benchmark per scene of the build list, the tour's child only in its
// own process.
int registerAll() {
    if (const char* tour = std::getenv("PLAYDESK_BENCH_TOUR"); tour && std::string(tour) == "1") {
        benchmark::RegisterBenchmark("Tour/Child", TourChild)->Iterations(1)->Unit(benchmark::kSecond);
        return 0;
    }
    auto list = app::buildList();
    for (size_t i = 0; i < list.size(); ++i) {
        benchmark::RegisterBenchmark(("Scene/" + list[i].name).c_str(),
                                     [i](benchmark::State& s) { sceneCosts(s, int(i)); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
        if (std::getenv("PLAYDESK_BENCH_BUILDLOOP"))
            benchmark::RegisterBenchmark(("BuildLoop/" + list[i].name).c_str(),
                                         [i](benchmark::State& s) { sceneBuildLoop(s, int(i)); })
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Scene/" + list[i].name + "/1080p").c_str(),
                                     [i](benchmark::State& s) { bigScreenDraw(s, int(i), 1920, 1080); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Scene/" + list[i].name + "/1440p").c_str(),
                                     [i](benchmark::State& s) { bigScreenDraw(s, int(i), 2560, 1440); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    benchmark::RegisterBenchmark("Startup/FirstFrame", StartupFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Startup/MenuCold", StartupMenuCold)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Tour/PeakMemory", TourPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("MenuIdle/CpuPerSecond", [](benchmark::State& s) { windowIdleCpu(s, "", "Menu"); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Startup/WindowFirstFrame",
                                 [](benchmark::State& s) { StartupWindowFirstFrame(s, ""); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Startup/WindowFirstFrameSoftwareRenderer",
                                 [](benchmark::State& s) { StartupWindowFirstFrame(s, "software"); })
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MenuIdle/StillCpuPerSecond", [](benchmark::State& s) { windowIdleCpu(s, "", "Menu", 1.5); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("MenuIdle/CpuPerSecondSoftwareRenderer",
                                 [](benchmark::State& s) { windowIdleCpu(s, "software", "Menu"); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    for (const auto& info : list)
        benchmark::RegisterBenchmark(("WindowIdle/" + info.name).c_str(),
                                     [name = info.name](benchmark::State& s) { windowIdleCpu(s, "", name); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return 0;
}

const int registered = registerAll();

}  // namespace
