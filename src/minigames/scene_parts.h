#pragma once
// Pieces that the touch minigames' scenes build alike: a picture at a place, and the backdrop
// that fills a 16:9 view with ground below it for taller screens.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace minigames {

// An object named `name` showing `picture` at `pos` (local to `parent`), scaled, at a sorting order.
eng::Object* sprite(eng::Engine& e, const std::string& name, const char* picture, eng::Vec3 pos, float scale,
                    int order, eng::Object* parent = nullptr);

struct Backdrop {
    const char* name = "background";
    const char* picture = nullptr;
    float z = 10;
    eng::Vec2 cover{19.2f, 10.8f};  // the picture covers at least this much of the world
    eng::Color ground;              // the band below it, seen on screens taller than 16:9
    float groundY = -8.0f, groundHeight = 5.6f;
    const char* groundName = "ground-fill";
};

// The background picture on the "Background" layer and the ground band behind and below it.
eng::Object* backdrop(eng::Engine& e, const Backdrop& b);

}  // namespace minigames
