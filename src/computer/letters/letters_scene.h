#pragma once
// The first-letter game's scene, "LettersLandscape": the pretend computer with its desktop screen and
// alphabet keyboard, the picture and the word on the screen, every letter key bound to the game.
#include "engine/core/engine.h"

namespace letters {

inline constexpr const char* SCENE_NAME = "LettersLandscape";

void buildLettersScene(eng::Engine& engine);

}  // namespace letters
