#pragma once
// Joints between the Rigidbody2D of their object and a connected body (or the world).
#include "engine/core/object.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {

namespace detail {
struct JointRec;
}

struct JointMotor2D {
    float motorSpeed = 0;         // degrees per second; positive turns counter-clockwise
    float maxMotorTorque = 10000;
};

struct JointAngleLimits2D {
    float min = 0, max = 360;  // degrees, relative to the angle when the joint was made
};

struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2;  // hertz; 0 is rigid
    float angle = 90;     // degrees: direction of travel in the body's frame
};

class Joint2D : public Component {
public:
    Joint2D() = default;
    Joint2D(const Joint2D& o);
    ~Joint2D() override;

    // Null connects to a fixed point of the world (connectedAnchor, world coordinates).
    Rigidbody2D* connectedBody() const { return connected_.get(); }
    void setConnectedBody(Rigidbody2D* body);
    // On the own body, in its local units (unscaled).
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a);
    // On the connected body (local) or in the world; worked out when the joint is made if automatic.
    Vec2 connectedAnchor() const;
    void setConnectedAnchor(Vec2 a);
    bool autoConfigureConnectedAnchor() const { return autoAnchor_; }
    void setAutoConfigureConnectedAnchor(bool a);
    // The two bodies collide with each other.
    bool enableCollision() const { return collide_; }
    void setEnableCollision(bool c);
    Rigidbody2D* attachedRigidbody() const;
    // A joint is live once both bodies are in the simulation.
    bool isLive() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void remapRefs(const CopyMap& map) override { map.remap(connected_); }

protected:
    void changed();  // rebuilt before the next step
    detail::JointRec* rec() const { return rec_; }

private:
    friend class Physics2D;
    Ref<Rigidbody2D> connected_;
    bool hasConnected_ = false;  // a body was given (a destroyed one breaks the joint)
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    bool autoAnchor_ = true;
    bool collide_ = false;
    Physics2D* physics_ = nullptr;
    detail::JointRec* rec_ = nullptr;
};

// Keeps the anchors at a fixed distance, like a rod (or at most that far with maxDistanceOnly).
class DistanceJoint2D : public Copyable<DistanceJoint2D, Joint2D> {
public:
    // The connected anchor defaults to the connected body's centre (or the world origin).
    DistanceJoint2D() { setAutoConfigureConnectedAnchor(false); }

    float distance() const;
    void setDistance(float d);
    bool autoConfigureDistance() const { return autoDistance_; }
    void setAutoConfigureDistance(bool a);
    bool maxDistanceOnly() const { return maxOnly_; }
    void setMaxDistanceOnly(bool m);

private:
    friend class Physics2D;
    float distance_ = 1;
    bool autoDistance_ = true;
    bool maxOnly_ = false;
};

// Lets the bodies turn about the anchor; optional motor and angle limits.
class HingeJoint2D : public Copyable<HingeJoint2D, Joint2D> {
public:
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool u);
    JointMotor2D motor() const { return motor_; }
    void setMotor(JointMotor2D m);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool u);
    JointAngleLimits2D limits() const { return limits_; }
    void setLimits(JointAngleLimits2D l);
    // Connected body's angle relative to the own body, from when the joint was made; degrees.
    float jointAngle() const;
    float jointSpeed() const;

private:
    friend class Physics2D;
    bool useMotor_ = false;
    JointMotor2D motor_{};
    bool useLimits_ = false;
    JointAngleLimits2D limits_{};
};

// A wheel on a sprung axle: the connected body turns freely (or by the motor) and slides along
// the suspension axis.
class WheelJoint2D : public Copyable<WheelJoint2D, Joint2D> {
public:
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool u);
    JointMotor2D motor() const { return motor_; }
    void setMotor(JointMotor2D m);
    JointSuspension2D suspension() const { return suspension_; }
    void setSuspension(JointSuspension2D s);
    float jointSpeed() const;

private:
    friend class Physics2D;
    bool useMotor_ = true;
    JointMotor2D motor_{};
    JointSuspension2D suspension_{};
};

// Holds the connected body where it was when connected. Connected to its own body, the joint is
// free (holds nothing); it can be re-targeted at any time.
class FixedJoint2D : public Copyable<FixedJoint2D, Joint2D> {
public:
    float frequency() const { return frequency_; }  // 0 is rigid
    void setFrequency(float f);
    float dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(float d);
    bool isFree() const;

private:
    friend class Physics2D;
    float frequency_ = 0;
    float dampingRatio_ = 0;
};

}  // namespace eng
