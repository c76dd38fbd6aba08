#include "computer/completesentence/game_controlle_complete_sentence.h"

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

void GameControlleCompleteSentence::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControlleCompleteSentence::start() { Init(); }

void GameControlleCompleteSentence::Init() {
    object().setActive(true);
    abcKeyboardIsActive = true;
    if (!gameUI) {
        engine().log().error("GameControlleCompleteSentence needs its GameUI");
        return;
    }
    // The answer keys, not the alphabet: the three words are on the Options keyboard.
    gameUI->selectKeyBoard(GameUI::Keyboard::Options);
    gameUI->selectDevice(GameUI::Device::Screen);
    initGameCompleteSentences();
}

void GameControlleCompleteSentence::initGameCompleteSentences() {
    stopAll();
    orderSentences = Helpers::Tools::GenerateConsecutiveNumbers(0, GameData::TOTAL_COMPLETE_SENTENCES);
    Helpers::Tools::ShuffleNumbers(orderSentences, engine().random());
    indexCompleteSentences = 0;
    newSentence();
}

void GameControlleCompleteSentence::stopAll() {
    stopRoutines("questionGameCompleteSentence");
    stopRoutines("completeGameCompleteSentence");
    stopRoutines("TryAgain");
    optionsKeyboardIsActive = false;
}

int GameControlleCompleteSentence::sentence() const {
    return orderSentences.empty() ? 0 : orderSentences[size_t(indexCompleteSentences)];
}

std::array<std::string, 3> GameControlleCompleteSentence::cut(const std::string& sentence) {
    std::array<std::string, 3> out;
    size_t open = sentence.find('[');
    size_t close = open == std::string::npos ? std::string::npos : sentence.find(']', open);
    if (open == std::string::npos || close == std::string::npos) {
        out[0] = sentence;
        return out;
    }
    out[0] = sentence.substr(0, open);
    out[1] = sentence.substr(open + 1, close - open - 1);
    out[2] = sentence.substr(close + 1);
    return out;
}

void GameControlleCompleteSentence::newSentence() {
    indexCompleteSentences = (indexCompleteSentences + 1) % int(orderSentences.size());
    int s = sentence();
    auto& strings = *Model::MultilanguageStrings::instance;
    arraySentence = cut(strings.getText("sentences", s));
    if (arraySentence[1].empty())
        engine().log().error("GameControlleCompleteSentence: sentence " + std::to_string(s) + " marks no word");
    if (sentenceGameCompleteSentence)
        sentenceGameCompleteSentence->setText(arraySentence[0] + " " +
                                              std::string(computer::characterCount(arraySentence[1]), '_') + " " +
                                              arraySentence[2]);

    std::string wrong = strings.getText("optionsGameCompleteSentences", s);
    size_t comma = wrong.find(',');
    std::string wrongs[2] = {wrong.substr(0, comma), comma == std::string::npos ? "" : wrong.substr(comma + 1)};
    if (comma == std::string::npos)
        engine().log().error("GameControlleCompleteSentence: sentence " + std::to_string(s) + " has one wrong answer");
    answerOptionCompleteSentence = engine().random().range(0, OPTIONS);
    std::vector<std::string> options(OPTIONS);
    for (int k = 0, w = 0; k < OPTIONS; ++k) options[size_t(k)] = k == answerOptionCompleteSentence ? arraySentence[1] : wrongs[w++];
    gameUI->updateOptionsKeyBoard(options);

    if (imageQuestionGameCompleteSentence) {
        if (s < int(gameUI->imagesSentences.size()))
            imageQuestionGameCompleteSentence->setSprite(gameUI->imagesSentences[size_t(s)].get(engine()));
        gameUI->animateImageIn(imageQuestionGameCompleteSentence.get(), 0);
    }
    startRoutine(questionGameCompleteSentence(), "questionGameCompleteSentence");
}

eng::Routine GameControlleCompleteSentence::questionGameCompleteSentence() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_SELECT_RIGHT_WORD));
    co_await eng::seconds(wait);
    optionsKeyboardIsActive = true;
}

void GameControlleCompleteSentence::pressKeyGameCompleteSentence(int key) {
    if (!optionsKeyboardIsActive) return;
    optionsKeyboardIsActive = false;
    if (key != answerOptionCompleteSentence) {
        startRoutine(TryAgain(), "TryAgain");
        return;
    }
    if (sentenceGameCompleteSentence)
        sentenceGameCompleteSentence->setText(arraySentence[0] + " " + computer::HIGHLIGHT_OPEN + arraySentence[1] +
                                              " " + computer::HIGHLIGHT_CLOSE + arraySentence[2] + " ");
    startRoutine(completeGameCompleteSentence(), "completeGameCompleteSentence");
}

eng::Routine GameControlleCompleteSentence::TryAgain() {
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
    co_await eng::seconds(wait);
    optionsKeyboardIsActive = true;
}

eng::Routine GameControlleCompleteSentence::completeGameCompleteSentence() {
    int s = sentence();
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_CORRECT)) + CORRECT_PAUSE;
    co_await eng::seconds(wait);
    wait = playAudioClip(computer::voice([s](auto& v) { return v.getSoundSentences(s); })) + SENTENCE_PAUSE;
    co_await eng::seconds(wait);
    newSentence();
}

float GameControlleCompleteSentence::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}
