#pragma once
// "PropsLabLandscape", a developer scene (not in the menu) that shows the presentation helpers
// together: a scrolling backdrop and clouds, a rocket button that launches fireworks from the bottom
// panel, a pair of teleporters with a ball, a rocket collecting stars and bumping clouds, footsteps,
// eyes that follow the finger and a lure on a rope.
#include "engine/core/engine.h"

namespace propslab {

inline constexpr const char* SCENE_NAME = "PropsLabLandscape";

void buildPropsLabScene(eng::Engine& engine);

}  // namespace propslab
