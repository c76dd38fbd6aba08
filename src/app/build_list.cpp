#include "app/build_list.h"

#include "app/demo/demo_scene.h"
#include "computer/words/words_scene.h"
#include "minigames/dino/dino_scene.h"
#include "minigames/ducks/ducks_scene.h"
#include "minigames/fishing/fishing_scene.h"
#include "minigames/knockknock/knockknock_scene.h"
#include "minigames/pendulum/pendulum_scene.h"
#include "minigames/surprisebox/surprisebox_scene.h"
#include "minigames/touchlab/touchlab_scene.h"
#include "shell/menu/menu_scene.h"
#include "shell/startup/scenes.h"

namespace app {

std::vector<eng::SceneInfo> buildList() {
    return {
        {"Start", shell::buildStartScene},
        {"Menu", shell::buildMainMenu},
        {"WordsLandscape", words::buildWordsScene},
        {"PendulumLandscape", pendulum::buildPendulumScene},
        {"DinoMeteoriteLandscape", dino::buildDinoScene},
        {"DuckShooterLandscape", ducks::buildDuckShooterScene},
        {"FishingLandscape", fishing::buildFishingScene},
        {"KnockKnockLandscape", knockknock::buildKnockKnockScene},
        {"SurpriseBoxLandscape", surprisebox::buildSurpriseBoxScene},
        // Developer scenes, not in the menu.
        {"TouchLabLandscape", touchlab::buildTouchLabScene},
        {"Demo", demo::buildDemoScene},
    };
}

}  // namespace app
