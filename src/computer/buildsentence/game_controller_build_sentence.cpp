#include "computer/buildsentence/game_controller_build_sentence.h"

#include "computer/game_ui.h"
#include "computer/keyboard_games.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

void GameControllerBuildSentence::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
    Init();
}

void GameControllerBuildSentence::Init() {
    object().setActive(true);
    if (!gameUI) {
        engine().log().error("GameControllerBuildSentence needs its GameUI");
        return;
    }
    gameUI->selectDevice(GameUI::Device::Tablet);
    orderSentences = Helpers::Tools::GenerateConsecutiveNumbers(0, GameData::TOTAL_COMPLETE_SENTENCES);
    Helpers::Tools::ShuffleNumbers(orderSentences, engine().random());
    indexBuildSentences = 0;
    nextSentence();
    startRoutine(questionGameBuildSentence(), "questionGameBuildSentence");
}

eng::Routine GameControllerBuildSentence::questionGameBuildSentence() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_BUILD_SENTENCE));
    co_await eng::seconds(wait);
}

int GameControllerBuildSentence::sentence() const {
    return orderSentences.empty() ? 0 : orderSentences[size_t(indexBuildSentences)];
}

std::vector<std::string> GameControllerBuildSentence::words(const std::string& sentence) {
    std::string plain;
    for (char c : sentence)
        if (c != '[' && c != ']') plain += c;
    std::vector<std::string> out(1);
    for (char c : plain)
        if (c == ' ') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    return out;
}

void GameControllerBuildSentence::nextSentence() {
    if (orderSentences.empty()) return;
    indexBuildSentences = (indexBuildSentences + 1) % int(orderSentences.size());
    int s = sentence();
    showSentence(Model::MultilanguageStrings::instance->getText("sentences", s));
    if (imageBuildSentence && gameUI && s < int(gameUI->imagesSentences.size())) {
        imageBuildSentence->setSprite(gameUI->imagesSentences[size_t(s)].get(engine()));
        gameUI->animateImageIn(imageBuildSentence.get(), 0);
    }
}

void GameControllerBuildSentence::showSentence(const std::string& text) {
    arraySentence = words(text);
    int n = int(arraySentence.size());
    if (n > int(wordsBuildSentence.size()))
        engine().log().error("GameControllerBuildSentence: \"" + text + "\" has " + std::to_string(n) +
                             " words and the scene " + std::to_string(wordsBuildSentence.size()) + " tiles");
    orderBuildSentence = Helpers::Tools::GenerateConsecutiveNumbers(0, n);
    Helpers::Tools::ShuffleNumbers(orderBuildSentence, engine().random());
    for (size_t i = 0; i < wordsBuildSentence.size(); ++i) {
        eng::TextLabel* label = wordsBuildSentence[i].get();
        if (!label) continue;
        eng::Object* tile = label->object().parent();
        bool shown = int(i) < n;
        if (shown) label->setText(arraySentence[size_t(orderBuildSentence[i])]);
        if (!tile) continue;
        tile->setActive(shown);
        if (!shown) continue;
        eng::tween::kill(tile);
        tile->setLocalScale(0.0f);
        eng::Ref<GameUI> ui = gameUI;
        auto sound = audioClipShowWord;
        eng::tween::scaleTo(tile, TILE_SCALE, TILE_TIME)
            .setEase(eng::Ease::OutBounce)
            .setDelay(float(i) * TILE_STAGGER)
            .onStart([ui, sound] {
                if (ui) ui->playAudio(sound);
            });
    }
    if (sentenceGameBuildSentence) sentenceGameBuildSentence->setText("");
    indexProgressBuildSentences = 0;
}

void GameControllerBuildSentence::pressWordGameBuildSentence(int keyId) {
    if (keyId < 0 || keyId >= int(orderBuildSentence.size())) return;  // a hidden tile
    if (orderBuildSentence[size_t(keyId)] != indexProgressBuildSentences) {
        playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
        return;
    }
    if (keyId < int(wordsBuildSentence.size()) && wordsBuildSentence[size_t(keyId)])
        if (eng::Object* tile = wordsBuildSentence[size_t(keyId)]->object().parent()) tile->setActive(false);
    if (sentenceGameBuildSentence)
        sentenceGameBuildSentence->setText(sentenceGameBuildSentence->text() +
                                           arraySentence[size_t(indexProgressBuildSentences)] + " ");
    ++indexProgressBuildSentences;
    playAudioClip(gameUI ? gameUI->successSound : nullptr);
    if (indexProgressBuildSentences >= int(arraySentence.size())) {
        startRoutine(completeGameBuildSentence(), "completeGameBuildSentence");
    } else {
        playAudioClip(gameUI ? gameUI->correctSound : nullptr);
    }
}

eng::Routine GameControllerBuildSentence::completeGameBuildSentence() {
    int s = sentence();
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_CORRECT)) + CORRECT_PAUSE;
    co_await eng::seconds(wait);
    wait = playAudioClip(computer::voice([s](auto& v) { return v.getSoundSentences(s); })) + SENTENCE_PAUSE;
    co_await eng::seconds(wait);
    nextSentence();
}

float GameControllerBuildSentence::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
