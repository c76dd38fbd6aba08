#pragma once
// The listening game's scene, "ListeningLandscape": the desktop screen with a listening ear and the
// name of the thing asked for, the four picture keys below, each bound to the game.
#include "engine/core/engine.h"

namespace listening {

inline constexpr const char* SCENE_NAME = "ListeningLandscape";

void buildListeningScene(eng::Engine& engine);

}  // namespace listening
