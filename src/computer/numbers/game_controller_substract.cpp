#include "computer/numbers/game_controller_substract.h"

#include "computer/game_parts.h"
#include "computer/game_ui.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

using computer::voice;

void GameControllerSubstract::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
    keyboardIsActive = true;
}

eng::Sprite GameControllerSubstract::kindPicture(int s) const {
    if (!gameUI) return {};
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    if (lang < 0 || lang > 2) lang = 0;
    return gameUI->getImageObjectABC(GameData::GAME_NUMBERS_IMAGES_INDEX[size_t(lang)][size_t(s)]);
}

void GameControllerSubstract::Init() {
    object().setActive(true);
    if (!gameUI) {
        engine().log().error("GameControllerSubstract needs its GameUI");
        return;
    }
    if (tilesImageGameSubtract.size() < size_t(KINDS)) {
        engine().log().error("GameControllerSubstract needs at least nine picture places");
        return;
    }
    tilePostionGameSubtract = Helpers::Tools::GenerateConsecutiveNumbers(0, int(tilesImageGameSubtract.size()));
    answerGameSubtract.fill(0);
    gameUI->selectKeyBoard(GameUI::Keyboard::Numbers);
    gameUI->selectDevice(GameUI::Device::Screen);
    newScreen();
}

void GameControllerSubstract::newScreen() {
    Helpers::Tools::ShuffleNumbers(tilePostionGameSubtract, engine().random());
    auto show = [&](int position, int kind) {
        eng::SpriteRenderer* place = tilesImageGameSubtract[size_t(tilePostionGameSubtract[size_t(position)])].get();
        if (!place) return;
        place->setSprite(kindPicture(kind));
        eng::Object* o = &place->object();
        o->setActive(true);
        eng::tween::kill(o);
        o->setLocalScale(0);
        eng::tween::scaleTo(o, POP_SCALE, POP_TIME)
            .setEase(eng::Ease::OutBounce)
            .setDelay(engine().random().range(0.0f, POP_DELAY_MAX));
    };
    for (int s = 0; s < KINDS; ++s) {
        show(s, s);
        answerGameSubtract[size_t(s)] = 1;
    }
    for (int p = KINDS; p < int(tilePostionGameSubtract.size()); ++p) {
        int kind = engine().random().range(0, KINDS);
        show(p, kind);
        ++answerGameSubtract[size_t(kind)];
    }
    questionIdGameSubtract = 0;
    nextRemoveImageGameSubtract = kindPicture(0);
    keyboardIsActive = false;
    startRoutine(questionGameSubtract(), "questionGameSubtract");
}

eng::Routine GameControllerSubstract::questionGameSubtract() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_HOW_MANY); }));
    co_await eng::seconds(wait);
    int kind = questionIdGameSubtract;
    wait = playAudioClip(voice([&](auto& s) { return s.getSoundPrural(kind); }));
    co_await eng::seconds(wait);
    wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_DO_YOU_SEE); }));
    co_await eng::seconds(wait);
    keyboardIsActive = true;
    startRoutine(repeatQuestionGameSubtract(), "repeatQuestionGameSubtract");
}

eng::Routine GameControllerSubstract::repeatQuestionGameSubtract() {
    co_await eng::seconds(REPEAT_WAIT);
    startRoutine(questionGameSubtract(), "questionGameSubtract");
}

void GameControllerSubstract::pressNumberGameSubtract(int keyId) {
    if (!keyboardIsActive) return;
    // The clip being spoken goes on; the repeat this asking would have started does not come.
    stopRoutines("questionGameSubtract");
    keyboardIsActive = false;
    int count = answerGameSubtract[size_t(questionIdGameSubtract)];
    if (keyId + 1 != count) {
        stopRoutines("error");
        startRoutine(error(), "error");
        return;
    }
    startRoutine(completeGameSubtract(), "completeGameSubtract");
    stopRoutines("repeatQuestionGameSubtract");
    for (auto& place : tilesImageGameSubtract)
        if (place && place->object().activeSelf() && place->sprite().name == nextRemoveImageGameSubtract.name)
            place->object().setActive(false);
}

eng::Routine GameControllerSubstract::error() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_TRY_AGAIN); }));
    co_await eng::seconds(wait);
    keyboardIsActive = true;
}

eng::Routine GameControllerSubstract::completeGameSubtract() {
    keyboardIsActive = false;
    int count = answerGameSubtract[size_t(questionIdGameSubtract)];
    float wait = playAudioClip(voice([&](auto& s) { return s.getSoundNumbers(count); }));
    co_await eng::seconds(wait + 0.25f);
    wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_CORRECT); }));
    co_await eng::seconds(wait + 0.1f);
    ++questionIdGameSubtract;
    if (questionIdGameSubtract >= KINDS) {
        if (particleCelebration) particleCelebration->play();
        wait = playAudioClip(gameUI ? gameUI->successSound : nullptr);
        co_await eng::seconds(wait + 0.5f);
        newScreen();
    } else {
        nextRemoveImageGameSubtract = kindPicture(questionIdGameSubtract);
        startRoutine(questionGameSubtract(), "questionGameSubtract");
    }
}

float GameControllerSubstract::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
