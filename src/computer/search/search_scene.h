#pragma once
// The search game's scene, "SpaceSearchLandscape": the tablet with a night sky on its screen, twelve
// picture places (4 x 3) beside the countdown and the score, and the end panel on the interface
// layer with both results and a big play-again button.
#include "engine/core/engine.h"

namespace search {

inline constexpr const char* SCENE_NAME = "SpaceSearchLandscape";
inline constexpr int COLUMNS = 4, ROWS = 3;

void buildSearchScene(eng::Engine& engine);

}  // namespace search
