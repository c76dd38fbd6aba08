/*
 * Compares registered triggers pair by pair on each fixed step and tells listeners what began,
 * continued or ended. Triggers join the system's list in awake and leave it in onDestroy or the
 * destructor. check builds a table of current pairs, compares it with touching_ from the previous
 * check, stores the new table and only then calls listeners. Shapes are rebuilt in world space
 * from the object's transform for each test, and the number of tests grows with the square of the
 * live triggers.
 */
#include "engine/physics/triggers3d.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A box in world space: half[i] is the extent along axis[i], and the tests below need unit,
// perpendicular axes.
struct Obb {
    Vec3 c;
    Vec3 axis[3];
    Vec3 half;
};

struct Sphere {
    Vec3 c;
    float r;
};

Obb obbOf(const BoxTrigger3D& b) {
    const Object& o = b.object();
    Obb box;
    box.c = o.transformPoint(b.center());
    Quat q = o.rotation();
    box.axis[0] = q.rotate({1, 0, 0});
    box.axis[1] = q.rotate({0, 1, 0});
    box.axis[2] = q.rotate({0, 0, 1});
    Vec3 s = o.lossyScale();
    // Mirrored scales and negative sizes must not give negative extents, which would reverse the
    // clamp bounds in the sphere test. Size 2 at scale -3 gives half 3.
    box.half = {std::fabs(b.size().x * s.x) * 0.5f, std::fabs(b.size().y * s.y) * 0.5f, std::fabs(b.size().z * s.z) * 0.5f};
    return box;
}

Sphere sphereOf(const SphereTrigger3D& t) {
    const Object& o = t.object();
    Vec3 s = o.lossyScale();
    // Keeps the shape round under uneven scale: radius 0.5 at scale (1, -4, 2) becomes 2.
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return {o.transformPoint(t.center()), t.radius() * k};
}

float comp(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

bool overlap(const Sphere& a, const Sphere& b) {
    float r = a.r + b.r;
    Vec3 d = a.c - b.c;
    // Squared lengths avoid a square root; shapes that just touch count as overlapping.
    return Vec3::dot(d, d) <= r * r;
}

bool overlap(const Obb& b, const Sphere& s) {
    Vec3 d = s.c - b.c;
    Vec3 closest = b.c;
    for (int i = 0; i < 3; ++i) {
        // Clamping the offset on each axis finds the box point nearest the sphere's centre. With
        // half 1 and offset 3 it stops at 1, a gap of 2; a centre inside the box gives a gap of
        // zero.
        float dist = std::clamp(Vec3::dot(d, b.axis[i]), -comp(b.half, i), comp(b.half, i));
        closest += b.axis[i] * dist;
    }
    Vec3 e = s.c - closest;
    return Vec3::dot(e, e) <= s.r * s.r;
}

// Separating axis test.
bool overlap(const Obb& a, const Obb& b) {
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vec3::dot(a.axis[i], b.axis[j]);
            // Parallel edges have a cross product near zero, where rounding could show a false
            // gap; the small term prevents that.
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    Vec3 d = b.c - a.c;
    float t[3] = {Vec3::dot(d, a.axis[0]), Vec3::dot(d, a.axis[1]), Vec3::dot(d, a.axis[2])};
    float ae[3] = {a.half.x, a.half.y, a.half.z}, be[3] = {b.half.x, b.half.y, b.half.z};
    // Boxes are apart if their projections leave a gap on some axis. First a's axes: aligned boxes
    // of half 1 that lie 2.5 apart on x fail, as 2.5 exceeds about 2.
    for (int i = 0; i < 3; ++i) {
        float rb = be[0] * AbsR[i][0] + be[1] * AbsR[i][1] + be[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ae[i] + rb) return false;
    }
    // Then b's axes; t is in a's frame, so column j of R projects it.
    for (int j = 0; j < 3; ++j) {
        float ra = ae[0] * AbsR[0][j] + ae[1] * AbsR[1][j] + ae[2] * AbsR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + be[j]) return false;
    }
    // Last, the nine cross products of one axis from each box, which catch edge-to-edge gaps that
    // face axes miss.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ae[i1] * AbsR[i2][j] + ae[i2] * AbsR[i1][j];
            float rb = be[j1] * AbsR[i][j2] + be[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    return true;
}

uint64_t key(uint64_t a, uint64_t b) {
    // Ordering the ids makes the key the same for both argument orders: 5 and 3 give 3 in the high
    // half and 5 in the low. Keys are distinct while ids stay below 2^32.
    if (a > b) std::swap(a, b);
    return (a << 32) ^ b;
}

}  // namespace

