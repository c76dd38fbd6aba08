#pragma once
#include "engine/core/engine.h"

namespace hamster {

// The scene "RunnerHamsterLandscape": a hamster in its wheel, a cable to a bulb, an energy bar.
void buildRunnerHamsterScene(eng::Engine& engine);

}  // namespace hamster
