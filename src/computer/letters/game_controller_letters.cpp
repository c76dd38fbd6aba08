#include "computer/letters/game_controller_letters.h"

#include "computer/game_ui.h"
#include "computer/keyboard_games.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

void GameControllerLetters::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerLetters::start() { Init(); }

void GameControllerLetters::Init() {
    object().setActive(true);
    if (!gameUI) {
        engine().log().error("GameControllerLetters needs its GameUI");
        return;
    }
    orderABC = Helpers::Tools::GenerateConsecutiveNumbers(0, ABC_TOTAL);
    // Through the computer's own channel: nothing waits for it, and the game's voice may overlap it.
    gameUI->playAudio(computer::instruction(SoundsLangManager::AUDIO_INST_RIGHT_LETTER));
    Helpers::Tools::ShuffleNumbers(orderABC, engine().random());
    // The keyboard first, so that the first hint can light its key.
    gameUI->selectDevice(GameUI::Device::Screen);
    gameUI->selectKeyBoard(GameUI::Keyboard::ABC);
    newWord();
    abcKeyboardIsActive = true;
}

void GameControllerLetters::newWord() {
    lastIndexWordSelectGameLetter = (lastIndexWordSelectGameLetter + 1) % int(orderABC.size());
    int k = orderABC[size_t(lastIndexWordSelectGameLetter)];
    wordGameLettersSelected =
        Helpers::Tools::FirstLetterToUpper(Model::MultilanguageStrings::instance->getText("wordsABC", k));
    UpdateGameLetterText("_" + computer::splitFirst(wordGameLettersSelected).second);
    UpdateGameLetterImage(k);
    keyGameLettersFirstLetter = k;
    abcKeyboardIsActive = true;
    invoke("hightLightLetter", HINT_DELAY, [this] { hightLightLetter(); });
}

void GameControllerLetters::hightLightLetter() {
    if (gameUI) gameUI->highLightBlinkKey(keyGameLettersFirstLetter, true);
}

void GameControllerLetters::pressKeyGameLetter(int keyNumber) {
    if (!abcKeyboardIsActive) return;
    if (keyNumber == keyGameLettersFirstLetter) {
        cancelInvoke("hightLightLetter");
        UpdateGameLetterText(wordGameLettersSelected);
        if (gameUI) gameUI->highLightBlinkKey(keyGameLettersFirstLetter, false);
        abcKeyboardIsActive = false;
        startRoutine(completeGameLetter(), "completeGameLetter");
    } else {
        abcKeyboardIsActive = false;
        startRoutine(tryAgain(), "tryAgain");
    }
}

eng::Routine GameControllerLetters::tryAgain() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    co_await eng::seconds(wait);
    abcKeyboardIsActive = true;
}

eng::Routine GameControllerLetters::completeGameLetter() {
    int k = keyGameLettersFirstLetter;
    float wait = playAudioClip(computer::voice([k](auto& s) { return s.getSoundLetters(k); }));
    co_await eng::seconds(wait);
    wait = playAudioClip(computer::voice([k](auto& s) { return s.getSoundWords(k); })) + WORD_PAUSE;
    co_await eng::seconds(wait);
    wait = playAudioClip(gameUI ? gameUI->successSound : nullptr);
    co_await eng::seconds(wait);
    co_await eng::seconds(NEXT_PAUSE);
    newWord();
}

float GameControllerLetters::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}

void GameControllerLetters::UpdateGameLetterText(const std::string& text) {
    if (textQuestionGameLetter) textQuestionGameLetter->setText(computer::firstHighlighted(text));
}

void GameControllerLetters::UpdateGameLetterImage(int index) {
    if (!gameUI || !imageQuestionGameLetter) return;
    gameUI->addAnimation(&imageQuestionGameLetter->object(), GameData::ABC_IMAGES_ANIM[size_t(index)]);
    imageQuestionGameLetter->setSprite(gameUI->getImageObjectABC(index));
}
