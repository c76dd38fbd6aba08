#include "computer/game_ui.h"


#include "engine/audio/source.h"
#include "engine/render/text.h"
#include "engine/services/device.h"
#include "engine/tween/tween.h"
#include "localisation/multilanguage_manager.h"
#include "shell/game_data.h"

namespace {

// Language id of a device language code; anything but Spanish or Portuguese reads as English.
int languageOfCode(const std::string& code) {
    if (code.rfind("es", 0) == 0) return Model::MultilanguageManager::SPA;
    if (code.rfind("pt", 0) == 0) return Model::MultilanguageManager::POR;
    return Model::MultilanguageManager::ENG;
}

void setActive(const eng::Ref<eng::Object>& o, bool active) {
    if (eng::Object* p = o.get()) p->setActive(active);
}

}  // namespace

const eng::Sprite& PictureSlot::get(eng::Engine& engine) const {
    if (!loaded_) {
        loaded_ = true;
        if (!path_.empty()) sprite_ = eng::Sprite::load(engine, path_);
    }
    return sprite_;
}

eng::Sprite PictureSlot::take(eng::Engine& engine) const {
    eng::Sprite s = get(engine);
    if (!path_.empty() && s.valid()) {
        sprite_ = {};
        loaded_ = false;
    }
    return s;
}

void GameUI::awake() {
    language = engine().system<eng::Device>().language();
    audioSource = object().get<eng::AudioSource>();
}

void GameUI::selectKeyBoardId(int keyboard) {
    for (auto& k : keyboards) setActive(k, false);
    if (keyboard >= 0 && keyboard < int(keyboards.size())) {
        setActive(keyboards[size_t(keyboard)], true);
    } else if (keyboard == int(Keyboard::All)) {
        for (auto& k : keyboards) setActive(k, true);
    }
}

void GameUI::selectDeviceId(int device) {
    for (auto& d : devices) setActive(d, false);
    if (device < 0 || device >= int(devices.size())) {
        engine().log().error("GameUI: no device " + std::to_string(device));
        return;
    }
    setActive(devices[size_t(device)], true);
}

void GameUI::deactivateDevice() {
    for (auto& d : devices) setActive(d, false);
    for (auto& k : keyboards) setActive(k, false);
}

bool GameUI::abcKeyboardShown() const {
    if (keyboards.empty()) return false;
    eng::Object* k = keyboards[0].get();
    return k && k->activeInHierarchy();
}

bool GameUI::keyOk(int keyIndex, const char* what) const {
    if (keyIndex >= 0 && keyIndex < int(ABCKeys.size()) && ABCKeys[size_t(keyIndex)]) return true;
    engine().log().error(std::string("GameUI.") + what + ": no letter key " + std::to_string(keyIndex));
    return false;
}

void GameUI::highLightKey(int keyIndex, bool activeHighLight) {
    if (!abcKeyboardShown()) return;
    if (!keyOk(keyIndex, "highLightKey")) return;
    if (eng::Object* h = ABCKeys[size_t(keyIndex)]->child(2)) h->setActive(activeHighLight);
}

void GameUI::resetHighLightKeyboardComplete() {
    isBlinking = false;
    if (!abcKeyboardShown()) return;
    for (int i = 0; i < ABC_KEYS && i < int(ABCKeys.size()); ++i) highLightKey(i, false);
}

void GameUI::highLightBlinkKey(int keyIndex, bool active) {
    isBlinking = active;
    if (active) startRoutine(blinkKey(keyIndex), "blinkKey");
}

eng::Routine GameUI::blinkKey(int keyIndex) {
    while (isBlinking) {
        highLightKey(keyIndex, true);
        co_await eng::seconds(BLINK_HALF);
        highLightKey(keyIndex, false);
        co_await eng::seconds(BLINK_HALF);
    }
}

