#pragma once
#include "engine/core/engine.h"

namespace frogs {

// The scene "FrogsLandscape": a night pond, the child's frog on the left, the computer's on the right.
void buildFrogsScene(eng::Engine& engine);

}  // namespace frogs
