#include "app/build_list.h"

#include "app/demo/demo_scene.h"
#include "computer/abc/abc_scene.h"
#include "computer/balloons/balloons_scene.h"
#include "computer/buildsentence/build_sentence_scene.h"
#include "computer/car_race/car_race_scene.h"
#include "computer/clock/clock_scene.h"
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
#include "minigames/cleanscreen/clean_screen_scene.h"
#include "minigames/constellations/constellations_scene.h"
#include "minigames/dino/dino_scene.h"
#include "minigames/ducks/ducks_scene.h"
#include "minigames/fishing/fishing_scene.h"
#include "minigames/frogs/frogs_scene.h"
#include "minigames/hamster/hamster_scene.h"
#include "minigames/knockknock/knockknock_scene.h"
#include "minigames/littleblocks/little_blocks_scene.h"
#include "minigames/pendulum/pendulum_scene.h"
#include "minigames/propslab/propslab_scene.h"
#include "minigames/saucer/saucer_scene.h"
#include "minigames/surprisebox/surprisebox_scene.h"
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
        {letters::SCENE_NAME, letters::buildLettersScene},
        {abc::SCENE_NAME, abc::buildABCScene},
        {completesentence::SCENE_NAME, completesentence::buildCompleteSentenceScene},
        {buildsentence::SCENE_NAME, buildsentence::buildBuildSentenceScene},
        {listening::SCENE_NAME, listening::buildListeningScene},
        {search::SCENE_NAME, search::buildSearchScene},
        {"DinoMeteoriteLandscape", dino::buildDinoScene},
        {"DuckShooterLandscape", ducks::buildDuckShooterScene},
        {"FishingLandscape", fishing::buildFishingScene},
        {"KnockKnockLandscape", knockknock::buildKnockKnockScene},
        {"SurpriseBoxLandscape", surprisebox::buildSurpriseBoxScene},
        {numbers::SCENE_NAME, numbers::buildNumbersScene},
        {sums::SCENE_NAME, sums::buildSumsScene},
        {balloons::SCENE_NAME, balloons::buildBalloonsScene},
        {frogjumps::SCENE_NAME, frogjumps::buildFrogJumpsScene},
        {clockgame::SCENE_NAME, clockgame::buildClockScene},
        {carrace::SCENE_NAME, carrace::buildCarRaceScene},
        {tracing::SCENE_NAME, tracing::buildTracingScene},
        {paint::SCENE_NAME, paint::buildPaintScene},
        {fingerpaint::SCENE_NAME, fingerpaint::buildFingerPaintScene},
        {"RunnerHamsterLandscape", hamster::buildRunnerHamsterScene},
        {"ConstellationsLandscape", constellations::buildConstellationsScene},
        {littleblocks::SCENE_NAME, littleblocks::buildLittleBlocksScene},
        {cleanscreen::SCENE_NAME, cleanscreen::buildCleanScreenScene},
        {"AlienAbductionLandscape", saucer::buildAlienAbductionScene},
        {"FrogsLandscape", frogs::buildFrogsScene},
        // Developer scenes, not in the menu.
        {"TouchLabLandscape", touchlab::buildTouchLabScene},
        {propslab::SCENE_NAME, propslab::buildPropsLabScene},
        {"Demo", demo::buildDemoScene},
        // The rest screen of the daily play-time limit, on its own (the menu shows it when due).
        {"Rest", shell::buildRestScene},
    };
}

}  // namespace app
