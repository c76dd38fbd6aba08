#include "app/build_list.h"

#include "app/demo/demo_scene.h"
#include "computer/words/words_scene.h"
#include "minigames/pendulum/pendulum_scene.h"
#include "minigames/touchlab/touchlab_scene.h"
#include "shell/menu/menu_scene.h"
#include "shell/rest/rest_scene.h"
#include "shell/startup/scenes.h"

namespace app {

std::vector<eng::SceneInfo> buildList() {
    return {
        {"Start", shell::buildStartScene},
        {"Menu", shell::buildMainMenu},
        {"WordsLandscape", words::buildWordsScene},
        {"PendulumLandscape", pendulum::buildPendulumScene},
        // Developer scenes, not in the menu.
        {"TouchLabLandscape", touchlab::buildTouchLabScene},
        {"Demo", demo::buildDemoScene},
        // The rest screen of the daily play-time limit, on its own (the menu shows it when due).
        {"Rest", shell::buildRestScene},
    };
}

}  // namespace app
