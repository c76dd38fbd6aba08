#include "engine/render/types.h"

namespace eng::sorting {

int layerOrder(std::string_view name) {
    if (name == "Back") return Back;
    if (name == "Background") return Background;
    if (name == "Defaul") return Defaul;
    if (name == "FrontUI") return FrontUI;
    return Default;
}

bool isKnownLayer(std::string_view name) {
    return name == "Back" || name == "Background" || name == "Defaul" || name == "Default" || name == "FrontUI";
}

}  // namespace eng::sorting
