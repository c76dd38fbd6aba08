#pragma once
// A fairground stall: ducks bob along three lanes, a tap throws the ready tomato in an arc to that
// point; a hit duck spins round, shows its painted back and tips over. The golden king duck sets off
// the lights.
#include <memory>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/physics/triggers3d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "input/touch_handler.h"
#include "presentation/animation_components.h"

class TomatoSplash;

class GameControllerMgDuckShooter : public eng::Component {
public:
    std::vector<eng::Ref<eng::Object>> SplashEffectsPooling;
    eng::Ref<eng::ParticleSystem> KingDuckHit;
    std::vector<eng::Ref<AnimateGameObject>> AnimatedObjects;
    eng::Ref<eng::Object> AnimatedClouds;
    eng::Ref<eng::Object> PosAnimClouds;
    eng::Ref<eng::ParticleSystem> FakeLigths;
    eng::Ref<eng::ParticleSystem> splashParticles, kingParticles;
    std::shared_ptr<eng::AudioClip> Throwing, GetTomatoclip;
    eng::Ref<eng::AudioSource> NewSpecialDuck, duckSound, splashSound;
    std::shared_ptr<eng::AudioClip> duckClip, fallingDuck, specialDuckHit, WinSound;
    std::vector<eng::Ref<eng::Object>> tomatosObjects;
    eng::Ref<eng::Object> tomatoPosition;
    eng::Ref<TouchHandler> touchHandler;
    eng::Ref<eng::Object> x1, x2;
    eng::Ref<eng::Object> y1, y2, y3;
    eng::Ref<eng::Object> limitY;
    eng::Ref<eng::Object> duck;
    eng::Ref<eng::Object> duckParent, tomatoParent, particlesParent;
    eng::Ref<eng::Object> currentTomato;
    bool CanThrow = true;
    // The soft sound of the ready tomato's wobble when a tap lands on the counter.
    std::shared_ptr<eng::AudioClip> counterTapClip;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void Init();
    void Exit();
    void getTomato();
    eng::Object* GetSplashEffect();
    void Win();
    eng::Routine generateDucks();
    eng::Routine WinAnim();

    void onTouchBegan(int finger, eng::Vec2 point);
    void onTouchMoved(int, eng::Vec2) {}
    void onTouchEnded(int, eng::Vec2) {}

private:
    void miss(eng::Object* tomato);
};

class Duck : public eng::Copyable<Duck>, public eng::TriggerListener3D {
public:
    eng::Ref<eng::Object> spriteSplash;
    float xSpeed = 2.2f, ySpeed = 0.5f;
    float xSpeedKing = 3.4f, ySpeedKing = 0.8f;
    bool spawnRight = false;
    eng::Ref<eng::Object> x1, x2, y1, y2, y3;
    eng::Ref<eng::Object> limitY;
    float yMovement = 0.15f;
    int n = 1;
    bool isKing = false;
    eng::Ref<eng::ParticleSystem> splashParticles, kingParticles, kingHit;
    bool move = false;
    eng::Ref<GameControllerMgDuckShooter> gc;

    void start() override;
    void update() override;
    void onTriggerEnter3D(eng::Trigger3D& other) override;

    eng::Routine destroyDuck(int duck);
};

class TomatoSplash : public eng::Component {
public:
    float TimeinScene = 1.2f;
    eng::Ref<eng::SpriteRenderer> spriteSplash;
    eng::Ref<eng::ParticleSystem> splashParticle;

    void onEnable() override;

private:
    eng::Routine fade();
};
