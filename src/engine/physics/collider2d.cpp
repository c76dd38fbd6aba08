#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace eng {

Collider2D::Collider2D(const Collider2D& o)
    : Component(o), offset_(o.offset_), trigger_(o.trigger_), material_(o.material_), density_(o.density_) {}

Collider2D::~Collider2D() {
    if (physics_ && rec_) physics_->removeCollider(this);
}

void Collider2D::awake() {
    physics_ = &engine().system<Physics2D>();
    if (!rec_) physics_->addCollider(this);
}

void Collider2D::onEnable() {
    if (physics_) physics_->colliderEnabled(this, true);
}

void Collider2D::onDisable() {
    if (physics_) physics_->colliderEnabled(this, false);
}

void Collider2D::onDestroy() {
    if (physics_) physics_->removeCollider(this);
}

void Collider2D::shapeChanged() {
    if (rec_) {
        rec_->dirty = true;
        if (physics_) physics_->collidersDirty_ = true;
    }
}

void Collider2D::setOffset(Vec2 o) {
    offset_ = o;
    shapeChanged();
}

void Collider2D::setTrigger(bool t) {
    trigger_ = t;
    shapeChanged();
}

void Collider2D::setMaterial(PhysicsMaterial2D m) {
    material_ = m;
    if (!rec_) return;
    for (b2Fixture* f : rec_->fixtures) {
        f->SetFriction(std::max(m.friction, 0.0f));
        f->SetRestitution(std::max(m.bounciness, 0.0f));
    }
}

void Collider2D::setDensity(float d) {
    density_ = d;
    shapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (rec_ && rec_->holder) return rec_->holder->rb;
    for (const Object* o = &object(); o; o = o->parent())
        if (Rigidbody2D* rb = o->get<Rigidbody2D>()) return rb;
    return nullptr;
}

bool Collider2D::inSimulation() const {
    if (!rec_ || !rec_->wanted) return false;
    physics_->queryReady();
    return !rec_->fixtures.empty();
}

Bounds2D Collider2D::bounds() const {
    if (!inSimulation()) {
        Vec3 p = object().position();
        return {{p.x, p.y}, {p.x, p.y}};
    }
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (b2Fixture* f : rec_->fixtures)
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB b;
            f->GetShape()->ComputeAABB(&b, f->GetBody()->GetTransform(), i);
            lo = {std::min(lo.x, b.lowerBound.x), std::min(lo.y, b.lowerBound.y)};
            hi = {std::max(hi.x, b.upperBound.x), std::max(hi.y, b.upperBound.y)};
        }
    return {lo, hi};
}

bool Collider2D::overlapPoint(Vec2 p) const {
    if (!inSimulation()) return false;
    for (b2Fixture* f : rec_->fixtures)
        if (f->TestPoint(detail::toB2(p))) return true;
    return false;
}

bool Collider2D::isTouching(const Collider2D& other) const {
    return physics_ && physics_->isTouching(*this, other);
}

void BoxCollider2D::describeShape(ShapeSink& sink) const {
    float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
    float c = std::cos(angle_ * kDeg2Rad), s = std::sin(angle_ * kDeg2Rad);
    auto corner = [&](float x, float y) { return Vec2{c * x - s * y, s * x + c * y}; };
    sink.polygon({corner(-hx, -hy), corner(hx, -hy), corner(hx, hy), corner(-hx, hy)});
}

void CircleCollider2D::describeShape(ShapeSink& sink) const { sink.circle({0, 0}, radius_); }

PolygonCollider2D::PolygonCollider2D() {
    // A pentagon of unit size until points are set.
    std::vector<Vec2> pts;
    for (int i = 0; i < 5; ++i) {
        float a = kPi * 0.5f + float(i) * 2.0f * kPi / 5.0f;
        pts.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    }
    paths_ = {pts};
}

void PolygonCollider2D::describeShape(ShapeSink& sink) const {
    for (auto& p : paths_) sink.polygon(p);
}

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0}, {0.5f, 0}} {}

void EdgeCollider2D::describeShape(ShapeSink& sink) const { sink.edges(points_, false); }

}  // namespace eng
