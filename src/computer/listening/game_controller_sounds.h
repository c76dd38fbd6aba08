#pragma once
// The listening game: four picture keys show things that make a sound; the voice names one and its
// sound plays, and the child presses the key with that thing.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"

namespace eng {
class AudioSource;
class TextLabel;
}  // namespace eng
class GameUI;

class GameControllerSounds : public eng::Component {
public:
    static constexpr int IMAGE_KEYS_IMAGE = 0;
    static constexpr int KEYS = 4;  // GameData::IMAGE_KEYS_LENGTH
    static constexpr float QUESTION_PAUSE = 0.1f;
    static constexpr float SUCCESS_PAUSE = 0.5f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> textQuestionGameSounds;
    std::vector<eng::Ref<eng::Object>> imageKeys;

    eng::Ref<eng::AudioSource> audioSource;  // found at creation
    int indexWordSelect = 0;
    int indexKeyAnswer = 0;
    int lastIndexWordSelectGameSounds = 0;
    std::vector<int> orderWordsGameSounds;
    bool imageKeyboardIsActive = false;
    bool Cantry = true;

    void Init();
    void pressImageKeyGameSounds(int keyNumber);
    void UpdateImageKey(int index, int indexImage);
    float playWordImageEffect(int index);
    void animateWordGameSounds();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    void awake() override;
    void start() override;

private:
    void newQuestion();
    eng::Routine questionGameSounds();
    eng::Routine questionNewGameSounds();
    eng::Routine gameSoundsSuccess();
    eng::Routine TryAgain();
};
