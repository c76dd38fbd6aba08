#include "engine/render/types.h"

namespace eng::sorting {

int layerOrder(std::string_view name) {
    if (name == "Background") return Background;
    if (name == "FrontUI") return FrontUI;
    return Default;
}

bool isKnownLayer(std::string_view name) { return name == "Background" || name == "Default" || name == "FrontUI"; }

}  // namespace eng::sorting
