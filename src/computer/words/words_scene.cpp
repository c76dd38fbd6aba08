#include "computer/words/words_scene.h"

#include "computer/computer_builder.h"
#include "computer/words/game_controller_words.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace words {

void buildWordsScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);

    eng::Object* game = engine.create("GameControllerWords");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerWords>();
    controller->gameUI = pc.gameUI;
    controller->imageQuestionGameWords =
        computer::addScreenPicture(engine, screen, "WordPicture", {0, 0.8f}, 3.6f);
    eng::TextLabel* word = computer::addScreenLabel(engine, screen, "WordText", {0, -1.85f}, {10.0f, 1.9f}, 240);
    word->setColor(Helpers::Tools::hexToColor("3D4A7A"));
    word->style().letterSpacing = 0.12f;  // each blank its own dash: the child sees how many are left
    controller->textQuestionGameWords = word;

    // The interface layer in front: the home button top left, camera fitting for a landscape scene.
    makeMinigameInterface(engine);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::ABC), controller,
                       [controller](int key) { controller->pressKeyGameWord(key); });
}

}  // namespace words
