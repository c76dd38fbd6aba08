#pragma once
#include "engine/core/engine.h"

namespace pendulum {

// The scene "PendulumLandscape": five character balls on strings under a beam.
void buildPendulumScene(eng::Engine& engine);

}  // namespace pendulum
