/*
 * Keeps body settings in fields beside the Box2D body, so a component can be set up before it has
 * one; setters store the value, then pass it on if a body exists. awake gets a record from
 * Physics2D and loads the stored velocities into its body, and from then on velocities are read
 * from Box2D. Angles are degrees here and radians in Box2D. setPosition and setRotation write the
 * object's transform before syncing the body, while movePosition and moveRotation on a non-static
 * body leave a target in the record.
 */
#include "engine/physics/rigidbody2d.h"

#include <cmath>

#include "engine/physics/physics_internal.h"

namespace eng {

using detail::fromB2;
using detail::toB2;

// Reads the source through its velocity getters, because its fields go stale while its body is
// simulated. physics_ and rec_ stay null, so the copy gets a body of its own in awake.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Copyable<Rigidbody2D>(o), type_(o.type_), velocity_(o.velocity()), angularVelocity_(o.angularVelocity()),
      gravityScale_(o.gravityScale_), constraints_(o.constraints_), mass_(o.mass_), drag_(o.drag_),
      angularDrag_(o.angularDrag_), continuous_(o.continuous_), simulated_(o.simulated_), allowSleep_(o.allowSleep_) {}

Rigidbody2D::~Rigidbody2D() {
    if (physics_ && rec_) physics_->removeBody(this);
}

void Rigidbody2D::awake() {
    physics_ = &engine().system<Physics2D>();
    // A repeated awake keeps the existing record and the body's current motion.
    if (rec_) return;
    // addBody has to set rec_, which the next line dereferences.
    physics_->addBody(this);
    if (b2Body* b = rec_->body) {
        b->SetLinearVelocity(toB2(velocity_));
        b->SetAngularVelocity(angularVelocity_ * kDeg2Rad);
    }
}

void Rigidbody2D::onEnable() {
    if (physics_ && rec_) physics_->applyBodySettings(*rec_);
}

void Rigidbody2D::onDisable() {
    if (rec_ && rec_->body) {
        // Until here the fields hold the last values set by code, not what the simulation made of
        // them.
        velocity_ = velocity();
        angularVelocity_ = angularVelocity();
        rec_->body->SetEnabled(false);
        physics_->staticWorldChanged();
    }
}

void Rigidbody2D::onDestroy() {
    if (physics_) physics_->removeBody(this);
}

// Folds "no record" and "record without a body" into one null test for the callers.
static b2Body* bodyOf(const detail::BodyRec* r) { return r ? r->body : nullptr; }

void Rigidbody2D::setBodyType(BodyType2D t) {
    type_ = t;
    if (rec_) physics_->applyBodySettings(*rec_);
}

Vec2 Rigidbody2D::velocity() const {
    b2Body* b = bodyOf(rec_);
    return b ? fromB2(b->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (b2Body* b = bodyOf(rec_)) {
        b->SetLinearVelocity(toB2(v));
        // Setting zero does not wake a sleeping body.
        if (v.sqrLength() > 0) b->SetAwake(true);
    }
}

float Rigidbody2D::angularVelocity() const {
    b2Body* b = bodyOf(rec_);
    return b ? b->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float d) {
    angularVelocity_ = d;
    // With rotation frozen the value is only remembered; the body does not receive it.
    if (constraints_ & FreezeRotation) return;
    if (b2Body* b = bodyOf(rec_)) {
        b->SetAngularVelocity(d * kDeg2Rad);
        if (d != 0) b->SetAwake(true);
    }
}

void Rigidbody2D::setGravityScale(float g) {
    gravityScale_ = g;
    if (b2Body* b = bodyOf(rec_)) {
        b->SetGravityScale(g);
        // A sleeping body would not react to the new gravity until something else woke it.
        b->SetAwake(true);
    }
}

void Rigidbody2D::setConstraints(uint32_t c) {
    // Drops unknown bits: 13 & 7 gives 5, which is FreezePositionX with FreezeRotation.
    constraints_ = c & FreezeAll;
    if (rec_) {
        // Taken again on each call, so changing any flag also moves the hold point to the current
        // place.
        rec_->frozenPos = position();
        physics_->applyBodySettings(*rec_);
        if (b2Body* b = rec_->body) {
            if (c & FreezeRotation) b->SetAngularVelocity(0);
            b->SetAwake(true);
        }
    }
}

void Rigidbody2D::setFreezeRotation(bool f) {
    // Leaves the position flags alone: FreezeAll (7) with f false becomes 3.
    setConstraints(f ? (constraints_ | FreezeRotation) : (constraints_ & ~uint32_t(FreezeRotation)));
}

void Rigidbody2D::setMass(float m) {
    // The mass stays positive; zero, negative and NaN values all end up at 1e-4.
    mass_ = m > 1e-4f ? m : 1e-4f;
    if (rec_) physics_->applyMass(*rec_);
}

void Rigidbody2D::setDrag(float d) {
    drag_ = d;
    if (b2Body* b = bodyOf(rec_)) b->SetLinearDamping(d);
}

void Rigidbody2D::setAngularDrag(float d) {
    angularDrag_ = d;
    if (b2Body* b = bodyOf(rec_)) b->SetAngularDamping(d);
}

void Rigidbody2D::setContinuous(bool c) {
    continuous_ = c;
    if (b2Body* b = bodyOf(rec_)) b->SetBullet(c);
}

void Rigidbody2D::setSimulated(bool s) {
    simulated_ = s;
    if (rec_) physics_->applyBodySettings(*rec_);
}

void Rigidbody2D::setAllowSleep(bool a) {
    allowSleep_ = a;
    // Box2D also wakes the body when sleeping is disallowed.
    if (b2Body* b = bodyOf(rec_)) b->SetSleepingAllowed(a);
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = bodyOf(rec_)) {
        // Code may have moved the object since the last step.
        if (rec_->syncedVersion == object().transformVersion()) return fromB2(b->GetPosition());
    }
    // Used without a body, or when the object's transform is newer than the last sync.
    return object().position().xy();
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = bodyOf(rec_)) {
        if (rec_->syncedVersion == object().transformVersion()) return b->GetAngle() * kRad2Deg;
        float cur = b->GetAngle();
        // Adds the shortest turn to the body's angle so whole turns survive. In degrees: body at
        // 350, object at 10, the remainder of -340 is 20, so the result is 370.
        return (cur + std::remainder(detail::zAngleOf(object()) - cur, 2.0f * kPi)) * kRad2Deg;
    }
    return detail::zAngleOf(object()) * kRad2Deg;
}

