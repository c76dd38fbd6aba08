#pragma once
// The balloon game's scene, "BalloonsLandscape": a sky over the whole view (no pretend computer),
// balloons made from a template below the view, the counter at the top, the burst effect.
#include "engine/core/engine.h"

namespace balloons {

inline constexpr const char* SCENE_NAME = "BalloonsLandscape";

void buildBalloonsScene(eng::Engine& engine);

}  // namespace balloons
