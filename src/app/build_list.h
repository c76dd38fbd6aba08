#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace app {

// Every scene of the game in build order: the start scene at 0, the menu at 1.
std::vector<eng::SceneInfo> buildList();

}  // namespace app
