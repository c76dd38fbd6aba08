#pragma once
// The jumping frog game's scene, "FrogJumpsLandscape": the pond backdrop behind the pretend computer
// (the room is hidden), the number keys, and on the desktop screen a pond of its own, drawn by the
// lit-screen camera: sky, clouds, water with two glints, four ground tiles and the frog.
#include "engine/core/engine.h"

namespace frogjumps {

inline constexpr const char* SCENE_NAME = "FrogJumpsLandscape";
// The pond's width shown across the lit screen: x from -6.24 to 6.24.
inline constexpr float VISIBLE_WIDTH = 12.48f;

void buildFrogJumpsScene(eng::Engine& engine);

}  // namespace frogjumps
