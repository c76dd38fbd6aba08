#include "computer/words/game_controller_words.h"

#include "computer/game_ui.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A voice clip of the catalogue, or none when the catalogue could not be loaded (logged by it): the
// game then goes on silently.
template <class F>
SoundsLangManager::Clip voice(F get) {
    return SoundsLangManager::instance ? get(*SoundsLangManager::instance) : nullptr;
}

}  // namespace

std::u32string GameControllerWords::characters(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out += U'\uFFFD';  // a broken byte stands for one character
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cb & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += c;
        i += size_t(extra) + 1;
    }
    return out;
}

int GameControllerWords::keyOfCharacter(char32_t c) {
    size_t accent = ACCENT_LETTERS.find(c);
    if (accent != std::u32string::npos) return AccentLettersId[accent];
    size_t plain = c < 0x80 ? abc.find(char(c)) : std::string::npos;
    return plain == std::string::npos ? -1 : int(plain);
}

void GameControllerWords::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerWords::start() { Init(); }

void GameControllerWords::Init() {
    object().setActive(true);
    if (!gameUI) {
        engine().log().error("GameControllerWords needs its GameUI");
        return;
    }
    gameUI->selectDevice(GameUI::Device::Screen);
    gameUI->selectKeyBoard(GameUI::Keyboard::ABC);
    keyboardActive = true;
    canUse = false;
    orderABC = Helpers::Tools::GenerateConsecutiveNumbers(0, ABC_TOTAL);
    SoundsLangManager::Init(engine());
    Helpers::Tools::ShuffleNumbers(orderABC, engine().random());
    newWord();
    // With no word to ask the game says nothing rather than ask for one.
    if (!waitingForWords) startRoutine(Instructions(), "Instructions");
}

eng::Routine GameControllerWords::Instructions() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_RIGHT_WORD); }));
    co_await eng::seconds(wait);
    canUse = true;
    if (hintWaiting_) suggetLetter();
}

void GameControllerWords::newWord() {
    lastIndexWordSelectGameWords = (lastIndexWordSelectGameWords + 1) % int(orderABC.size());
    int k = orderABC[size_t(lastIndexWordSelectGameWords)];
    indexActualWordGameWords = k;
    std::string word, cause = "the string table is missing or broken";
    if (Model::MultilanguageStrings* table = Model::MultilanguageStrings::instance.get()) {
        try {
            word = table->getText("wordsABC", k);
        } catch (const std::out_of_range& e) {
            cause = e.what();
        }
    }
    if (characters(word).empty()) {
        if (!waitingForWords)
            engine().log().warning("GameControllerWords: no word for letter " + std::to_string(k) + " (" + cause +
                                   "); the game waits");
        waitingForWords = true;
        canUse = false;
        wordSelectedGameWords.clear();
        keyActualLetterGameWords = -1;
        if (textQuestionGameWords) textQuestionGameWords->setText("");
        return;
    }
    waitingForWords = false;
    wordSelectedGameWords = Helpers::Tools::FirstLetterToUpper(word);
    indexActualLetterGameWords = 0;
    keyActualLetterGameWords = k;
    UpdateGameWordsText(wordSelectedGameWords, 0);
    UpdateScreenWordsImage(k);
    invoke("suggetLetter", SUGGEST_DELAY, [this] { suggetLetter(); });
}

void GameControllerWords::suggetLetter() {
    // A key that blinks must answer: while keys do nothing, the hint waits for them.
    hintWaiting_ = !canUse;
    if (hintWaiting_) return;
    if (gameUI) gameUI->highLightBlinkKey(keyActualLetterGameWords, true);
}

int GameControllerWords::wordLength() const { return int(characters(wordSelectedGameWords).size()); }

void GameControllerWords::pressKeyGameWord(int keyNumber) {
    if (!canUse || waitingForWords) return;
    if (keyNumber == keyActualLetterGameWords) {
        ++indexActualLetterGameWords;
        UpdateGameWordsText(wordSelectedGameWords, indexActualLetterGameWords);
        if (gameUI) gameUI->highLightBlinkKey(keyActualLetterGameWords, false);
        cancelInvoke("suggetLetter");
        skipKeylessCharacters();
        if (indexActualLetterGameWords >= wordLength()) {
            canUse = false;
            startRoutine(completeGameWords(), "completeGameWords");
            return;
        }
        playAudioClip(voice([&](auto& s) { return s.getSoundLetters(keyNumber); }));
        keyActualLetterGameWords = keyOfCharacter(characters(wordSelectedGameWords)[size_t(indexActualLetterGameWords)]);
        invoke("suggetLetter", SUGGEST_DELAY, [this] { suggetLetter(); });
    } else if (keyboardActive) {
        keyboardActive = false;
        startRoutine(TryAgain(), "TryAgain");
    }
}

void GameControllerWords::skipKeylessCharacters() {
    std::u32string chars = characters(wordSelectedGameWords);
    bool skipped = false;
    while (indexActualLetterGameWords < int(chars.size()) &&
           keyOfCharacter(chars[size_t(indexActualLetterGameWords)]) < 0) {
        std::string c;
        appendUtf8(c, chars[size_t(indexActualLetterGameWords)]);
        engine().log().error("GameControllerWords: no key types \"" + c + "\" of \"" + wordSelectedGameWords +
                             "\"; it is filled in");
        ++indexActualLetterGameWords;
        skipped = true;
    }
    if (skipped) UpdateGameWordsText(wordSelectedGameWords, indexActualLetterGameWords);
}

eng::Routine GameControllerWords::TryAgain() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_TRY_AGAIN); }));
    co_await eng::seconds(wait);
    keyboardActive = true;
}

eng::Routine GameControllerWords::completeGameWords() {
    int k = indexActualWordGameWords;
    int lastKey = keyActualLetterGameWords;
    keyActualLetterGameWords = -1;
    float wait = playAudioClip(voice([&](auto& s) { return s.getSoundLetters(lastKey); }));
    co_await eng::seconds(wait);
    wait = playAudioClip(voice([&](auto& s) { return s.getSoundWords(k); }));
    co_await eng::seconds(wait + WORD_PAUSE);
    wait = playAudioClip(gameUI ? gameUI->successSound : nullptr);
    co_await eng::seconds(wait);
    canUse = true;
    newWord();
}

float GameControllerWords::playAudioClip(const std::shared_ptr<eng::AudioClip>& audioClip) {
    // A missing clip (logged when the catalogue loaded) still cuts off the one before.
    if (eng::AudioSource* source = audioSource.get()) {
        source->stop();
        source->clip = audioClip;
        if (audioClip) source->play();
    }
    return audioClip ? float(audioClip->length()) : 0.0f;
}

void GameControllerWords::UpdateGameWordsText(const std::string& text, int index) {
    std::u32string chars = characters(text);
    std::string shown;
    for (size_t i = 0; i < chars.size(); ++i)
        if (int(i) < index) {
            appendUtf8(shown, chars[i]);
        } else {
            shown += '_';
        }
    if (textQuestionGameWords) textQuestionGameWords->setText(shown);
}

void GameControllerWords::UpdateScreenWordsImage(int index) {
    if (!gameUI || !imageQuestionGameWords) return;
    gameUI->addAnimation(&imageQuestionGameWords->object(), GameData::ABC_IMAGES_ANIM[size_t(index)]);
    imageQuestionGameWords->setSprite(gameUI->getImageObjectABC(index));
}
