#pragma once
#include "engine/core/engine.h"

namespace dino {

// The scene "DinoMeteoriteLandscape": a dinosaur on the hills under falling meteorites.
void buildDinoScene(eng::Engine& engine);

}  // namespace dino
