#include "computer/completesentence/complete_sentence_scene.h"

#include "computer/completesentence/game_controlle_complete_sentence.h"
#include "computer/computer_builder.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace completesentence {

void buildCompleteSentenceScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);

    eng::Object* game = engine.create("GameControlleCompleteSentence");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControlleCompleteSentence>();
    controller->gameUI = pc.gameUI;
    controller->imageQuestionGameCompleteSentence =
        computer::addScreenPicture(engine, screen, "SentencePicture", {0, 0.85f}, 3.4f);
    eng::TextLabel* sentence =
        computer::addScreenLabel(engine, screen, "SentenceText", {0, -1.85f}, {10.2f, 1.6f}, 150);
    sentence->setColor(Helpers::Tools::hexToColor("3D4A7A"));
    controller->sentenceGameCompleteSentence = sentence;

    makeMinigameInterface(engine);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::Options), controller,
                       [controller](int key) { controller->pressKeyGameCompleteSentence(key); });
}

}  // namespace completesentence
