#include "engine/physics/joints2d.h"

#include "engine/physics/physics_internal.h"

namespace eng {

Joint2D::Joint2D(const Joint2D& o)
    : Component(o), connected_(o.connected_), hasConnected_(o.hasConnected_), anchor_(o.anchor_),
      connectedAnchor_(o.connectedAnchor_), autoAnchor_(o.autoAnchor_), collide_(o.collide_) {}

Joint2D::~Joint2D() {
    if (physics_ && rec_) physics_->removeJoint(this);
}

void Joint2D::awake() {
    physics_ = &engine().system<Physics2D>();
    if (!rec_) physics_->addJoint(this);
}

void Joint2D::onEnable() {
    if (!rec_) return;
    rec_->wanted = true;
    changed();
}

void Joint2D::onDisable() {
    if (!rec_) return;
    rec_->wanted = false;
    physics_->destroyJoint(rec_);
}

void Joint2D::onDestroy() {
    if (physics_) physics_->removeJoint(this);
}

void Joint2D::changed() {
    if (!rec_) return;
    rec_->dirty = true;
    rec_->broken = false;
    physics_->jointsDirty_ = true;
}

void Joint2D::setConnectedBody(Rigidbody2D* body) {
    connected_ = body;
    hasConnected_ = body != nullptr;
    changed();
}

void Joint2D::setAnchor(Vec2 a) {
    anchor_ = a;
    changed();
}

Vec2 Joint2D::connectedAnchor() const { return connectedAnchor_; }

void Joint2D::setConnectedAnchor(Vec2 a) {
    connectedAnchor_ = a;
    autoAnchor_ = false;
    changed();
}

void Joint2D::setAutoConfigureConnectedAnchor(bool a) {
    autoAnchor_ = a;
    changed();
}

void Joint2D::setEnableCollision(bool c) {
    collide_ = c;
    changed();
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return object().get<Rigidbody2D>(); }

bool Joint2D::isLive() const { return rec_ && rec_->j; }

// ---- distance ----

float DistanceJoint2D::distance() const { return distance_; }

void DistanceJoint2D::setDistance(float d) {
    distance_ = d;
    autoDistance_ = false;
    if (auto* j = rec() ? static_cast<b2DistanceJoint*>(rec()->j) : nullptr) {
        float len = std::max(d, b2_linearSlop);
        j->SetLength(len);
        j->SetMaxLength(len);
        j->SetMinLength(maxOnly_ ? b2_linearSlop : len);
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
        return;
    }
    changed();
}

void DistanceJoint2D::setAutoConfigureDistance(bool a) {
    autoDistance_ = a;
    changed();
}

void DistanceJoint2D::setMaxDistanceOnly(bool m) {
    maxOnly_ = m;
    changed();
}

// ---- hinge ----

static b2RevoluteJoint* revolute(detail::JointRec* r) { return r ? static_cast<b2RevoluteJoint*>(r->j) : nullptr; }

void HingeJoint2D::setUseMotor(bool u) {
    useMotor_ = u;
    if (auto* j = revolute(rec())) j->EnableMotor(u), j->GetBodyB()->SetAwake(true);
}

void HingeJoint2D::setMotor(JointMotor2D m) {
    motor_ = m;
    if (auto* j = revolute(rec())) {
        j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
        j->SetMaxMotorTorque(m.maxMotorTorque);
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
}

void HingeJoint2D::setUseLimits(bool u) {
    useLimits_ = u;
    if (auto* j = revolute(rec())) j->EnableLimit(u);
}

void HingeJoint2D::setLimits(JointAngleLimits2D l) {
    limits_ = l;
    if (auto* j = revolute(rec())) j->SetLimits(std::min(l.min, l.max) * kDeg2Rad, std::max(l.min, l.max) * kDeg2Rad);
}

float HingeJoint2D::jointAngle() const {
    auto* j = revolute(rec());
    return j ? j->GetJointAngle() * kRad2Deg : 0;
}

float HingeJoint2D::jointSpeed() const {
    auto* j = revolute(rec());
    return j ? j->GetJointSpeed() * kRad2Deg : 0;
}

// ---- wheel ----

static b2WheelJoint* wheel(detail::JointRec* r) { return r ? static_cast<b2WheelJoint*>(r->j) : nullptr; }

void WheelJoint2D::setUseMotor(bool u) {
    useMotor_ = u;
    if (auto* j = wheel(rec())) j->EnableMotor(u), j->GetBodyB()->SetAwake(true);
}

void WheelJoint2D::setMotor(JointMotor2D m) {
    motor_ = m;
    if (auto* j = wheel(rec())) {
        j->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
        j->SetMaxMotorTorque(m.maxMotorTorque);
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
}

void WheelJoint2D::setSuspension(JointSuspension2D s) {
    suspension_ = s;
    changed();
}

float WheelJoint2D::jointSpeed() const {
    auto* j = wheel(rec());
    return j ? j->GetJointAngularSpeed() * kRad2Deg : 0;
}

// ---- fixed ----

void FixedJoint2D::setFrequency(float f) {
    frequency_ = f;
    changed();
}

void FixedJoint2D::setDampingRatio(float d) {
    dampingRatio_ = d;
    changed();
}

bool FixedJoint2D::isFree() const {
    Rigidbody2D* own = attachedRigidbody();
    return own && connectedBody() == own;
}

}  // namespace eng
