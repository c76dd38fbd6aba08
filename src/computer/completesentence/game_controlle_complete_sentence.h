#pragma once
// The sentence completion game: a picture and a sentence with one word as blanks; the three answer
// keys show three words and the child presses the missing one. A right word fills the blanks in red,
// the sentence is said and the next follows; a wrong word asks to try again.
#include <array>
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

class GameControlleCompleteSentence : public eng::Component {
public:
    static constexpr int OPTIONS = 3;
    static constexpr float SENTENCE_PAUSE = 0.5f;
    static constexpr float CORRECT_PAUSE = 0.1f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> sentenceGameCompleteSentence;
    eng::Ref<eng::SpriteRenderer> imageQuestionGameCompleteSentence;

    int answerOptionCompleteSentence = 0;
    int indexCompleteSentences = 0;
    std::array<std::string, 3> arraySentence;
    std::vector<int> orderSentences;
    bool abcKeyboardIsActive = false;
    bool optionsKeyboardIsActive = false;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation

    void Init();
    void pressKeyGameCompleteSentence(int key);
    void initGameCompleteSentences();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    // The sentence being asked (its number).
    int sentence() const;
    // Cuts a sentence at its brackets: before, the word, after (empty pieces kept).
    static std::array<std::string, 3> cut(const std::string& sentence);

    void awake() override;
    void start() override;

private:
    void newSentence();
    void stopAll();
    eng::Routine questionGameCompleteSentence();
    eng::Routine completeGameCompleteSentence();
    eng::Routine TryAgain();
};
