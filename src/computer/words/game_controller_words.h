#pragma once
// The word typing game: a picture and its name as blanks on the pretend computer's screen; the next
// letter's key blinks, every right key fills a blank and says the letter, a wrong key asks to try
// again, a finished word is said whole, praised, and the next word follows.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"

namespace eng {
class AudioSource;
class SpriteRenderer;
class TextLabel;
}  // namespace eng
class GameUI;

class GameControllerWords : public eng::Component {
public:
    static constexpr int ABC_TOTAL = 26;
    static inline const std::string abc = "abcdefghijklmnopqrstuvwxyz";
    // Typed with the key of their base letter (UTF-8).
    static inline const std::u32string ACCENT_LETTERS = U"áéíóúÁãç";
    static constexpr int AccentLettersId[8] = {0, 4, 8, 14, 20, 0, 0, 2};
    static constexpr float SUGGEST_DELAY = 1.2f;
    static constexpr float WORD_PAUSE = 0.25f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> textQuestionGameWords;
    eng::Ref<eng::SpriteRenderer> imageQuestionGameWords;

    eng::Ref<eng::AudioSource> audioSource;  // found at creation
    std::vector<int> orderABC;
    int lastIndexWordSelectGameWords = 0;
    int indexActualWordGameWords = 0;
    std::string wordSelectedGameWords;
    int indexActualLetterGameWords = 0;
    int keyActualLetterGameWords = 0;
    bool canUse = false;
    bool keyboardActive = true;
    // No word could be read (the string table is missing or broken): nothing is asked, keys only
    // answer with their own press.
    bool waitingForWords = false;

    void Init();
    void pressKeyGameWord(int keyNumber);
    void suggetLetter();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& audioClip);
    void UpdateGameWordsText(const std::string& text, int index);
    void UpdateScreenWordsImage(int index);

    // The key that types this character: a-z by position, the accented letters by their base letter;
    // -1 for anything else.
    static int keyOfCharacter(char32_t c);
    // The text's characters (UTF-8 decoded).
    static std::u32string characters(const std::string& text);

    void awake() override;
    void start() override;

private:
    void newWord();
    // Characters no key can type (broken word lists) are filled in by themselves, so that a word can
    // always be finished.
    void skipKeylessCharacters();
    int wordLength() const;
    eng::Routine Instructions();
    eng::Routine TryAgain();
    eng::Routine completeGameWords();
    bool hintWaiting_ = false;  // the hint came due while keys did nothing
};
