#pragma once
// The windowed frame loop: steps the engine with the real time that passed, and while nothing is
// due (Engine::secondsUntilDue) sleeps in the platform's wait for an event, up to the next due time,
// instead of spinning at the frame rate. Headless runs step their fixed clock instead.
#include <cstdint>
#include <functional>

#include "engine/core/engine.h"

namespace eng {

// What the loop needs of the platform; tests give a fake clock.
struct LoopPlatform {
    std::function<double()> now;               // seconds, monotonic
    std::function<void(double seconds)> wait;  // until an event comes or `seconds` pass
    std::function<void(double seconds)> delay; // plain sleep
};

class FrameLoop {
public:
    FrameLoop(Engine& engine, LoopPlatform platform);
    // SDL's clock and SDL_WaitEventTimeout.
    static LoopPlatform sdl();

    // One frame, then a wait until the next one is due.
    void runFrame();
    // The longest single sleep, so that anything the engine cannot see coming is late by at most this.
    void setMaxSleep(double s) { maxSleep_ = s; }
    int64_t frames() const { return frames_; }
    int64_t sleeps() const { return sleeps_; }
    double sleptSeconds() const { return slept_; }

private:
    Engine& engine_;
    LoopPlatform p_;
    double last_ = 0;
    bool first_ = true;
    double maxSleep_ = 1.0;
    int64_t frames_ = 0, sleeps_ = 0;
    double slept_ = 0;
};

}  // namespace eng
