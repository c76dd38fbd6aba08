#include <gtest/gtest.h>

#include "computer/frog_jumps/frog.h"
#include "computer/frog_jumps/frog_jumps_scene.h"
#include "computer/frog_jumps/game_controller_frog.h"
#include "computer/game_ui.h"
#include "computer/screen_camera.h"
#include "computer_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "localisation/sounds_lang_manager.h"

using Model::MultilanguageManager;

namespace {

struct FrogScene {
    testkit::Headless h;
    GameControllerFrog* game = nullptr;
    Frog* frog = nullptr;

    explicit FrogScene(int appLang = MultilanguageManager::ENG, int fps = 30, uint32_t seed = 0)
        : h(computertest::options("en", fps)) {
        if (seed) h.engine().random().seed(seed);
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{frogjumps::SCENE_NAME, frogjumps::buildFrogJumpsScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerFrog>();
        frog = h.engine().findComponent<Frog>();
        h.frames(1);
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    void waitUntil(const std::function<bool()>& done, double limit = 30) {
        for (double t = 0; t < limit && !done(); t += 0.05) h.seconds(0.05);
    }
    void waitForKeys() {
        waitUntil([&] { return game->numbersKeyboardIsActive; });
        ASSERT_TRUE(game->numbersKeyboardIsActive);
    }
    // Answers right and waits for the next jumps to begin.
    void answer() {
        int before = clipsPlayed("/inst_how_many_jumps");
        game->pressKeyGameJumpFrog(game->jumpSteps - 1);
        waitUntil([&] { return frog->isjumping; });
        (void)before;
    }
    float tileX(int k) { return frog->frogGround[size_t(k)]->localPosition().x; }
};

}  // namespace

TEST(GameControllerFrog, CountsAreOneOrTwoFirstThenNeverTheSameTwice) {
    EXPECT_EQ(GameControllerFrog::nextCount(0, 1), 1);
    EXPECT_EQ(GameControllerFrog::nextCount(0, 2), 2);
    EXPECT_EQ(GameControllerFrog::nextCount(3, 3), 4);
    EXPECT_EQ(GameControllerFrog::nextCount(7, 7), 1);
    EXPECT_EQ(GameControllerFrog::nextCount(5, 2), 2);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        FrogScene s(MultilanguageManager::ENG, 30, seed);
        s.waitForKeys();
        EXPECT_GE(s.game->jumpSteps, 1);
        EXPECT_LE(s.game->jumpSteps, 2);
    }
    FrogScene s;
    s.waitForKeys();
    int last = s.game->jumpSteps;
    for (int i = 0; i < 12; ++i) {
        s.answer();
        EXPECT_NE(s.game->jumpSteps, last);
        EXPECT_GE(s.game->jumpSteps, 1);
        EXPECT_LE(s.game->jumpSteps, 7);
        last = s.game->jumpSteps;
        s.waitForKeys();
    }
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerFrog, StartsWithThePondOnTheScreenTheNumberKeysAndKeysAsleep) {
    FrogScene s;
    ASSERT_TRUE(s.game && s.frog);
    GameUI* ui = s.game->gameUI.get();
    EXPECT_FALSE(ui->computerBackground->activeSelf());
    EXPECT_TRUE(ui->devices[0]->activeSelf());
    EXPECT_TRUE(ui->keyboards[size_t(GameUI::Keyboard::Numbers)]->activeSelf());
    EXPECT_FALSE(ui->keyboards[size_t(GameUI::Keyboard::ABC)]->activeSelf());
    EXPECT_EQ(s.frog->object().layer, computer::ScreenCamera::LAYER);
    EXPECT_EQ(s.frog->picture->object().layer, computer::ScreenCamera::LAYER);
    EXPECT_FALSE(eng::Camera::main(s.h.engine())->draws(computer::ScreenCamera::LAYER));
    // The opening instruction: no key answers, none cuts it off.
    EXPECT_EQ(s.clipsPlayed("/inst_put_atention"), 1);
    for (int k = 0; k < 10; ++k) s.game->pressKeyGameJumpFrog(k);
    s.h.frames(1);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 0);
    EXPECT_EQ(s.clipsPlayed("/inst_correct"), 0);
    EXPECT_EQ(s.clipsPlayed("/inst_put_atention"), 1);
    // A real key press of the number keyboard reaches the game (key k is the number k + 1).
    s.waitForKeys();
    s.h.key(std::to_string(s.game->jumpSteps));
    s.h.seconds(0.3);
    EXPECT_EQ(s.clipsPlayed("/number_" + std::to_string(s.game->jumpSteps)), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerFrog, NJumpsGiveNLandingsAndLeaveTheTilesInPlace) {
    FrogScene s;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        s.waitUntil([&] { return s.frog->isjumping; });
        int n = s.game->jumpSteps;
        int landings = s.frog->landings, sounds = s.clipsPlayed("Sounds/land");
        bool wasInAir = false;
        s.waitUntil([&] {
            wasInAir = wasInAir || s.frog->picture->sprite().name == s.frog->frogJump.name;
            return !s.frog->isjumping;
        });
        s.h.seconds(0.3);
        EXPECT_TRUE(wasInAir);
        EXPECT_EQ(s.frog->picture->sprite().name, s.frog->frogNormal.name);
        EXPECT_EQ(s.frog->landings - landings, n);
        EXPECT_EQ(s.clipsPlayed("Sounds/land") - sounds, n);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.tileX(k), Frog::TILE * float(k - 1), 1e-4f) << k;
        EXPECT_EQ(s.frog->counter, 0);
        s.waitForKeys();
        s.answer();
    }
}

