#pragma once
// The counting game: the screen fills with little pictures of nine kinds of things, mixed; the voice
// asks how many of one kind the child sees, the child answers on the number keys; a right answer
// takes those pictures away and the next kind is asked, until the screen is empty and a new one is
// filled.
#include <array>
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
}  // namespace eng
class GameUI;

class GameControllerSubstract : public eng::Component {
public:
    static constexpr int KINDS = 9;
    static constexpr float REPEAT_WAIT = 5;
    static constexpr float POP_SCALE = 0.7f;
    static constexpr float POP_TIME = 0.5f;
    static constexpr float POP_DELAY_MAX = 0.4f;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    std::vector<eng::Ref<eng::SpriteRenderer>> tilesImageGameSubtract;  // at least nine places
    eng::Ref<eng::ParticleSystem> particleCelebration;

    std::vector<int> tilePostionGameSubtract;
    std::array<int, KINDS> answerGameSubtract{};
    int questionIdGameSubtract = 0;
    eng::Sprite nextRemoveImageGameSubtract;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation
    bool keyboardIsActive = true;

    void Init();
    // Key id k stands for the number k + 1.
    void pressNumberGameSubtract(int keyId);
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    // The picture of kind s in the app's language.
    eng::Sprite kindPicture(int s) const;

    void awake() override;
    void start() override { Init(); }

private:
    void newScreen();
    eng::Routine questionGameSubtract();
    eng::Routine repeatQuestionGameSubtract();
    eng::Routine error();
    eng::Routine completeGameSubtract();
};
