#pragma once
// The jumping frog counting game: the frog jumps a few times along the pond on the computer's
// screen, the voice asks how many jumps it made, the child answers on the number keys; a right answer
// is said back, praised and celebrated, and the frog jumps again.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"

namespace eng {
class AudioSource;
class ParticleSystem;
}  // namespace eng
class Frog;
class GameUI;

class GameControllerFrog : public eng::Component {
public:
    static constexpr int MAX_JUMPS = 7;
    static constexpr float CELEBRATION = 4;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::AudioSource> audio;  // the cheer
    eng::Ref<Frog> frog;
    eng::Ref<eng::Object> frogGame;
    eng::Ref<eng::ParticleSystem> confeti;
    std::shared_ptr<eng::AudioClip> yay;

    int jumpSteps = 0;
    bool numbersKeyboardIsActive = false;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation

    void Init();
    // Key k stands for the number k + 1.
    void pressKeyGameJumpFrog(int keyNumber);
    void frogCompleteJumps();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);
    // The next count after `previous` (0 before the first), from a draw of 1..2 first, 1..7 after.
    static int nextCount(int previous, int drawn);

    void awake() override;
    void start() override { Init(); }

private:
    void newQuestion();
    eng::Routine initGameSoundsJumpFrog();
    eng::Routine questionSoundsJumpFrog();
    eng::Routine correctAnswerGameJumpFrog();
};
