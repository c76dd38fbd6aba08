// Pictures of the menu, the loading cover, the gate and the settings for looking at (not run by
// default): PLAYDESK_MENU_SHOTS=<folder> shell_tests --gtest_also_run_disabled_tests
//   --gtest_filter='MenuSnapshots.*'
#include <gtest/gtest.h>

#include <cstdlib>

#include "computer/words/words_scene.h"
#include "minigames/pendulum/pendulum_scene.h"
#include "analytics/usage_record.h"
#include "shell/gate/gate_panel.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_scene.h"
#include "shell/menu/settings_panel.h"
#include "shell/startup/scenes.h"
#include "support/headless.h"

namespace {

std::string shots() {
    const char* dir = std::getenv("PLAYDESK_MENU_SHOTS");
    return dir ? dir : "";
}

}  // namespace

TEST(MenuSnapshots, DISABLED_MenuCoverGateSettings) {
    std::string out = shots();
    ASSERT_FALSE(out.empty());
    testkit::Headless h({.width = 1280, .height = 720});
    auto& e = h.engine();
    e.setBuildList({{"Start", shell::buildStartScene},
                    {"Menu", shell::buildMainMenu},
                    {"WordsLandscape", words::buildWordsScene},
                    {"PendulumLandscape", pendulum::buildPendulumScene}});
    e.loadSceneNow(1);
    h.seconds(0.6);
    h.display().saveScreenshot(out + "/menu-popin.png");
    h.seconds(2.0);
    h.display().saveScreenshot(out + "/menu-sweep.png");
    h.seconds(4.0);
    h.display().saveScreenshot(out + "/menu.png");
    e.find("icon-Words-Landscape")->get<GameIconUI>()->tap();
    h.seconds(0.25);
    h.display().saveScreenshot(out + "/cover-half.png");
    h.seconds(0.5);
    h.display().saveScreenshot(out + "/cover.png");
    h.seconds(2.0);
    h.display().saveScreenshot(out + "/words.png");
    shell::askGrownUp(e, [] {});
    h.frames(2);
    h.display().saveScreenshot(out + "/gate.png");
    shell::parentalGate(e)->closeUnlockPanel();
    shell::parentalGate(e)->object().setActive(false);
    e.loadScene(1);
    h.seconds(3);
    e.findComponents<GrownUpsSettings>(true).front()->open();
    h.frames(2);
    h.display().saveScreenshot(out + "/settings.png");
}

TEST(MenuSnapshots, DISABLED_ManyGamesOnEveryScreenShape) {
    std::string out = shots();
    ASSERT_FALSE(out.empty());
    struct Size {
        int w, h;
    };
    for (Size size : {Size{1280, 720}, {1024, 768}, {800, 1280}, {768, 1024}, {2560, 1080}}) {
        std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
        testkit::Headless h({.width = size.w, .height = size.h});
        auto& e = h.engine();
        std::vector<eng::SceneInfo> list = {{"Start", shell::buildStartScene}, {"Menu", shell::buildMainMenu}};
        for (const char* g : {"Words", "Letters", "ABC", "CompleteSentence", "Numbers", "Balloons", "Clock",
                              "LetterTracing", "Paint", "Pendulum", "RunnerHamster", "DinoMeteorite", "DuckShooter",
                              "Fishing", "CarRace", "Frogs", "KnockKnock", "SurpriseBox", "LittleBlocks", "CleanScreen"})
            list.push_back({std::string(g) + "Landscape", [](eng::Engine&) {}});
        e.setBuildList(list);
        e.loadSceneNow(1);
        h.seconds(7);
        h.display().saveScreenshot(out + "/menu-many-" + tag + ".png");
        e.find("WelcomeMenu")->get<WelcomeMenu>()->MoveGrid(-1);
        h.seconds(1);
        h.display().saveScreenshot(out + "/menu-many-paged-" + tag + ".png");
        shell::askGrownUp(e, [] {});
        h.frames(2);
        h.display().saveScreenshot(out + "/gate-" + tag + ".png");
        shell::parentalGate(e)->closeUnlockPanel();
        shell::parentalGate(e)->object().setActive(false);
        e.findComponents<GrownUpsSettings>(true).front()->open();
        h.frames(2);
        h.display().saveScreenshot(out + "/settings-" + tag + ".png");
        UsageRecord& record = UsageRecord::get(e);
        for (auto [game, s] : {std::pair{"Words", 840}, {"Pendulum", 420}, {"CarRace", 1260}, {"Balloons", 180}})
            record.add(game, s);
        e.findComponents<GrownUpsSettings>(true).front()->openPlayed();
        h.frames(2);
        h.display().saveScreenshot(out + "/played-" + tag + ".png");
    }
}
