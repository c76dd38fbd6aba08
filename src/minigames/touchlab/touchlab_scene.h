#pragma once
// The developer scene "TouchLabLandscape": a playroom of touchable, draggable and animated toys.
#include "engine/core/engine.h"

namespace touchlab {

void buildTouchLabScene(eng::Engine& engine);

}  // namespace touchlab
