#pragma once
#include "engine/core/engine.h"

namespace surprisebox {

// The scene "SurpriseBoxLandscape": a magic box on a stage, with onlookers.
void buildSurpriseBoxScene(eng::Engine& engine);

}  // namespace surprisebox
