#pragma once
// "CleanScreenLandscape": five pictures (a character on one of the backgrounds) under dust, the
// hidden 10 x 10 grid of cells that counts what is clean, and the rubbing area inside the screen.
#include "engine/core/engine.h"

namespace cleanscreen {

inline constexpr const char* SCENE_NAME = "CleanScreenLandscape";
// The rubbing area's half sizes: whole steps of the wipe's 0.8, so that its last column and row lie
// on the area's edge and the marks reach over the dust's edge.
inline constexpr float AREA_X = 9.2f, AREA_Y = 4.8f;
inline constexpr int GRID = 10;
inline constexpr float MARK_RADIUS = 0.75f;

void buildCleanScreenScene(eng::Engine& engine);

}  // namespace cleanscreen
