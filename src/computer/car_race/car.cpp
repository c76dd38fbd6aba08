#include "computer/car_race/car.h"

#include <cmath>

#include "engine/audio/source.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particles.h"
#include "shell/helpers/tools.h"

void Wheel::update() {
    if (!physics_) physics_ = engine().findSystem<eng::Physics2D>();
    eng::Physics2D* phys = physics_;
    if (!phys) return;
    eng::Vec2 at = object().position().xy();
    hit = phys->raycast(at, {0, -1}, RAYCAST_DIST_NEAR_GROUND, groundMask);
    isNearOfGround = bool(hit);
    isGround = isNearOfGround && (hit.point - at).length() <= WHEEL_RADIO;
}

void Car::awake() {
    if (object().childCount() > 1) {
        backWheel = object().child(0)->get<Wheel>();
        frontWheel = object().child(1)->get<Wheel>();
    }
}

void Car::init() {
    if (eng::ParticleSystem* p = particlesFast.get()) {
        p->object().setParent(&object(), false);
        p->object().setLocalPosition({1.45f, -0.25f, 0});
        p->object().setLocalScale(1);
        p->stop(eng::StopBehavior::StopEmittingAndClear);
    }
    if (!isOver) movement = 1;
}

void Car::jump() {
    if (isOver || !canJump) return;
    jumpFlag = false;
    canJump = false;
    if (jumpSound) jumpSound->play();
    isTakingOff = true;
    if (auto* rb = object().get<eng::Rigidbody2D>()) rb->setVelocity({rb->velocity().x, JUMP_FORCE});
}

void Car::reset() {
    stopAllRoutines();
    isOver = false;
    movement = 0;
    speed = speedPercent = accelTime = accelProportion = 0;
    isJumping = isTakingOff = canJump = false;
    jumpFlag = true;
    bananas = nitros = 0;
    // At the start of the race's world (the car's parent), upright.
    object().setLocalPosition({0, 3, 0});
    object().setRotation({});
    auto still = [](eng::Object* o, eng::Vec3 at, bool place) {
        if (!o) return;
        if (place) o->setPosition(at);
        if (auto* rb = o->get<eng::Rigidbody2D>()) {
            rb->setVelocity({0, 0});
            rb->setAngularVelocity(0);
        }
    };
    still(&object(), {}, false);
    for (int i = 0; i < object().childCount() && i < 2; ++i) {
        eng::Object* w = object().child(i);
        still(w, object().transformPoint(w->localPosition()), false);
        w->setRotation({});
    }
    object().setActive(false);
    if (engineSound) engineSound->volume = 1;
}

void Car::completeMap() {
    isOver = true;
    movement = ACCELERATE;
    if (completeRoadCallback) completeRoadCallback();
}

void Car::speedUpCar(float dt) {
    bool forward = movement == ACCELERATE && speedPercent >= 0;
    bool backward = movement == REVERSE && speedPercent <= 0;
    if (forward || backward) {
        if (accelTime < accelTimeMaxSpeed) {
            accelTime += dt;
            float p = std::max(0.0f, accelTime / accelTimeMaxSpeed);
            accelProportion = p;
            speedPercent = (std::log10(p * 0.09f + 0.01f) + 2) * 100;
            if (backward) speedPercent = -speedPercent;
        }
    } else {
        float step = 100 / brakeTime * dt;
        if (speedPercent > 0) speedPercent = std::max(0.0f, speedPercent - step);
        else if (speedPercent < 0) speedPercent = std::min(0.0f, speedPercent + step);
        if (speedPercent > -5 && speedPercent < 5) speedPercent = 0;
        accelTime = std::abs(speedPercent) / 100 * accelTimeMaxSpeed;
    }
    speed = speedPercent * maxSpeed / -100;
}

