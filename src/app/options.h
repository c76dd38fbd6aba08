#pragma once
// Command-line options of the executable.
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
    std::string inputPath;
    std::vector<Screenshot> screenshots;
    bool help = false;
    bool listScenes = false;
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace app
