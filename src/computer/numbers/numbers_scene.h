#pragma once
// The counting game's scene, "NumbersLandscape": the pretend computer with its desktop screen and
// number keys, eighteen picture places on the screen (six by three, so that no count passes ten, the
// last number key), confetti for a cleared screen, every number key bound to the game.
#include "engine/core/engine.h"

namespace numbers {

inline constexpr const char* SCENE_NAME = "NumbersLandscape";
inline constexpr int COLUMNS = 6, ROWS = 3;

void buildNumbersScene(eng::Engine& engine);

}  // namespace numbers
