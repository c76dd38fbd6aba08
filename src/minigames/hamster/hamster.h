#pragma once
// A hamster in a wheel that powers a bulb: hold anywhere and it runs faster in three levels, the
// bar fills and the bulb lights; let go at top speed (or hold too long) and it is thrown round.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "presentation/animation_components.h"
#include "shell/minigame_base.h"

class GameControllerRunnerHamster : public MinigameBaseController {
public:
    eng::Ref<AnimateGameObject> animatedObject;
    std::vector<eng::Ref<eng::ParticleSystem>> particlesElectric;
    eng::Ref<eng::ParticleSystem> particleLigth;
    eng::Ref<eng::ParticleSystem> particleEnergyGlow;
    eng::Ref<eng::ParticleSystem> particleDust;
    eng::Ref<eng::ParticleSystem> particleVelocity;
    std::vector<std::shared_ptr<eng::AudioClip>> clipsDizzy;
    std::vector<std::shared_ptr<eng::AudioClip>> clipsVoicelvl;
    eng::Ref<eng::AudioSource> audioHamsterVoices;
    eng::Ref<eng::AudioSource> audioElectic;
    eng::Ref<eng::Object> wheel;
    int speedLevel = 0;
    std::array<float, 4> wheelSpeeds{100, 150, 350, 700};
    static constexpr float timeBetweenSpeeds = 2.0f;
    float touchTime = 0;
    eng::RoutineId spinRoutine;
    bool isTouch = false;
    bool canTouch = false;
    eng::Ref<eng::AudioSource> wheelAudioSource;
    eng::Ref<eng::SkeletonAnimation> hamsterAnimation;
    eng::Ref<eng::Object> hamsterParent;
    std::array<std::string, 4> hamsterMoveAnimationNames{"idle-dizzy", "idle-running-1", "idle-running-2", "idle-running-3"};
    eng::Vec3 spinInitialRotation;
    bool isSpinning = false;
    static constexpr float HAMSTER_TIRED_TIME = 12.0f;
    eng::Ref<eng::AudioSource> hamsterAudioSource;
    eng::Ref<eng::SkeletonAnimation> bulbAnimation;
    std::vector<std::shared_ptr<eng::AudioClip>> bulbAudioClips;
    eng::Ref<eng::AudioSource> bulbAudioSource;
    eng::Ref<eng::Object> fillTransform;
    float fillMaxScaleY = 0;
    eng::RoutineId drainRoutine;
    eng::Vec3 StarPos;

    // A tap while the hamster is thrown: a short squeak and a few stars where the finger is.
    std::shared_ptr<eng::AudioClip> clipTapDizzy;
    eng::Ref<eng::AudioSource> audioTapDizzy;
    eng::Ref<eng::ParticleSystem> particleTapDizzy;

    void awake() override;
    void start() override;
    void update() override;

    void Init() override;
    void Restart() override {}
    void Exit() override;

    // Steps of the game, public for tests.
    void HamsterRelease();
    void ChangeSpeed(int newSpeedLevel);
    void FillEnergy();
    static void setAnimation(eng::SkeletonAnimation* skeleton, const std::string& animation);
    // The wheel's angle about its forward axis, degrees in [0, 360).
    float wheelAngle() const;
    void turnWheel(float degrees);

    eng::Routine DrainEnergy();
    eng::Routine WheelSpin();
    eng::Routine DeacelerateWheel();
    eng::Routine RunningVoice();

private:
    void startRunning();
    void stopElectric();
    void tapDuringThrow();
};
