#pragma once
#include "engine/core/engine.h"

namespace saucer {

// The scene "AlienAbductionLandscape": a saucer over eight scrolling layers of countryside.
void buildAlienAbductionScene(eng::Engine& engine);

}  // namespace saucer
