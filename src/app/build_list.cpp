#include "app/build_list.h"

#include "app/demo/demo_scene.h"
#include "computer/abc/abc_scene.h"
#include "computer/balloons/balloons_scene.h"
#include "computer/buildsentence/build_sentence_scene.h"
#include "computer/completesentence/complete_sentence_scene.h"
#include "computer/fingerpaint/fingerpaint_scene.h"
#include "computer/frog_jumps/frog_jumps_scene.h"
#include "computer/letters/letters_scene.h"
#include "computer/listening/listening_scene.h"
#include "computer/numbers/numbers_scene.h"
#include "computer/paint/paint_scene.h"
#include "computer/search/search_scene.h"
#include "computer/sums/sums_scene.h"
#include "computer/tracing/tracing_scene.h"
#include "computer/words/words_scene.h"
#include "minigames/constellations/constellations_scene.h"
#include "minigames/dino/dino_scene.h"
#include "minigames/ducks/ducks_scene.h"
#include "minigames/hamster/hamster_scene.h"
#include "minigames/pendulum/pendulum_scene.h"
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
        {letters::SCENE_NAME, letters::buildLettersScene},
        {abc::SCENE_NAME, abc::buildABCScene},
        {completesentence::SCENE_NAME, completesentence::buildCompleteSentenceScene},
        {buildsentence::SCENE_NAME, buildsentence::buildBuildSentenceScene},
        {listening::SCENE_NAME, listening::buildListeningScene},
        {search::SCENE_NAME, search::buildSearchScene},
        {"DinoMeteoriteLandscape", dino::buildDinoScene},
        {"DuckShooterLandscape", ducks::buildDuckShooterScene},
        {numbers::SCENE_NAME, numbers::buildNumbersScene},
        {sums::SCENE_NAME, sums::buildSumsScene},
        {balloons::SCENE_NAME, balloons::buildBalloonsScene},
        {frogjumps::SCENE_NAME, frogjumps::buildFrogJumpsScene},
        {tracing::SCENE_NAME, tracing::buildTracingScene},
        {paint::SCENE_NAME, paint::buildPaintScene},
        {fingerpaint::SCENE_NAME, fingerpaint::buildFingerPaintScene},
        {"RunnerHamsterLandscape", hamster::buildRunnerHamsterScene},
        {"ConstellationsLandscape", constellations::buildConstellationsScene},
        // Developer scenes, not in the menu.
        {"TouchLabLandscape", touchlab::buildTouchLabScene},
        {"Demo", demo::buildDemoScene},
    };
}

}  // namespace app
