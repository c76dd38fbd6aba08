#pragma once
// Records that tie components to Box2D objects; private to the physics module.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/physics/physics2d.h"

namespace eng::detail {

struct BodyRec {
    b2Body* body = nullptr;
    Object* object = nullptr;
    Rigidbody2D* rb = nullptr;        // null: the static body of a collider without one
    Collider2D* owner = nullptr;      // that collider
    uint64_t serial = 0;
    uint64_t syncedVersion = 0;       // object transform version the body last agreed with
    bool movedByCode = false;         // a static body that code has moved at least once
    Vec2 frozenPos{};                 // where frozen axes are held
    bool hasMove = false, hasTurn = false;
    Vec2 moveTarget{};
    float turnTarget = 0;             // radians
    Vec2 savedVelocity{};
    float savedAngular = 0;
    bool restoreVelocity = false, restoreAngular = false;

    bool isDynamic() const { return body && body->GetType() == b2_dynamicBody; }
    // Contacts that Box2D does not make (no dynamic body) are found by our own pass.
    bool needsOverlapPass() const {
        return body && body->IsEnabled() &&
               (body->GetType() == b2_kinematicBody || (body->GetType() == b2_staticBody && movedByCode));
    }
};

struct ColliderRec {
    Collider2D* collider = nullptr;
    uint64_t id = 0;
    bool wanted = false;               // enabled and active
    bool dirty = true;
    BodyRec* holder = nullptr;         // body the fixtures are on
    BodyRec* ownBody = nullptr;        // this collider's static body, when it has no Rigidbody2D
    const Object* parentSeen = nullptr;
    std::vector<b2Fixture*> fixtures;
    uint64_t builtVersion = 0;
    Vec2 builtScale{1, 1};
    Vec2 builtRelPos{};
    float builtRelAngle = 0;
};

struct JointRec {
    Joint2D* joint = nullptr;
    b2Joint* j = nullptr;
    bool dirty = true;
    bool wanted = false;
    bool broken = false;
};

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline ColliderRec* recOf(b2Fixture* f) { return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }
inline BodyRec* recOf(b2Body* b) { return reinterpret_cast<BodyRec*>(b->GetUserData().pointer); }

// Angle of an object about z, in radians, from its right axis.
inline float zAngleOf(const Object& o) {
    Vec3 r = o.rotation().rotate({1, 0, 0});
    return std::atan2(r.y, r.x);
}

}  // namespace eng::detail
