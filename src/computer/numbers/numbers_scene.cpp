#include "computer/numbers/numbers_scene.h"

#include "computer/computer_builder.h"
#include "computer/game_parts.h"
#include "computer/numbers/game_controller_substract.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "shell/minigame_scene.h"

namespace numbers {

namespace {

// Places on the lit screen (10.68 x 5.6 screen units): pictures about 1.45 units high.
constexpr float PITCH_X = 1.72f, PITCH_Y = 1.78f;
constexpr float PICTURE_UNITS = 1.45f, PICTURE_PIXELS = 360;

}  // namespace

void buildNumbersScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);

    eng::Object* game = engine.create("GameControllerSubstract");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerSubstract>();
    controller->gameUI = pc.gameUI;

    // Taps on the pictures sound through one source of their own, over the voice.
    eng::Object* tapObject = engine.create("PictureTaps", game);
    auto* taps = tapObject->add<eng::AudioSource>();
    taps->playOnAwake = false;
    auto tapClip = engine.system<eng::Audio>().load("Sounds/tap");

    float holderScale = PICTURE_UNITS / (PICTURE_PIXELS / 100 * GameControllerSubstract::POP_SCALE);
    for (int row = 0; row < ROWS; ++row)
        for (int col = 0; col < COLUMNS; ++col) {
            std::string name = "Place" + std::to_string(row * COLUMNS + col);
            eng::Object* holder = engine.create(name + "Holder", screen.screen);
            // Rows slightly staggered, so that the pictures look scattered rather than tabled.
            float x = (col - (COLUMNS - 1) * 0.5f) * PITCH_X + (row % 2 == 1 ? 0.18f : -0.12f);
            float y = ((ROWS - 1) * 0.5f - row) * PITCH_Y + ((col % 2) ? 0.1f : -0.05f);
            holder->setLocalPosition({x, y, 0});
            holder->setLocalScale(holderScale);
            eng::Object* place = engine.create(name, holder);
            auto* sr = place->add<eng::SpriteRenderer>();
            sr->setSortingOrder(computer::order::ScreenFront);
            place->add<eng::BoxCollider2D>()->setSize({PICTURE_PIXELS / 100 * 0.85f, PICTURE_PIXELS / 100 * 0.85f});
            auto* wiggle = place->add<computer::TapWiggle>();
            wiggle->target = holder;
            wiggle->sound = taps;
            wiggle->clip = tapClip;
            place->setActive(false);
            controller->tilesImageGameSubtract.push_back(sr);
        }
    controller->particleCelebration =
        computer::makeConfetti(engine, screen.screen, {0, -2.6f, 0}, computer::order::ScreenFront + 2);

    makeMinigameInterface(engine);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::Numbers), controller,
                       [controller](int key) { controller->pressNumberGameSubtract(key); });
}

}  // namespace numbers
