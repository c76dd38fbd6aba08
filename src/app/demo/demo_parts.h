#pragma once
#include "engine/core/engine.h"

namespace demo {

// Each engine module shows itself in the demo scene from a file of its own.
void addDrawingDemo(eng::Engine& engine);    // sprites, layers, line, particles, mask, canvas, text
void addMotionDemo(eng::Engine& engine);     // physics and tweens
void addSoundDemo(eng::Engine& engine);      // a tone
void addCharacterDemo(eng::Engine& engine);  // skeletal character, animator

}  // namespace demo
