#pragma once
// A flying saucer over a scrolling countryside: the animals the child touches are beamed up; the
// landscape waits while any is on its way and boosts on when the last one is in.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "shell/minigame_base.h"

class Animal;
class ParallaxComponent;

class GameControllerMgAlienScene : public MinigameBaseController {
public:
    eng::Ref<eng::SkeletonAnimation> spineUFO;
    eng::Ref<eng::ParticleSystem> particleTurbo;
    eng::Ref<eng::ParticleSystem> particleAdb;
    eng::Ref<eng::ParticleSystem> particleGetAnimal;
    std::vector<eng::Ref<eng::ParticleSystem>> particleGravity;
    std::vector<eng::Ref<eng::ParticleSystem>> particleDustPooling;
    eng::Ref<eng::Object> ParentPooling;
    std::vector<eng::Ref<eng::Object>> AnimatedObjects;
    eng::Ref<eng::AudioSource> ufoAudioSource;
    std::vector<std::shared_ptr<eng::AudioClip>> ufoClips;
    std::shared_ptr<eng::AudioClip> abductionClip, clipEndAbduction, clipTurbo;
    std::vector<eng::Ref<eng::Object>> spawnPrefabs;
    std::vector<eng::Ref<eng::Object>> spawnParents;
    eng::Vec3 limitA{-0.004f, -0.01f, 0}, limitB{0.004f, -0.007f, 0};
    eng::Ref<eng::Object> ufoHole;
    float ADBUCTION_TIME = 1;
    std::vector<eng::Ref<Animal>> abducingAnimals;
    float scareRadius = 7.5f;
    eng::Ref<ParallaxComponent> parallaxComponent;
    eng::RoutineId boostRoutine;
    eng::Bone* Abductionbone = nullptr;

    // A press that finds no animal: a small sparkle and a soft sound, once per press.
    eng::Ref<eng::ParticleSystem> particleMiss;
    std::shared_ptr<eng::AudioClip> clipMiss;
    eng::Ref<eng::AudioSource> audioMiss;

    void start() override;
    void fixedUpdate() override;
    void update() override;

    void Init() override;
    void Restart() override {}
    void Exit() override;
    void SpawnAnimals(int parentId);
    bool isAbducting(const Animal* a) const;
    void removeAbducting(const Animal* a);

private:
    bool pressAnswered_ = false;
    std::vector<eng::Tween> breathing_;
    eng::Tween humPitch_;
    void stopHumTweens();
};

class Animal : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> Particle;
    eng::Ref<eng::Object> ParentParticles;
    eng::Ref<eng::ParticleSystem> GetAnimal;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::SkeletonAnimation> skeleton;
    std::vector<std::string> animationsList;
    bool isAbducting = false;
    eng::Ref<GameControllerMgAlienScene> gameController;

    void Init(std::shared_ptr<eng::AudioClip> _abductionClip);
    eng::Routine StartAbduction(GameControllerMgAlienScene* _gameController);
    void SetToScared();
    void update() override;

private:
    void setAnimation(const std::string& animation, bool loop);
};

class ParallaxComponent : public eng::Component {
public:
    struct MovableObject {
        std::string parallaxName;
        std::vector<eng::Ref<eng::Object>> objs;
        eng::Vec3 limitA, limitB;
    };
    struct ParallaxObject {
        std::vector<eng::Ref<eng::Object>> parts;
        eng::Vec3 originalPos, finalPos;
        float speed = 0;
        std::vector<MovableObject> movableObjects;
        eng::Ref<eng::Object> layer;
    };

    eng::Ref<GameControllerMgAlienScene> gameController;
    std::vector<ParallaxObject> parallaxObjects;
    std::vector<std::string> names{"front", "ground", "mountain_01", "mountain_02", "mountain_03", "mountain_04", "clouds_01", "clouds_02"};
    std::vector<float> speeds{3.8f, 2.8f, 2.0f, 1.6f, 1.2f, 0.8f, 0.2f, 0.15f};
    std::vector<MovableObject> movableObjects;
    bool isMoving = false;
    bool isBoost = false;
    static constexpr float BOOST_TIME = 1.0f;
    static constexpr float BOOST_MULTIPLIER = 4.0f;

    void start() override;
    void update() override;
    eng::Routine Boost();
};
