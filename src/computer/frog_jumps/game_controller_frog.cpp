#include "computer/frog_jumps/game_controller_frog.h"

#include "computer/frog_jumps/frog.h"
#include "computer/game_parts.h"
#include "computer/game_ui.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"

using computer::voice;

void GameControllerFrog::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerFrog::Init() {
    if (!gameUI || !frog) {
        engine().log().error("GameControllerFrog needs its GameUI and its frog");
        return;
    }
    if (gameUI->computerBackground) gameUI->computerBackground->setActive(false);
    object().setActive(true);
    if (frogGame) frogGame->setActive(true);
    eng::Ref<eng::Component> alive(this);
    frog->addjumpComplete([this, alive] {
        if (alive) frogCompleteJumps();
    });
    // Keys wait for the first question: during the opening instruction there is nothing to answer.
    numbersKeyboardIsActive = false;
    gameUI->selectDevice(GameUI::Device::Screen);
    // Key k answers the number k + 1: the number keys show it.
    gameUI->selectKeyBoard(GameUI::Keyboard::Numbers);
    frog->reset();
    jumpSteps = 0;
    startRoutine(initGameSoundsJumpFrog(), "initGameSoundsJumpFrog");
}

eng::Routine GameControllerFrog::initGameSoundsJumpFrog() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_PUT_ATENTION); }));
    co_await eng::seconds(wait);
    newQuestion();
}

int GameControllerFrog::nextCount(int previous, int drawn) {
    if (drawn != previous) return drawn;
    return previous >= MAX_JUMPS ? 1 : previous + 1;
}

void GameControllerFrog::newQuestion() {
    numbersKeyboardIsActive = false;
    int drawn = engine().random().range(1, (jumpSteps == 0 ? 2 : MAX_JUMPS) + 1);
    jumpSteps = nextCount(jumpSteps, drawn);
    if (frog) frog->jump(jumpSteps);
}

void GameControllerFrog::frogCompleteJumps() { startRoutine(questionSoundsJumpFrog(), "questionSoundsJumpFrog"); }

eng::Routine GameControllerFrog::questionSoundsJumpFrog() {
    co_await eng::seconds(0.6f);
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_HOW_MANY_JUMPS); }));
    co_await eng::seconds(wait);
    numbersKeyboardIsActive = true;
}

void GameControllerFrog::pressKeyGameJumpFrog(int keyNumber) {
    if (!numbersKeyboardIsActive) return;
    if (keyNumber + 1 != jumpSteps) {
        playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_TRY_AGAIN); }));
        return;
    }
    numbersKeyboardIsActive = false;
    startRoutine(correctAnswerGameJumpFrog(), "correctAnswerGameJumpFrog");
}

eng::Routine GameControllerFrog::correctAnswerGameJumpFrog() {
    int n = jumpSteps;
    float wait = playAudioClip(voice([&](auto& s) { return s.getSoundNumbers(n); }));
    co_await eng::seconds(wait);
    wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_CORRECT); }));
    co_await eng::seconds(wait);
    if (confeti) confeti->play();
    if (audio && yay) {
        audio->stop();
        audio->clip = yay;
        audio->play();
    }
    co_await eng::seconds(CELEBRATION);
    newQuestion();
}

float GameControllerFrog::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
