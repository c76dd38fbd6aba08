#include "app/runner.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/resource_paths.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/core/display.h"
#include "engine/core/folder_lock.h"
#include "engine/core/frame_loop.h"
#include "engine/render/renderer.h"
#include "engine/input/input.h"
#include "engine/input/script.h"
#include "engine/tween/tween.h"
#include "shell/loading/game_loading_screen.h"

namespace app {

namespace {

// The signal that asked the run to end (TERM, INT), 0 while none has. A signal handler can only
// leave a flag for the frame loop.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

// TERM and INT end the run at the end of its frame, with the trace, the log and the preferences
// closed as on any other end. The handler is used once: a second signal ends the process at once.
void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int sceneFromOption(const std::string& s, const std::vector<eng::SceneInfo>& list) {
    if (s.empty()) return 0;
    long idx = -1;
    auto r = std::from_chars(s.data(), s.data() + s.size(), idx);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return idx >= 0 && idx < long(list.size()) ? int(idx) : -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == s) return int(i);
    return -1;
}

}  // namespace

int run(const Options& options, std::vector<eng::SceneInfo> buildList) {
    Options o = options;
    int start = sceneFromOption(o.scene, buildList);
    if (start < 0) {
        std::fprintf(stderr, "playdesk: no scene '%s' in the build list; scenes:", o.scene.c_str());
        for (size_t i = 0; i < buildList.size(); ++i) std::fprintf(stderr, " %zu:%s", i, buildList[i].name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    eng::InputScript script;
    if (!o.inputPath.empty()) {
        std::string err;
        if (!script.load(o.inputPath, err)) {
            std::fprintf(stderr, "playdesk: bad --input: %s\n", err.c_str());
            return 2;
        }
    }
    if (o.engine.headless) {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (o.seconds < 0 && o.frames < 0) o.seconds = 10;
    }
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "playdesk: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (o.engine.dataDir.empty()) {
        if (char* pref = SDL_GetPrefPath("playdesk", "playdesk")) {
            o.engine.dataDir = pref;
            SDL_free(pref);
        }
    }
    if (o.engine.resourcesDir == "resources") {
        if (char* base = SDL_GetBasePath()) {
            o.engine.resourcesDir = findResources(base);
            SDL_free(base);
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.engine.resourcesDir, ec)) {
        std::fprintf(stderr, "playdesk: no resources folder at %s; pass the folder of the game's resources with --resources DIR\n",
                     o.engine.resourcesDir.c_str());
        SDL_Quit();
        return 1;
    }
    eng::FolderLock dataLock;
    if (!o.engine.dataDir.empty()) {
        std::string why;
        auto got = dataLock.acquire(o.engine.dataDir, why);
        if (got == eng::FolderLock::Result::Busy) {
            std::fprintf(stderr, "playdesk: %s; close it first, or give this one its own folder with --data-dir DIR\n", why.c_str());
            SDL_Quit();
            return 1;
        }
        if (got == eng::FolderLock::Result::Failed) std::fprintf(stderr, "playdesk: %s; going on without the lock\n", why.c_str());
    }
    {
        eng::Engine engine(o.engine);
        auto& display = engine.system<eng::Display>();
        // Every scene is laid out for landscape: phones and tablets keep the screen so.
        if (!o.engine.headless) SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
        if (!display.open("playdesk")) {
            SDL_Quit();
            return 1;
        }
        if (!o.engine.headless && !display.visible())
            std::fprintf(stderr, "playdesk: no display: running without a window (--headless --seconds N for automation)\n");
        engine.system<eng::Renderer>();  // every frame is drawn, even before anything shows
        engine.system<eng::Audio>();  // its device opens once the first frame is shown
        auto& input = engine.system<eng::Input>();
        if (!o.inputPath.empty()) script.attach(engine, input);
        for (auto& s : o.screenshots) display.requestScreenshot(s.time, s.path);
        engine.setBuildList(std::move(buildList));
        engine.loadSceneNow(start);
        // A run started in a game (--scene) has not passed the menu, which makes the loading screen
        // that home and back leave through.
        if (start > GameLoadingScreen::MENU_SCENE) makeLoadingScreen(engine);

        const double dt = engine.frameTime();
        eng::FrameLoop loop(engine, eng::FrameLoop::sdl());
        long frames = 0;
        bool firstLogged = false;
        stopSignal = 0;
        catchStopSignals();
        while (!engine.quitRequested()) {
            if (stopSignal) {
                engine.log().info(std::string("Stopped by signal ") + (stopSignal == SIGTERM ? "TERM" : "INT"));
                break;
            }
            if (o.frames >= 0 && frames >= o.frames) break;
            if (o.seconds >= 0 && engine.time().unscaledTime + 1e-9 >= o.seconds) break;
            if (o.stillAt >= 0 && engine.time().unscaledTime >= o.stillAt) {
                o.stillAt = -1;
                engine.system<eng::Tweens>().killAll();
                for (auto* s : engine.findComponents<eng::AudioSource>()) s->stop();
                engine.log().info("Still: every animation and sound stopped");
            }
            if (o.engine.headless) {
                engine.step(dt);
            } else {
                if (display.minimized()) SDL_WaitEventTimeout(nullptr, 100);  // no busy loop while hidden
                // A run for a given time ends on time, even while asleep.
                if (o.seconds >= 0) loop.setMaxSleep(std::clamp(o.seconds - engine.time().unscaledTime, 0.0, 1.0));
                loop.runFrame();
                if (!firstLogged && display.firstShown()) {
                    firstLogged = true;
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*display.firstShown() - o.launched);
                    engine.log().info("First frame shown " + std::to_string(ms.count()) + " ms after launch");
                }
            }
            ++frames;
        }
        if (!o.engine.headless)
            engine.log().info("Frames: " + std::to_string(loop.frames()) + " stepped, " +
                              std::to_string(engine.system<eng::Renderer>().presentedFrames()) + " drawn, " +
                              std::to_string(int(loop.sleptSeconds() * 1000)) + " ms asleep");
    }
    SDL_Quit();
    return 0;
}

}  // namespace app
