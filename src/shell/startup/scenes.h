#pragma once
// The start scene (build index 0) and the plain scene that stands at index 1 until the main menu
// exists.
#include "engine/core/engine.h"

namespace shell {

// The intro video and its "Loading" label; loads build index 1 behind them.
void buildStartScene(eng::Engine& engine);
// A plain scene with one label in the current language.
void buildPlaceholderMenu(eng::Engine& engine);

}  // namespace shell
