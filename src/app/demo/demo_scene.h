#pragma once
#include "engine/core/engine.h"

namespace demo {

// A developer scene that shows the engine at work.
void buildDemoScene(eng::Engine& engine);

}  // namespace demo
