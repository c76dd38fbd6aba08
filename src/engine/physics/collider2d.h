#pragma once
// 2D colliders: box, circle, polygon and edge. A collider belongs to the nearest Rigidbody2D on its
// object or a parent; without one it is static and follows its object when code moves it.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class Physics2D;
class Rigidbody2D;
namespace detail {
struct ColliderRec;
}

struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0;  // 0 no bounce, 1 keeps all speed
};

struct Bounds2D {
    Vec2 min, max;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

// Geometry a collider describes in its object's local coordinates (before scale).
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    virtual void circle(Vec2 center, float radius) = 0;
    // Any simple polygon; concave ones are split.
    virtual void polygon(const std::vector<Vec2>& points) = 0;
    // Segments between consecutive points (and back to the first with loop).
    virtual void edges(const std::vector<Vec2>& points, bool loop) = 0;
};

class Collider2D : public Component {
public:
    Collider2D() = default;
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);
    // A trigger reports overlaps and pushes nothing.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool t);
    const PhysicsMaterial2D& material() const { return material_; }
    void setMaterial(PhysicsMaterial2D m);
    void setFriction(float f) { setMaterial({f, material_.bounciness}); }
    void setBounciness(float b) { setMaterial({material_.friction, b}); }
    // Relative share of the body's mass when several colliders make one body.
    float density() const { return density_; }
    void setDensity(float d);

    // The body it moves with, or null when it is static on its own.
    Rigidbody2D* attachedRigidbody() const;
    // World bounds as the physics sees them now (empty when not in the simulation).
    Bounds2D bounds() const;
    bool overlapPoint(Vec2 worldPoint) const;
    bool isTouching(const Collider2D& other) const;
    // Whether the collider takes part in the simulation now (enabled, active, built).
    bool inSimulation() const;
    uint64_t colliderId() const { return id_; }

    // Describes the shape; called when the collider is (re)built.
    virtual void describeShape(ShapeSink& sink) const = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // Geometry changed: rebuilt before the next step or query.
    void shapeChanged();

private:
    friend class Physics2D;
    Vec2 offset_{};
    bool trigger_ = false;
    PhysicsMaterial2D material_{};
    float density_ = 1;
    uint64_t id_ = 0;
    Physics2D* physics_ = nullptr;
    detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider2D : public Copyable<BoxCollider2D, Collider2D> {
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; shapeChanged(); }
    float angle() const { return angle_; }  // degrees, about the offset
    void setAngle(float a) { angle_ = a; shapeChanged(); }
    void describeShape(ShapeSink& sink) const override;

private:
    Vec2 size_{1, 1};
    float angle_ = 0;
};

class CircleCollider2D : public Copyable<CircleCollider2D, Collider2D> {
public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; shapeChanged(); }
    void describeShape(ShapeSink& sink) const override;

private:
    float radius_ = 0.5f;
};

class PolygonCollider2D : public Copyable<PolygonCollider2D, Collider2D> {
public:
    PolygonCollider2D();
    // One or more closed outlines; each may be concave.
    const std::vector<std::vector<Vec2>>& paths() const { return paths_; }
    void setPoints(std::vector<Vec2> points) { paths_ = {std::move(points)}; shapeChanged(); }
    void setPaths(std::vector<std::vector<Vec2>> paths) { paths_ = std::move(paths); shapeChanged(); }
    void describeShape(ShapeSink& sink) const override;

private:
    std::vector<std::vector<Vec2>> paths_;
};

class EdgeCollider2D : public Copyable<EdgeCollider2D, Collider2D> {
public:
    EdgeCollider2D();
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points) { points_ = std::move(points); shapeChanged(); }
    void describeShape(ShapeSink& sink) const override;

private:
    std::vector<Vec2> points_;
};

}  // namespace eng
