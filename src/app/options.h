#pragma once
// Command-line options of the executable.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace app {

struct Screenshot {
    double time = 0;
    std::string path;
};

struct Options {
    eng::EngineConfig engine;
    std::string scene;        // name or index; empty: the start scene
    double seconds = -1;      // run length; < 0: until quit (windowed) or 10 s (headless)
    long frames = -1;
    double stillAt = -1;      // >= 0: every tween and sound stopped at this time
    std::string inputPath;
    std::vector<Screenshot> screenshots;
    bool help = false;
    bool listScenes = false;
    // When the program started (its main), for the time to the first frame shown.
    std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace app
