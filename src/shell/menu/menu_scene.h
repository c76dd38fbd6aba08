#pragma once
// The main menu scene (build index 1): a wide grid of big game icons that a child pages through,
// one per minigame scene of the build list, the welcome voices, paging arrows, the more-apps button
// and a discreet grown-ups' control. It also brings the run's long-lived parts to life: music, ads,
// analytics, the loading screen and the parental gate.
#include "engine/core/engine.h"

namespace shell {

inline constexpr const char* MENU_SCENE_NAME = "Menu";

void buildMainMenu(eng::Engine& engine);

}  // namespace shell
