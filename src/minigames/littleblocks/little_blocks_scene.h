#pragma once
// "LittleBlocksLandscape": six cube characters on the playroom floor, with walls and a ceiling
// around them so that nothing is thrown out of reach.
#include "engine/core/engine.h"

namespace littleblocks {

inline constexpr const char* SCENE_NAME = "LittleBlocksLandscape";
inline constexpr float BLOCK_SIZE = 1.7f;
inline constexpr float FLOOR_Y = -3.6f;  // the top of the floor

void buildLittleBlocksScene(eng::Engine& engine);

}  // namespace littleblocks
