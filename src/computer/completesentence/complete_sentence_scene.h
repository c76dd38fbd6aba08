#pragma once
// The sentence completion game's scene, "CompleteSentenceLandscape": the desktop screen with the
// sentence's picture and the sentence, the three answer keys below, each bound to the game.
#include "engine/core/engine.h"

namespace completesentence {

inline constexpr const char* SCENE_NAME = "CompleteSentenceLandscape";

void buildCompleteSentenceScene(eng::Engine& engine);

}  // namespace completesentence
