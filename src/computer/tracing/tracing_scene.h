#pragma once
// The letter tracing game's scene, "LetterTracingLandscape": the pretend computer's tablet with no
// keyboard, the 26 letters made from their stroke table, the brush, the guide hand, the colour
// palette and the celebration confetti.
#include "engine/core/engine.h"

namespace tracing {

inline constexpr const char* SCENE_NAME = "LetterTracingLandscape";

// Sizes that make the checkpoints work with the point query (which answers the most recently made
// of overlapping colliders): the start lies in checkpoint 0 alone, neighbours overlap, and each
// checkpoint is the answer along a stretch longer than a finger moves in a frame.
inline constexpr float CHECKPOINT_RADIUS = 0.6f;
inline constexpr float CHECKPOINT_SPACING = 0.9f;
inline constexpr float GUIDE_DOT_SPACING = 0.75f;
// Letters are built at this scale (their bounce ends there).
inline constexpr float LETTER_SCALE = 1.7f;

void buildTracingScene(eng::Engine& engine);

}  // namespace tracing
