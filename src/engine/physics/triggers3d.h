#pragma once
// A tiny 3D trigger layer: boxes and spheres on objects that report when they start and stop
// overlapping (no bodies, no pushing). Checked on every fixed step.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class Triggers3D;

class Trigger3D : public Component {
public:
    Trigger3D() = default;
    Trigger3D(const Trigger3D& o) : Component(o), center_(o.center_) {}
    ~Trigger3D() override;
    // In the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c) { center_ = c; }
    uint64_t triggerId() const { return id_; }
    bool overlaps(const Trigger3D& other) const;

    void awake() override;
    void onDestroy() override;

private:
    friend class Triggers3D;
    Vec3 center_{};
    uint64_t id_ = 0;
    Triggers3D* system_ = nullptr;
};

// A box turned and scaled with its object.
class BoxTrigger3D : public Copyable<BoxTrigger3D, Trigger3D> {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s) { size_ = s; }

private:
    Vec3 size_{1, 1, 1};
};

// A sphere; the largest axis of the object's scale sets its radius.
class SphereTrigger3D : public Copyable<SphereTrigger3D, Trigger3D> {
public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

private:
    float radius_ = 0.5f;
};

// Implemented by components on an object with a trigger.
class TriggerListener3D {
public:
    virtual ~TriggerListener3D() = default;
    virtual void onTriggerEnter3D(Trigger3D&) {}
    virtual void onTriggerStay3D(Trigger3D&) {}
    virtual void onTriggerExit3D(Trigger3D&) {}
};

class Triggers3D : public Subsystem {
public:
    explicit Triggers3D(Engine& e) : engine_(e) {}
    void phase(Phase p) override;
    // Finds overlaps now and reports what changed (the engine does it on each fixed step).
    void check();
    bool isOverlapping(const Trigger3D& a, const Trigger3D& b) const;

private:
    friend class Trigger3D;
    struct Pair {
        Ref<Trigger3D> a, b;
    };
    Engine& engine_;
    std::vector<Trigger3D*> triggers_;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, Pair> touching_;
};

}  // namespace eng
