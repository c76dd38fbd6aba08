#pragma once
#include "engine/core/engine.h"

namespace knockknock {

// The scene "KnockKnockLandscape": a house front with a door and a doorbell.
void buildKnockKnockScene(eng::Engine& engine);

}  // namespace knockknock