TEST(GameControllerFrog, WrongKeysSayTryAgainEachTimeAndBusyKeysDoNothing) {
    FrogScene s;
    // While jumping.
    s.waitUntil([&] { return s.frog->isjumping; });
    for (int k = 0; k < 10; ++k) s.game->pressKeyGameJumpFrog(k);
    s.h.frames(1);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again") + s.clipsPlayed("/inst_correct"), 0);
    // While the question is spoken.
    s.waitUntil([&] { return s.clipsPlayed("/inst_how_many_jumps") == 1; });
    s.game->pressKeyGameJumpFrog(s.game->jumpSteps - 1);
    s.h.frames(1);
    EXPECT_EQ(s.clipsPlayed("/inst_correct"), 0);
    s.waitForKeys();
    int wrong = s.game->jumpSteps % 7;  // the number wrong + 1 differs from the count
    for (int i = 1; i <= 3; ++i) {
        s.game->pressKeyGameJumpFrog(wrong);
        s.h.frames(2);
        EXPECT_EQ(s.clipsPlayed("/inst_try_again"), i);
        EXPECT_TRUE(s.game->numbersKeyboardIsActive);
    }
    // The right key, then keys during the celebration.
    s.game->pressKeyGameJumpFrog(s.game->jumpSteps - 1);
    EXPECT_FALSE(s.game->numbersKeyboardIsActive);
    s.waitUntil([&] { return s.game->confeti->isPlaying(); });
    EXPECT_TRUE(s.game->confeti->isPlaying());
    EXPECT_EQ(s.clipsPlayed("Sounds/yay"), 1);
    for (int k = 0; k < 10; ++k) s.game->pressKeyGameJumpFrog(k);
    s.h.frames(1);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 3);
    EXPECT_EQ(s.clipsPlayed("/inst_correct"), 1);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerFrog, AResetMidJumpEndsWithoutTheCallOrAnotherScroll) {
    FrogScene s;
    s.waitForKeys();
    int calls = 0;
    s.frog->addjumpComplete([&] { ++calls; });
    s.frog->jump(5);
    s.h.seconds(1.5);
    ASSERT_TRUE(s.frog->isjumping);
    s.frog->reset();
    EXPECT_FALSE(s.frog->isjumping);
    EXPECT_FALSE(s.frog->gameON);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.tileX(k), Frog::TILE * float(k - 1), 1e-4f) << k;
    EXPECT_NEAR(s.frog->lightWater->localPosition().x, -4.16f, 1e-4f);
    EXPECT_NEAR(s.frog->lightWater2->localPosition().x, -4.81f, 1e-4f);
    int landings = s.frog->landings;
    s.h.seconds(6);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.frog->landings, landings);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.tileX(k), Frog::TILE * float(k - 1), 1e-4f) << k;
    EXPECT_NEAR(s.frog->picture->object().localPosition().y, 0.3f, 1e-3f);
}

TEST(GameControllerFrog, TheFrogCroaksWhenTouchedOnTheScreen) {
    FrogScene s;
    s.h.frames(2);
    auto* sc = s.h.engine().findComponent<computer::ScreenCamera>();
    ASSERT_TRUE(sc);
    eng::Vec2 at = sc->camera->worldToScreen(s.frog->picture->object().position()).xy();
    s.h.input().touchDown(800, at, 0);
    s.h.frames(1);
    s.h.input().touchUp(800, at);
    s.h.frames(2);
    EXPECT_EQ(s.frog->taps, 1);
    EXPECT_EQ(s.clipsPlayed("Sounds/croak"), 1);
    // Water beside the frog: nothing.
    eng::Vec3 beside = s.frog->picture->object().position() + eng::Vec3{3, 1.5f, 0};
    at = sc->camera->worldToScreen(beside).xy();
    s.h.input().touchDown(801, at, 0);
    s.h.frames(1);
    s.h.input().touchUp(801, at);
    s.h.frames(2);
    EXPECT_EQ(s.frog->taps, 1);
}
