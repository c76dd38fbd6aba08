#pragma once
#include "engine/core/engine.h"

namespace ducks {

// The scene "DuckShooterLandscape": a fairground stall with ducks on three lanes and tomatoes to throw.
void buildDuckShooterScene(eng::Engine& engine);

}  // namespace ducks
