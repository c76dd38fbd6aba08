#include "computer/letters/letters_scene.h"

#include "computer/computer_builder.h"
#include "computer/letters/game_controller_letters.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace letters {

void buildLettersScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);

    eng::Object* game = engine.create("GameControllerLetters");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerLetters>();
    controller->gameUI = pc.gameUI;
    controller->imageQuestionGameLetter = computer::addScreenPicture(engine, screen, "LetterPicture", {0, 0.8f}, 3.6f);
    eng::TextLabel* word = computer::addScreenLabel(engine, screen, "LetterText", {0, -1.85f}, {10.0f, 1.9f}, 240);
    word->setColor(Helpers::Tools::hexToColor("3D4A7A"));
    controller->textQuestionGameLetter = word;

    makeMinigameInterface(engine);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::ABC), controller,
                       [controller](int key) { controller->pressKeyGameLetter(key); });
}

}  // namespace letters