Trigger3D::~Trigger3D() {
    // The list holds raw pointers, so an entry must not outlive its trigger. After onDestroy
    // system_ is null and this is skipped.
    if (system_) std::erase(system_->triggers_, this);
}

void Trigger3D::awake() {
    // A second awake must not register the trigger twice or change its id.
    if (system_) return;
    system_ = &engine().system<Triggers3D>();
    id_ = system_->nextId_++;
    system_->triggers_.push_back(this);
}

void Trigger3D::onDestroy() {
    if (system_) std::erase(system_->triggers_, this);
    system_ = nullptr;
}

bool Trigger3D::overlaps(const Trigger3D& other) const {
    auto* ba = dynamic_cast<const BoxTrigger3D*>(this);
    auto* bb = dynamic_cast<const BoxTrigger3D*>(&other);
    auto* sa = dynamic_cast<const SphereTrigger3D*>(this);
    auto* sb = dynamic_cast<const SphereTrigger3D*>(&other);
    if (ba && bb) return overlap(obbOf(*ba), obbOf(*bb));
    if (ba && sb) return overlap(obbOf(*ba), sphereOf(*sb));
    // The mixed test takes the box first, so the arguments are swapped.
    if (sa && bb) return overlap(obbOf(*bb), sphereOf(*sa));
    if (sa && sb) return overlap(sphereOf(*sa), sphereOf(*sb));
    return false;
}

void Triggers3D::phase(Phase p) {
    if (p == Phase::FixedStep) check();
}

bool Triggers3D::isOverlapping(const Trigger3D& a, const Trigger3D& b) const {
    // Answers from the last check, not from present transforms as overlaps does.
    return touching_.count(key(a.id_, b.id_)) != 0;
}

void Triggers3D::check() {
    std::vector<Trigger3D*> live;
    for (Trigger3D* t : triggers_)
        if (t->isActiveAndEnabled() && !t->object().destroying()) live.push_back(t);
    std::unordered_map<uint64_t, Pair> now;
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j)
            if (&live[i]->object() != &live[j]->object() && live[i]->overlaps(*live[j])) {
                // The lower id goes first, which also fixes who is told first.
                Trigger3D* a = live[i]->id_ < live[j]->id_ ? live[i] : live[j];
                Trigger3D* b = a == live[i] ? live[j] : live[i];
                now[key(a->id_, b->id_)] = {a, b};
            }
    enum Kind { Enter, Stay, Exit };
    struct Ev {
        Kind kind;
        uint64_t k;
        Pair p;
    };
    std::vector<Ev> events;
    for (auto& [k, p] : now) events.push_back({touching_.count(k) ? Stay : Enter, k, p});
    for (auto& [k, p] : touching_)
        if (!now.count(k)) events.push_back({Exit, k, p});
    // Hash map order is arbitrary; sorting makes delivery repeatable, enters before stays before
    // exits, then by ids.
    std::sort(events.begin(), events.end(), [](const Ev& x, const Ev& y) { return x.kind != y.kind ? x.kind < y.kind : x.k < y.k; });
    // Stored before any listener runs, so isOverlapping called from a callback sees the new state.
    touching_ = std::move(now);

    auto deliver = [&](Kind kind, Trigger3D* own, Trigger3D* other) {
        // Only the receiver must be active: when an object is switched off, its partner still gets
        // the Exit but it does not.
        if (!own || !other || own->object().destroying() || !own->object().activeInHierarchy()) return;
        // Listeners are collected first because a callback may change the object's component list.
        std::vector<std::pair<Ref<Component>, TriggerListener3D*>> ls;
        for (auto& c : own->object().components())
            if (auto* l = dynamic_cast<TriggerListener3D*>(c.get())) ls.emplace_back(c.get(), l);
        Ref<Trigger3D> otherRef(other);
        for (auto& entry : ls) {
            Component* c = entry.first.get();
            TriggerListener3D* l = entry.second;
            // Looked up again before each call, since an earlier listener may have destroyed the
            // other trigger.
            Trigger3D* o = otherRef.get();
            if (!o) return;
            if (!c || !c->isActiveAndEnabled()) continue;
            switch (kind) {
                case Enter: engine_.guarded(c, "onTriggerEnter3D", [&] { l->onTriggerEnter3D(*o); }); break;
                case Stay: engine_.guarded(c, "onTriggerStay3D", [&] { l->onTriggerStay3D(*o); }); break;
                case Exit: engine_.guarded(c, "onTriggerExit3D", [&] { l->onTriggerExit3D(*o); }); break;
            }
        }
    };
    for (Ev& e : events) {
        deliver(e.kind, e.p.a.get(), e.p.b.get());
        deliver(e.kind, e.p.b.get(), e.p.a.get());
    }
}

}  // namespace eng
