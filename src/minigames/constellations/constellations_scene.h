#pragma once
#include "engine/core/engine.h"

namespace constellations {

// The scene "ConstellationsLandscape": a night sky over hills with bunnies; stars to join.
void buildConstellationsScene(eng::Engine& engine);

}  // namespace constellations
