#pragma once
// The first-letter game: a picture and its name with the first letter a highlighted blank; the child
// presses the key of the missing letter, which blinks as a hint after a while. A right key shows the
// whole word, says the letter and the word and praises; a wrong key asks to try again.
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

class GameControllerLetters : public eng::Component {
public:
    static constexpr int ABC_TOTAL = 26;
    static constexpr float HINT_DELAY = 2.5f;
    static constexpr float WORD_PAUSE = 0.1f;
    static constexpr float NEXT_PAUSE = 0.5f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> textQuestionGameLetter;
    eng::Ref<eng::SpriteRenderer> imageQuestionGameLetter;

    int keyGameLettersFirstLetter = 0;
    std::string wordGameLettersSelected;
    int lastIndexWordSelectGameLetter = 0;
    std::vector<int> orderABC;
    bool abcKeyboardIsActive = false;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation

    void Init();
    void pressKeyGameLetter(int keyNumber);
    void hightLightLetter();
    void UpdateGameLetterText(const std::string& text);
    void UpdateGameLetterImage(int index);
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    void awake() override;
    void start() override;

private:
    void newWord();
    eng::Routine completeGameLetter();
    eng::Routine tryAgain();
};
