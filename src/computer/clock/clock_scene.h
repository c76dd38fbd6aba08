#pragma once
// The clock game's scene, "ClockLandscape": on the desktop screen a window (sky, sun, moon, stars,
// drawn by the lit-screen camera inside the window's frame), the alarm clock and the digital clock;
// no keyboard; below the screen the big button with its arrow and the hint hand. A settable analogue
// clock is built too, hidden with its touches off (the game does not use it).
#include "engine/core/engine.h"

namespace clockgame {

inline constexpr const char* SCENE_NAME = "ClockLandscape";

void buildClockScene(eng::Engine& engine);

}  // namespace clockgame
