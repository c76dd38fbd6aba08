#include "app/build_list.h"

#include "app/demo/demo_scene.h"

namespace app {

std::vector<eng::SceneInfo> buildList() {
    return {
        {"Demo", demo::buildDemoScene},
    };
}

}  // namespace app
