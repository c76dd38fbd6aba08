#pragma once
// A car of the race: a body on two wheel joints whose motors the code drives; the wheels feel the
// ground with rays; it drives itself, jumps on request, aligns with the road and picks up bananas
// and nitros.
#include <functional>
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/physics2d.h"

namespace eng {
class AudioSource;
class Input;
class ParticleSystem;
class WheelJoint2D;
}  // namespace eng

class Wheel : public eng::Component {
public:
    static constexpr float RAYCAST_DIST_NEAR_GROUND = 2.0f;
    static constexpr float WHEEL_RADIO = 0.4f;
    bool isGround = false, isNearOfGround = false;
    eng::RaycastHit2D hit;
    eng::LayerMask groundMask = 0;  // the layer "Ground", set by the scene

    eng::Vec2 getRayCastPoint() const { return hit.point; }
    void update() override;

private:
    eng::Physics2D* physics_ = nullptr;  // looked up once: systems live as long as the engine
};

class Car : public eng::Component, public eng::ContactListener2D {
public:
    using Callback = std::function<void()>;
    static inline float ACCELERATE = 1;
    static constexpr float REVERSE = -1;
    static constexpr float JUMP_FORCE = 12.0f;
    static inline float maxSpeed = 1300;
    static constexpr float NITRO_SPEED = 2750, NITRO_TIME = 4, AFTER_NITRO = 1300;

    Callback completeRoadCallback, doBonus;
    float accelTimeMaxSpeed = 3;
    float brakeTime = 1;
    eng::Ref<eng::WheelJoint2D> backWheelJoint, frontWheelJoint;
    eng::Ref<eng::AudioSource> jumpSound, audiobanana, audioNitro, engineSound;
    std::shared_ptr<eng::AudioClip> banana, nitro;
    eng::Ref<eng::ParticleSystem> particlesWheelDust, particlesBanana, particlesFast;
    float movement = 0, speed = 0, speedPercent = 0, accelTime = 0, accelProportion = 0;
    eng::Ref<Wheel> frontWheel, backWheel;
    eng::Vec3 rotation;
    float groundAngle = 0, angleDiffGround = 0;
    bool isGround = false, isNearOfGround = false, isJumping = false, isTakingOff = false, jumpFlag = true,
         canJump = false, isOver = false;
    int bananas = 0, nitros = 0;  // picked up this race

    void init();
    void setDirection(float direction) { movement = direction; }
    void jump();
    void finish() { movement = 0; }
    // Back at the start and at rest, ready for another race (the map limit and every speed and
    // velocity of the last race are cleared).
    void reset();
    void addCompleteRoadCallback(Callback c) { completeRoadCallback = std::move(c); }
    void addDoBonus(Callback c) { doBonus = std::move(c); }
    // One frame of the speed curve (exposed for tests).
    void speedUpCar(float dt);

    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;

private:
    eng::Physics2D* physics_ = nullptr;  // looked up once: systems live as long as the engine
    eng::Input* input_ = nullptr;
    void completeMap();
    eng::Routine nitroRoutine();
};
