#pragma once
// One quiet headless engine for the whole fuzzing run (parsers that report through the log or
// look things up in the resources need one); its log is emptied before each input.
#include <cstdlib>

#include "engine/core/engine.h"

namespace fuzzing {

inline eng::Engine& engine() {
    static eng::Engine* e = [] {
        eng::EngineConfig c;
        c.headless = true;
        c.echoLog = false;
        c.lang = "en";
        c.seed = 1;  // a found input replays exactly
        c.resourcesDir = PLAYDESK_RESOURCES_DIR;
        return new eng::Engine(c);  // never torn down: the fuzzer exits from inside its loop
    }();
    e->log().clear();
    return *e;
}

// Stops the run with a crash report when an invariant of the code under test does not hold.
inline void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace fuzzing