void Rigidbody2D::setPosition(Vec2 p) {
    Object& o = object();
    // z is kept, as the 2D body has no such coordinate.
    o.setPosition({p.x, p.y, o.position().z});
    if (b2Body* b = bodyOf(rec_)) {
        physics_->pushTransform(*rec_, false);
        b->SetAwake(true);
    }
}

void Rigidbody2D::setRotation(float degrees) {
    Object& o = object();
    Quat q = o.rotation();
    // With no x or y part the object turns about z alone and the angle defines it fully; otherwise
    // its tilt is kept through Euler angles.
    if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
        o.setRotation(Quat::axisAngle({0, 0, 1}, degrees));
    } else {
        Vec3 e = o.euler();
        o.setEuler({e.x, e.y, degrees});
    }
    if (b2Body* b = bodyOf(rec_)) {
        physics_->pushTransform(*rec_, false);
        // Keep whole turns: the body's angle is the one given.
        b->SetTransform(b->GetPosition(), degrees * kDeg2Rad);
        // Kinematic bodies count as part of the static world here too.
        if (b->GetType() != b2_dynamicBody && b->IsEnabled()) physics_->staticWorldChanged();
        b->SetAwake(true);
    }
}

void Rigidbody2D::movePosition(Vec2 p) {
    // A static body is not moved by a step, so it is placed at once, as is an object without a
    // record.
    if (!rec_ || type_ == BodyType2D::Static) {
        setPosition(p);
        return;
    }
    // Syncs earlier changes to the object first, so the move starts from its present place. A
    // later call replaces the target.
    physics_->pushTransform(*rec_, false);
    rec_->hasMove = true;
    rec_->moveTarget = p;
}

void Rigidbody2D::moveRotation(float degrees) {
    if (!rec_ || type_ == BodyType2D::Static) {
        setRotation(degrees);
        return;
    }
    physics_->pushTransform(*rec_, false);
    rec_->hasTurn = true;
    // The target is not wrapped: 720 degrees stays two full turns.
    rec_->turnTarget = degrees * kDeg2Rad;
}

void Rigidbody2D::addForce(Vec2 f, ForceMode2D mode) {
    b2Body* b = bodyOf(rec_);
    // Without a body the force is dropped, not kept for later.
    if (!b) return;
    // An impulse changes velocity at once, a force over the step: on mass 2, an impulse of 10 adds
    // 5, a force of 10 over 0.02 s adds 0.1.
    if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(toB2(f), true);
    else b->ApplyForceToCenter(toB2(f), true);
}

void Rigidbody2D::addForceAtPosition(Vec2 f, Vec2 p, ForceMode2D mode) {
    b2Body* b = bodyOf(rec_);
    if (!b) return;
    // A world point away from the centre of mass also makes the body spin.
    if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulse(toB2(f), toB2(p), true);
    else b->ApplyForce(toB2(f), toB2(p), true);
}

void Rigidbody2D::addTorque(float t, ForceMode2D mode) {
    b2Body* b = bodyOf(rec_);
    if (!b) return;
    if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(t, true);
    else b->ApplyTorque(t, true);
}

bool Rigidbody2D::isSleeping() const {
    b2Body* b = bodyOf(rec_);
    return b && !b->IsAwake();
}

void Rigidbody2D::sleep() {
    // Box2D zeroes the velocities of a body put to sleep this way, so waking it does not resume
    // its motion.
    if (b2Body* b = bodyOf(rec_)) b->SetAwake(false);
}

void Rigidbody2D::wakeUp() {
    if (b2Body* b = bodyOf(rec_)) b->SetAwake(true);
}

}  // namespace eng
