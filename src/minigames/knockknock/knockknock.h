#pragma once
// A front door with a doorbell: after a few knocks and rings the door opens on a hamster, a little
// crosser each time, until the crossest throws a tomato at the screen. Also the onlookers' reactions
// that the surprise box uses.
#include <memory>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "input/touch_game_object.h"
#include "input/touch_handler_interface.h"
#include "presentation/animation_components.h"
#include "shell/minigame_base.h"

class TimbreController;

class GameControllerKnockKnock : public MinigameBaseController {
public:
    std::vector<eng::Ref<AnimateGameObject>> objectsAnimated;

    void awake() override;
    // Takes the audio source only: the game starts at creation.
    void start() override;
    void Init() override;
    void Restart() override {}
    void Exit() override;
};

// Shakes the main camera's picture.
class CamShake : public eng::Component {
public:
    void Shake(float amount, float duration);
};

class DoorController : public eng::Component, public DoorParticleTarget {
public:
    eng::Ref<eng::AudioSource> audioDoor;
    eng::Ref<TimbreController> timbre;
    eng::Ref<eng::ParticleSystem> particleHit;
    bool CanKnock = true;
    bool CanChain = false;
    bool Chain = false;
    eng::Vec3 startScale{1, 1, 1};

    void awake() override;
    void onEnable() override;

    void KnockDoor();
    void SetParticlePos(eng::Vec2 position) override;

private:
    eng::Routine knock();
};

class TimbreController : public eng::Component {
public:
    std::vector<eng::Ref<eng::SkeletonAnimation>> objectsHamsters;
    eng::Ref<eng::Object> Door;
    float timeHamsterInScene = 2.5f;
    int RandomNumbTimbre = 3;
    bool CanTouch = true;
    bool Eventing = false;
    int bellCount = 0;
    int AngryLevel = 0;
    std::shared_ptr<eng::AudioClip> BellSound, OpenDoor, CloseDoor, clipSplash;
    eng::Ref<eng::ParticleSystem> particleTomatoSplash;
    eng::Ref<::CamShake> CamShake;
    eng::Ref<eng::AudioSource> audioTimbre;
    eng::Vec3 doorStartScale{1, 1, 1};
    bool ChainTouch = false, CanChain = false;
    std::vector<int> AnimationUsed;
    int MaxBellCount = 6;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void TouchTimbre();
    void Event();

private:
    eng::Routine ring();
    eng::Routine doorScene();
    void playOn(const std::shared_ptr<eng::AudioClip>& clip, float pitch);
};

// A tap on the house away from the door and the bell: a little dust and a soft tap, so no touch is lost.
class WallTaps : public TouchHandlerInterface {
public:
    eng::Ref<eng::ParticleSystem> dust;
    eng::Ref<eng::AudioSource> audio;

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int, eng::Vec2) override {}
    void onTouchPressed(int, eng::Vec2) override {}
};

class People : public eng::Copyable<People> {
public:
    eng::Ref<eng::SkeletonAnimation> skelenton;
    void start() override;
};

class PeopleSounds : public eng::Component {
public:
    std::vector<std::shared_ptr<eng::AudioClip>> SorpriseClips, CelebrationClips, SadClips;
    std::vector<eng::Ref<eng::SkeletonAnimation>> skeletonPeoples;
    eng::Ref<eng::AudioSource> audioPeople;

    void awake() override;
    void SorpriseSounds();
    void SadSounds();

private:
    eng::Routine surprise();
    eng::Routine sad();
    const std::shared_ptr<eng::AudioClip>& pick(const std::vector<std::shared_ptr<eng::AudioClip>>& clips);
};
