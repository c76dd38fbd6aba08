#pragma once
// The addition game's scene, "SumsLandscape": the pretend computer's desktop screen showing two
// groups of things (one to five each, a "+" between), no keyboard; below it three number cards on
// their home places and the answer slot; the hint's hand; touches through a multi-touch dispatcher.
#include "engine/core/engine.h"

namespace sums {

inline constexpr const char* SCENE_NAME = "SumsLandscape";

void buildSumsScene(eng::Engine& engine);

}  // namespace sums
