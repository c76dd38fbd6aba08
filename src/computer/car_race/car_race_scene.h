#pragma once
// The car race's scene, "CarRaceLandscape": the race is seen only through the lit screen of the
// desktop computer (its own world, drawn by the lit-screen camera, which follows the car); the `Game`
// keys choose one of three cars, every `ABC` key jumps.
#include "engine/core/engine.h"

namespace carrace {

inline constexpr const char* SCENE_NAME = "CarRaceLandscape";
inline constexpr float VISIBLE_WIDTH = 16;
// The layer of the road's colliders, which the wheels' rays look for.
inline constexpr int GROUND_LAYER = 9;

// The road's surface height at x across a piece of a kind ("flat", "hill", "climb"), x from -4 to 4;
// the pictures are drawn from the same curve.
float surface(const std::string& kind, float x);

void buildCarRaceScene(eng::Engine& engine);

}  // namespace carrace
