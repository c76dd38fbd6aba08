#include "engine/core/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

FrameLoop::FrameLoop(Engine& engine, LoopPlatform platform) : engine_(engine), p_(std::move(platform)) {}

LoopPlatform FrameLoop::sdl() {
    LoopPlatform p;
    p.now = [] { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); };
    p.wait = [](double s) { SDL_WaitEventTimeout(nullptr, int(std::ceil(std::max(0.0, s) * 1000.0))); };
    p.delay = [](double s) { SDL_Delay(uint32_t(std::max(0.0, s) * 1000.0)); };
    return p;
}

void FrameLoop::runFrame() {
    const double frame = engine_.frameTime();
    double now = p_.now();
    if (first_) {
        last_ = now - frame;
        first_ = false;
    }
    double real = now - last_;
    last_ = now;
    engine_.step(real);
    ++frames_;
    if (engine_.quitRequested()) return;
    double after = p_.now();
    double spent = after - now;
    double due = engine_.secondsUntilDue();
    if (due > frame) {
        // Nothing to do before `due`: sleep until then or until input comes. The time slept is
        // skipped on the engine's clock, so that the next frame's step is a frame's, not a stall's.
        p_.wait(std::min(due, maxSleep_));
        double woke = p_.now();
        double slept = woke - after;
        ++sleeps_;
        slept_ += slept;
        engine_.skipIdleTime(slept);
        last_ += slept;
        return;
    }
    // Ambient motion alone: the next frame waits longer, but any input ends the wait.
    const double pace = engine_.framePace();
    if (pace > frame) {
        if (spent < pace) p_.wait(pace - spent);
        return;
    }
    // Presenting with vsync paces the loop where it works; where it does not (or nothing was
    // presented), this keeps it to the frame rate.
    if (spent < frame) p_.delay(frame - spent);
}

}  // namespace eng
