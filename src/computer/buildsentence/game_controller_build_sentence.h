#pragma once
// The sentence building game on the tablet: the words of a sentence pop up as shuffled tiles and the
// child taps them in the order of the sentence, which grows word by word; the whole sentence is then
// praised and said, and the next one follows.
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

class GameControllerBuildSentence : public eng::Component {
public:
    static inline const eng::Vec3 TILE_SCALE{1.74f, 1.36f, 1};
    static constexpr float TILE_TIME = 0.75f;
    static constexpr float TILE_STAGGER = 0.2f;
    static constexpr float SENTENCE_PAUSE = 0.5f;
    static constexpr float CORRECT_PAUSE = 0.1f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> sentenceGameBuildSentence;
    std::vector<eng::Ref<eng::TextLabel>> wordsBuildSentence;  // each label's parent is its tile
    std::shared_ptr<eng::AudioClip> audioClipShowWord;
    // The sentence's picture above the words (none: no picture).
    eng::Ref<eng::SpriteRenderer> imageBuildSentence;

    std::vector<int> orderSentences;
    int indexBuildSentences = 0;
    std::vector<int> orderBuildSentence;
    int indexProgressBuildSentences = 0;
    std::vector<std::string> arraySentence;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation

    void Init();
    void pressWordGameBuildSentence(int keyId);
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    // Goes on to the next sentence of the order and shows its tiles.
    void nextSentence();
    // The sentence being built (its number).
    int sentence() const;
    // The words of a sentence: brackets removed, cut at every space (empty pieces kept).
    static std::vector<std::string> words(const std::string& sentence);

    void awake() override;

private:
    void showSentence(const std::string& text);
    eng::Routine questionGameBuildSentence();
    eng::Routine completeGameBuildSentence();
};
