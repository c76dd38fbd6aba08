#pragma once
#include <vector>

#include "app/options.h"

namespace app {

// Runs the game with these options; returns the process exit code.
int run(const Options& options, std::vector<eng::SceneInfo> buildList);

}  // namespace app
