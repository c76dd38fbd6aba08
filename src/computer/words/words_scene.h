#pragma once
// The word typing game's scene, "WordsLandscape": the pretend computer with its desktop screen and
// alphabet keyboard, the picture and the word on the screen, every letter key bound to the game.
#include "engine/core/engine.h"

namespace words {

inline constexpr const char* SCENE_NAME = "WordsLandscape";

void buildWordsScene(eng::Engine& engine);

}  // namespace words
