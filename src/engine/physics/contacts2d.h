#pragma once
// What a 2D contact tells the components of the objects involved.
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
    Vec2 point;       // world point
    Vec2 normal;      // from the other collider towards this one
    float separation = 0;
};

struct Collision2D {
    Ref<Collider2D> other;  // the collider that was touched
    Ref<Collider2D> own;    // this object's collider in the contact
    // Other's velocity minus own's at the contact (before the step resolved it, for an enter).
    Vec2 relativeVelocity;
    std::vector<ContactPoint2D> contacts;

    Object* otherObject() const;
    Rigidbody2D* otherRigidbody() const;
    float relativeSpeed() const { return relativeVelocity.length(); }
};

// Implemented by components that want contacts of the colliders on their object (or on the
// children of their object's body). Called after the physics step, on the main thread.
class ContactListener2D {
public:
    virtual ~ContactListener2D() = default;
    virtual void onCollisionEnter2D(const Collision2D&) {}
    virtual void onCollisionStay2D(const Collision2D&) {}
    virtual void onCollisionExit2D(const Collision2D&) {}
    virtual void onTriggerEnter2D(Collider2D&) {}
    virtual void onTriggerStay2D(Collider2D&) {}
    virtual void onTriggerExit2D(Collider2D&) {}
};

}  // namespace eng