void GameUI::updateOptionsKeyBoard(const std::vector<std::string>& options) {
    if (options.size() < 3 || optionsTextKeyBoard.size() < 3) {
        engine().log().error("GameUI.updateOptionsKeyBoard needs three texts and three labels");
        return;
    }
    for (size_t i = 0; i < 3; ++i)
        if (eng::TextLabel* label = optionsTextKeyBoard[i].get()) label->setText(options[i]);
}

void GameUI::showTextGameKeyboard(bool isText) {
    for (auto& key : gameKeyboardKeys) {
        if (!key) continue;
        if (eng::Object* text = key->child(0)) text->setActive(isText);
        if (eng::Object* picture = key->child(1)) picture->setActive(!isText);
    }
}

void GameUI::animateImageIn(eng::Component* item, float delay) {
    if (!item) return;
    eng::Object& o = item->object();
    o.setLocalScale(0.0f);
    eng::tween::scaleTo(&o, 1.0f, 0.75f).setEase(eng::Ease::OutBounce).setDelay(delay);
}

namespace {
float playOn(eng::AudioSource* source, const GameUI::Clip& clip) {
    if (source) {
        source->stop();
        source->clip = clip;
        if (clip) source->play();
    }
    return clip ? float(clip->length()) : 0.0f;
}
}  // namespace

void GameUI::playButtonAudio() { playOn(audioSource.get(), touchButtonSound); }
void GameUI::playButtonAudiomain() { playOn(audioSource.get(), touchButtonSoundmain); }
void GameUI::playButtonAudioconfig() { playOn(audioSource.get(), touchButtonSoundconfig); }

float GameUI::playEspArticleAudio(int sex) {
    if (sex < 0 || sex >= int(espArticleAudio.size())) {
        engine().log().error("GameUI.playEspArticleAudio: no article " + std::to_string(sex));
        return 0;
    }
    return playOn(audioSource.get(), espArticleAudio[size_t(sex)]);
}

float GameUI::playAudio(const Clip& audio) { return playOn(audioSource.get(), audio); }

void GameUI::addAnimation(eng::Object* img, int animation) {
    if (!img) return;
    eng::tween::kill(img);
    // A slide stopped part-way would start the next one from where it stopped and the picture would
    // wander off over many words: every animation starts from the picture's resting point.
    eng::Vec3 rest = img->localPosition();
    bool known = false;
    for (auto& r : rests_)
        if (r.object == img) {
            rest = r.position;
            known = true;
        }
    std::erase_if(rests_, [](const Rest& r) { return !r.object; });
    if (!known) rests_.push_back({img, rest});
    img->setLocalPosition(rest);
    img->setLocalEuler({0, 0, 0});
    img->setLocalScale(1.0f);

    if (animation == GameData::SCALE) {
        eng::tween::scaleTo(img, 1.1f, 2.0f).setLoops(-1, eng::LoopType::Yoyo);
    } else if (animation == GameData::ROTAION) {
        img->setLocalEuler({0, 0, -20});
        eng::tween::localRotateTo(img, {0, 0, 20}, 2.0f, eng::RotateMode::Fast).setLoops(-1, eng::LoopType::Yoyo);
    } else if (animation == GameData::TRANSITION) {
        eng::Vec3 p = img->localPosition();
        p.x -= 0.5f;
        img->setLocalPosition(p);
        eng::tween::localMoveX(img, p.x + 1.0f, 2.0f).setEase(eng::Ease::Linear).setLoops(-1, eng::LoopType::Yoyo);
    }
}

eng::Sprite GameUI::getImageObjectABC(int index) const {
    // The pictures follow the app's language, as the words and voices do; the device's language
    // would show one thing while the voice names another whenever the two differ.
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG
                                                     : languageOfCode(language);
    const std::vector<PictureSlot>& set = lang == Model::MultilanguageManager::POR   ? ImageObjectABC_POR
                                          : lang == Model::MultilanguageManager::SPA ? ImageObjectABC_ESP
                                                                                     : ImageObjectABC;
    if (index < 0 || index >= int(set.size())) {
        engine().log().error("GameUI.getImageObjectABC: no picture " + std::to_string(index));
        return {};
    }
    return set[size_t(index)].take(engine());
}