void Car::update() {
    float dt = engine().time().deltaTime;
    auto* rb = object().get<eng::Rigidbody2D>();
    if (!physics_) physics_ = engine().findSystem<eng::Physics2D>();
    if (auto* phys = physics_) {
        eng::Vec2 at = object().position().xy();
        for (const auto& h : phys->raycastAll(at, {1, 0}, 2)) {
            eng::Object& o = h.collider->object();
            if (o.tag != "GoalPoints") continue;
            if (o.name == "LimitMap") completeMap();
            else if (o.name == "Finish") movement = 0;
        }
    }
    isNearOfGround = backWheel && frontWheel && backWheel->isNearOfGround && frontWheel->isNearOfGround;
    isGround = backWheel && frontWheel && backWheel->isGround && frontWheel->isGround;
    if (isTakingOff && !isGround) {
        isJumping = true;
        isTakingOff = false;
    }
    if (isJumping) {
        if (isGround) isJumping = false;
        else jumpFlag = true;
    }
    if (!canJump && isGround && jumpFlag) canJump = true;

    if (rb) {
        float angle = std::remainder(rb->rotation(), 360.0f);
        rotation = {0, 0, angle};
        if (!isNearOfGround) {
            rb->setAngularVelocity(0);
            if (angle > 5) rb->setRotation(angle - 10 * dt);
            else if (angle < -5) rb->setRotation(angle + 10 * dt);
        } else if (backWheel && frontWheel) {
            groundAngle = Helpers::Tools::AngleBetweenVector2(backWheel->getRayCastPoint(), frontWheel->getRayCastPoint());
            if (groundAngle > 180) groundAngle -= 360;
            angleDiffGround = std::remainder(groundAngle - angle, 360.0f);
            if (std::abs(angleDiffGround) > 2) {
                rb->setRotation(angle + angleDiffGround * 5 * dt);
                rb->setAngularVelocity(0);
            }
        }
    }
    speedUpCar(dt);
    if (!input_) input_ = &engine().system<eng::Input>();
    if (input_->keyPressed("space")) jump();
    if (eng::ParticleSystem* d = particlesWheelDust.get()) {
        bool dust = isGround && speed < -100;
        if (dust && !d->isEmitting()) d->play();
        if (!dust && d->isEmitting()) d->stop();
    }
    if (eng::ParticleSystem* f = particlesFast.get()) {
        bool fast = speed < -2000;
        if (fast && !f->isEmitting()) f->play();
        if (!fast && f->isEmitting()) f->stop();
    }
    if (eng::AudioSource* s = engineSound.get()) {
        float x = object().position().x;
        if (x >= 4) s->pitch = 1.0f;
        else if (x >= 3) s->pitch = 0.9f;
        else if (x >= 2) s->pitch = 0.8f;
        s->mute = maxSpeed == 1200;
    }
}

void Car::fixedUpdate() {
    for (eng::WheelJoint2D* j : {backWheelJoint.get(), frontWheelJoint.get()}) {
        if (!j) continue;
        eng::JointMotor2D m = j->motor();
        m.motorSpeed = speed;
        j->setMotor(m);
    }
}

void Car::onTriggerEnter2D(eng::Collider2D& other) {
    eng::Object& o = other.object();
    if (o.destroying()) return;
    if (o.tag == "banana") {
        ++bananas;
        if (audiobanana && banana) audiobanana->playOneShot(banana);
        if (doBonus) doBonus();
        if (eng::ParticleSystem* p = particlesBanana.get()) {
            p->object().setPosition(o.position());
            p->play();
        }
        engine().destroy(&o);
    } else if (o.tag == "nitro") {
        ++nitros;
        if (audioNitro && nitro) audioNitro->playOneShot(nitro);
        stopRoutines("nitro");
        startRoutine(nitroRoutine(), "nitro");
        engine().destroy(&o);
    }
}

eng::Routine Car::nitroRoutine() {
    maxSpeed = NITRO_SPEED;
    speedPercent = 100;
    accelTime = accelTimeMaxSpeed;
    speed = -NITRO_SPEED;
    co_await eng::seconds(NITRO_TIME);
    // The goal's slow-down (1200) and stop (0) win over the nitro's end.
    if (maxSpeed != 1200 && maxSpeed != 0) maxSpeed = AFTER_NITRO;
}
