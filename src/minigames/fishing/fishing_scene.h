#pragma once
#include "engine/core/engine.h"

namespace fishing {

// The scene "FishingLandscape": fish in a pond, a rod and a basket.
void buildFishingScene(eng::Engine& engine);

}  // namespace fishing
