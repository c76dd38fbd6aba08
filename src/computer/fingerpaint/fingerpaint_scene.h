#pragma once
// The magic fingers game's scene, "FingerPaintLandscape": the night sky, twelve finger followers
// made from one template, and six crayons (one trail kind each) down the left side.
#include "engine/core/engine.h"

namespace fingerpaint {

inline constexpr const char* SCENE_NAME = "FingerPaintLandscape";
inline constexpr int KINDS = 6;
inline constexpr int CRAYON_LAYER = 9;

void buildFingerPaintScene(eng::Engine& engine);

}  // namespace fingerpaint
