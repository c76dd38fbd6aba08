#pragma once
// A 2D body: its object follows the simulation (dynamic) or the simulation follows its object
// (kinematic and static bodies moved by code or tweens).
#include <cstdint>

#include "engine/core/object.h"

namespace eng {

class Physics2D;
namespace detail {
struct BodyRec;
}

enum class BodyType2D { Dynamic, Kinematic, Static };

// Bit flags; combine with |.
enum RigidbodyConstraints2D : uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};

enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Copyable<Rigidbody2D> {
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& o);
    ~Rigidbody2D() override;

    BodyType2D bodyType() const { return type_; }
    void setBodyType(BodyType2D t);
    bool isKinematic() const { return type_ == BodyType2D::Kinematic; }

    // World units per second; degrees per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    uint32_t constraints() const { return constraints_; }
    void setConstraints(uint32_t c);
    bool freezeRotation() const { return constraints_ & FreezeRotation; }
    void setFreezeRotation(bool f);
    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    // Fast bodies that must not pass through thin colliders.
    bool continuous() const { return continuous_; }
    void setContinuous(bool c);
    // False takes the body out of the simulation while keeping its state.
    bool simulated() const { return simulated_; }
    void setSimulated(bool s);

    // The body's place: the object's world x, y and its angle about z (which may exceed a turn).
    Vec2 position() const;
    float rotation() const;
    // Puts the body there at once.
    void setPosition(Vec2 p);
    void setRotation(float degrees);
    // Moves there during the next physics step, pushing what is in the way.
    void movePosition(Vec2 p);
    void moveRotation(float degrees);

    void addForce(Vec2 f, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(Vec2 f, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float t, ForceMode2D mode = ForceMode2D::Force);

    bool isSleeping() const;
    bool isAwake() const { return !isSleeping(); }
    void sleep();
    void wakeUp();
    bool allowSleep() const { return allowSleep_; }
    void setAllowSleep(bool a);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Physics2D;
    BodyType2D type_ = BodyType2D::Dynamic;
    Vec2 velocity_{};
    float angularVelocity_ = 0;
    float gravityScale_ = 1;
    uint32_t constraints_ = FreezeNone;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool continuous_ = false;
    bool simulated_ = true;
    bool allowSleep_ = true;
    Physics2D* physics_ = nullptr;
    detail::BodyRec* rec_ = nullptr;
};

}  // namespace eng
