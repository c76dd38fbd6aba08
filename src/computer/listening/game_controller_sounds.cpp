#include "computer/listening/game_controller_sounds.h"

#include "computer/game_ui.h"
#include "computer/keyboard_games.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/helpers/tools.h"

void GameControllerSounds::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerSounds::start() { Init(); }

void GameControllerSounds::Init() {
    object().setActive(true);
    if (!gameUI) {
        engine().log().error("GameControllerSounds needs its GameUI");
        return;
    }
    int things = int(gameUI->ImageSound.size());
    if (things < KEYS || int(imageKeys.size()) < KEYS) {
        engine().log().error("GameControllerSounds needs four things and four picture keys");
        return;
    }
    gameUI->selectDevice(GameUI::Device::Screen);
    gameUI->selectKeyBoard(GameUI::Keyboard::Image);
    orderWordsGameSounds = Helpers::Tools::GenerateConsecutiveNumbers(0, things);
    newQuestion();
    Cantry = true;
    startRoutine(questionGameSounds(), "questionGameSounds");
}

eng::Routine GameControllerSounds::questionGameSounds() {
    imageKeyboardIsActive = false;
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_RIGHT_IMG)) + QUESTION_PAUSE;
    co_await eng::seconds(wait);
    startRoutine(questionNewGameSounds(), "questionNewGameSounds");
}

void GameControllerSounds::newQuestion() {
    Helpers::Tools::ShuffleNumbers(orderWordsGameSounds, engine().random());
    indexKeyAnswer = engine().random().range(0, KEYS);
    indexWordSelect = orderWordsGameSounds[size_t(indexKeyAnswer)];
    if (indexWordSelect == lastIndexWordSelectGameSounds) {
        indexKeyAnswer = (indexKeyAnswer + 1) % KEYS;
        indexWordSelect = orderWordsGameSounds[size_t(indexKeyAnswer)];
    }
    lastIndexWordSelectGameSounds = indexWordSelect;
    for (int k = 0; k < KEYS; ++k) UpdateImageKey(k, orderWordsGameSounds[size_t(k)]);
    animateWordGameSounds();
}

void GameControllerSounds::animateWordGameSounds() {
    if (!textQuestionGameSounds) return;
    textQuestionGameSounds->setText(Model::MultilanguageStrings::instance->getText("wordsGameSounds", indexWordSelect));
    computer::popLabel(textQuestionGameSounds.get());
}

void GameControllerSounds::UpdateImageKey(int index, int indexImage) {
    if (index < 0 || index >= int(imageKeys.size()) || !imageKeys[size_t(index)] || !gameUI) return;
    if (indexImage < 0 || indexImage >= int(gameUI->ImageSound.size())) return;
    eng::Object* picture = imageKeys[size_t(index)]->child(IMAGE_KEYS_IMAGE);
    if (auto* r = picture ? picture->get<eng::SpriteRenderer>() : nullptr)
        r->setSprite(gameUI->ImageSound[size_t(indexImage)].get(engine()));
}

eng::Routine GameControllerSounds::questionNewGameSounds() {
    imageKeyboardIsActive = false;
    int thing = indexWordSelect;
    float wait = playAudioClip(computer::voice([thing](auto& s) { return s.getSoundImageSounds(thing); }));
    co_await eng::seconds(wait);
    imageKeyboardIsActive = true;
    co_await eng::seconds(playWordImageEffect(thing));
}

float GameControllerSounds::playWordImageEffect(int index) {
    if (!gameUI || index < 0 || index >= int(gameUI->audiosSoundsImagesEffects.size())) return 0;
    return playAudioClip(gameUI->audiosSoundsImagesEffects[size_t(index)]);
}

void GameControllerSounds::pressImageKeyGameSounds(int keyNumber) {
    if (!imageKeyboardIsActive) return;
    if (keyNumber == indexKeyAnswer) {
        imageKeyboardIsActive = false;
        startRoutine(gameSoundsSuccess(), "gameSoundsSuccess");
    } else if (Cantry) {
        Cantry = false;
        startRoutine(TryAgain(), "TryAgain");
    }
}

eng::Routine GameControllerSounds::gameSoundsSuccess() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_CORRECT)) + SUCCESS_PAUSE;
    co_await eng::seconds(wait);
    newQuestion();
    startRoutine(questionNewGameSounds(), "questionNewGameSounds");
}

eng::Routine GameControllerSounds::TryAgain() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    co_await eng::seconds(wait);
    Cantry = true;
}

float GameControllerSounds::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
