#include "computer/abc/game_controller_abc.h"

#include "computer/keyboard_games.h"
#include "engine/anim/animator.h"
#include "engine/audio/source.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/helpers/tools.h"

void LazyPicture::onEnable() {
    eng::SpriteRenderer* r = target ? target.get() : object().get<eng::SpriteRenderer>();
    if (r && !r->sprite().valid()) r->setSprite(picture.take(engine()));
}

void LazyPicture::onDisable() {
    // A hidden thing lets its picture go: over a game all 78 would otherwise stay decoded. The
    // picture cache keeps the recent ones, so showing one again costs no decode.
    eng::SpriteRenderer* r = target ? target.get() : object().get<eng::SpriteRenderer>();
    if (r && !picture.path().empty()) r->setSprite({});
}

void GameControllerABC::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerABC::start() {
    std::vector<std::string> paths;
    for (const auto& thing : thingsOfLanguage())
        if (auto* lazy = thing ? thing->get<LazyPicture>() : nullptr; lazy && !lazy->picture.path().empty())
            paths.push_back(lazy->picture.path());
    if (!paths.empty()) picturesAhead = engine().system<eng::Renderer>().pictures().readAhead(paths);
    Init();
}

const std::vector<eng::Ref<eng::Object>>& GameControllerABC::thingsOfLanguage() const {
    static const std::vector<eng::Ref<eng::Object>> none;
    if (!gameUI) return none;
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    return lang == Model::MultilanguageManager::SPA   ? gameUI->AnimationObjectABC_ESP
           : lang == Model::MultilanguageManager::POR ? gameUI->AnimationObjectABC_POR
                                                      : gameUI->AnimationObjectABC;
}

void GameControllerABC::Init() {
    object().setActive(true);
    ShowPressKeyAnimation();
    playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TOUCH_BTN));
    abcKeyboardIsActive = true;
    if (!gameUI) {
        engine().log().error("GameControllerABC needs its GameUI");
        return;
    }
    gameUI->selectKeyBoard(GameUI::Keyboard::ABC);
    gameUI->selectDevice(GameUI::Device::OldScreen);
}

void GameControllerABC::ShowPressKeyAnimation() {
    if (pressKeyAnimation) pressKeyAnimation->setActive(true);
    cancelInvoke("playPressKeyAudio");
    playPressKeyAudio();
}

void GameControllerABC::playPressKeyAudio() {
    if (!pressKeyAnimation || !pressKeyAnimation->activeSelf()) return;
    playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TOUCH_BTN));
    invoke("playPressKeyAudio", PROMPT_REPEAT, [this] { playPressKeyAudio(); });
}

void GameControllerABC::selectKeyGameABC(int keyNumber) {
    if (keyNumber < 0 || keyNumber >= GameUI::ABC_KEYS) {
        engine().log().error("GameControllerABC: no letter key " + std::to_string(keyNumber));
        return;
    }
    if (pressKeyAnimation) pressKeyAnimation->setActive(false);
    cancelInvoke("ShowPressKeyAnimation");
    SelectWordFree(Model::MultilanguageStrings::instance->getText("wordsABC", keyNumber), keyNumber);
    playAudioClip(computer::voice([keyNumber](auto& s) { return s.getSoundWords(keyNumber); }));
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    bool hintHidden = keyNumber == F || (keyNumber == Y && lang != Model::MultilanguageManager::POR);
    if (pressTutoAnimationGameABC) pressTutoAnimationGameABC->setActive(!hintHidden);
    invoke("ShowPressKeyAnimation", PROMPT_AGAIN, [this] { ShowPressKeyAnimation(); });
}

void GameControllerABC::SelectWordFree(const std::string& text, int index) {
    resetAnimationObjects();
    if (gameUI) {
        const auto& set = thingsOfLanguage();
        if (index >= 0 && index < int(set.size()) && set[size_t(index)]) {
            eng::Object* thing = set[size_t(index)].get();
            thing->setActive(true);
            if (auto* animator = thing->get<eng::Animator>()) animator->play("normal");
        } else {
            engine().log().error("GameControllerABC: no animated thing " + std::to_string(index));
        }
    }
    if (textSampleGameABC) {
        textSampleGameABC->setText(computer::firstHighlighted(Helpers::Tools::FirstLetterToUpper(text)));
        computer::popLabel(textSampleGameABC.get());
    }
}

void GameControllerABC::resetAnimationObjects() {
    if (!gameUI) return;
    for (auto* set : {&gameUI->AnimationObjectABC, &gameUI->AnimationObjectABC_ESP, &gameUI->AnimationObjectABC_POR})
        for (auto& thing : *set)
            if (thing) thing->setActive(false);
}

float GameControllerABC::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
