#include "computer/listening/listening_scene.h"

#include "computer/computer_builder.h"
#include "computer/listening/game_controller_sounds.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace listening {

void buildListeningScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);

    eng::Object* game = engine.create("GameControllerSounds");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerSounds>();
    controller->gameUI = pc.gameUI;

    // An ear that listens, gently nodding, above the name.
    eng::SpriteRenderer* ear = computer::addScreenPicture(engine, screen, "Ear", {0, 0.9f}, 2.8f, 240);
    ear->setSprite(eng::Sprite::load(engine, "Pictures/Listening/ear"));
    ear->object().setLocalEuler({0, 0, -8});
    eng::tween::localRotateTo(&ear->object(), {0, 0, 8}, 1.2f).setEase(eng::Ease::InOutSine).setLoops(-1, eng::LoopType::Yoyo);

    eng::TextLabel* word = computer::addScreenLabel(engine, screen, "ThingText", {0, -1.75f}, {10.0f, 1.8f}, 220);
    word->setColor(Helpers::Tools::hexToColor("787878"));
    controller->textQuestionGameSounds = word;

    for (ComputerKey* key : pc.keyboard(GameUI::Keyboard::Image).keys) controller->imageKeys.push_back(&key->object());

    makeMinigameInterface(engine);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::Image), controller,
                       [controller](int key) { controller->pressImageKeyGameSounds(key); });
}

}  // namespace listening
