#pragma once
// The sentence building game's scene, "BuildSentenceLandscape": the tablet with the sentence's picture
// and the sentence built so far, and seven word tiles on the desk below it, each bound to the game.
#include "engine/core/engine.h"

namespace buildsentence {

inline constexpr const char* SCENE_NAME = "BuildSentenceLandscape";
// Enough for the longest sentence of every language (seven words).
inline constexpr int TILES = 7;

void buildBuildSentenceScene(eng::Engine& engine);

}  // namespace buildsentence
