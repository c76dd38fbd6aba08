#pragma once
// The free alphabet game's scene, "ABCLandscape": the old-style computer with the alphabet keyboard,
// 26 lively things per language on its screen (each loading its picture when first shown), the word
// below them, a hand bobbing over the keys as the press-a-key prompt and a small tapping hand in a
// corner of the screen.
#include "engine/core/engine.h"

namespace abc {

inline constexpr const char* SCENE_NAME = "ABCLandscape";

void buildABCScene(eng::Engine& engine);

}  // namespace abc
