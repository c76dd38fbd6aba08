#pragma once
// The colouring game's scene, "PaintLandscape": a white page with one of ten line pictures (their
// paintable regions read from "Minigames/Paint/regions"), the crayon holder on the left and the
// next-picture button on the right.
#include "engine/core/engine.h"

namespace paint {

inline constexpr const char* SCENE_NAME = "PaintLandscape";
inline constexpr const char* REGIONS = "Minigames/Paint/regions";
inline constexpr int PICTURE_ORDER = 10;  // line pictures on "Background"; paint goes one below

void buildPaintScene(eng::Engine& engine);

}  // namespace paint
