#pragma once
// The 2D physics world (Box2D): fixed steps, contacts delivered to components, queries.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/rigidbody2d.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

namespace detail {
struct BodyRec;
struct ColliderRec;
struct JointRec;
struct WorldHooks;
}  // namespace detail

// One bit per object layer (0..31).
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr int kIgnoreRaycastLayer = 2;
constexpr LayerMask kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

struct Physics2DSettings {
    Vec2 gravity{0, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
    // A ray that starts inside a collider hits it at its origin.
    bool queriesStartInColliders = false;
    // Queries first bring the simulation up to date with objects moved by code.
    bool autoSyncTransforms = true;
    // Steps run by the engine's fixed step; false leaves stepping to simulate().
    bool autoSimulation = true;
};

struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;  // of the ray's length
    explicit operator bool() const { return collider.get() != nullptr; }
    Object* object() const;
    Rigidbody2D* rigidbody() const;
};

class Physics2D : public Subsystem {
public:
    explicit Physics2D(Engine& e);
    ~Physics2D() override;

    Engine& engine() const { return engine_; }
    const Physics2DSettings& settings() const { return settings_; }
    void setSettings(const Physics2DSettings& s);
    Vec2 gravity() const { return settings_.gravity; }
    void setGravity(Vec2 g);

    // Layers: names and which layers collide.
    void setLayerName(int layer, std::string name);
    const std::string& layerName(int layer) const;
    int nameToLayer(std::string_view name) const;  // -1 when unknown
    LayerMask layerMask(std::initializer_list<std::string_view> names) const;
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;

    // Queries. Masks select the layers of the colliders' objects.
    // The nearest hit along the ray; a zero length (or zero direction) is a point query at origin.
    RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance = std::numeric_limits<float>::infinity(),
                         LayerMask mask = kDefaultRaycastLayers);
    // Every hit, nearest first.
    std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 direction,
                                         float distance = std::numeric_limits<float>::infinity(),
                                         LayerMask mask = kDefaultRaycastLayers);
    RaycastHit2D linecast(Vec2 from, Vec2 to, LayerMask mask = kDefaultRaycastLayers);
    // Point and area queries; the single forms give the top-most collider (smallest z, then the
    // most recently made).
    Collider2D* overlapPoint(Vec2 p, LayerMask mask = kAllLayers);
    std::vector<Collider2D*> overlapPointAll(Vec2 p, LayerMask mask = kAllLayers);
    Collider2D* overlapCircle(Vec2 center, float radius, LayerMask mask = kAllLayers);
    std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, LayerMask mask = kAllLayers);
    Collider2D* overlapBox(Vec2 center, Vec2 size, float angle, LayerMask mask = kAllLayers);
    std::vector<Collider2D*> overlapBoxAll(Vec2 center, Vec2 size, float angle, LayerMask mask = kAllLayers);
    bool isTouching(const Collider2D& a, const Collider2D& b) const;

    // Brings bodies, colliders and joints up to date with the objects (done before every step).
    void syncTransforms();
    // One step of dt seconds with contacts delivered; the engine calls it in each fixed step.
    void simulate(float dt);
    int bodyCount() const;
    // Box2D itself, to read. Bodies or fixtures changed through it are not seen by the pass that
    // finds contacts without a dynamic body (see overlapPass).
    b2World& world() { return *world_; }

    void phase(Phase p) override;
    // While a body is awake.
    double secondsUntilDue() const override;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    friend class Joint2D;
    friend class DistanceJoint2D;
    friend class HingeJoint2D;
    friend class WheelJoint2D;
    friend class FixedJoint2D;
    friend struct detail::WorldHooks;
    friend struct Collision2D;

    struct PairState {
        Ref<Collider2D> a, b;
        bool trigger = false;
    };
    struct Capture {
        Vec2 relativeVelocity;  // b minus a
        std::vector<ContactPoint2D> points;  // normals from a to b
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        uint64_t key;
        bool trigger;
        Ref<Collider2D> a, b;
        Capture capture;
    };

    // Registration from the components.
    void addCollider(Collider2D* c);
    void removeCollider(Collider2D* c);
    void colliderEnabled(Collider2D* c, bool enabled);
    void addBody(Rigidbody2D* rb);
    void removeBody(Rigidbody2D* rb);
    void addJoint(Joint2D* j);
    void removeJoint(Joint2D* j);
    void destroyJoint(detail::JointRec* j);

    void resolveHolders();
    detail::BodyRec* holderFor(detail::ColliderRec& c);
    void buildCollider(detail::ColliderRec& c);
    void clearFixtures(detail::ColliderRec& c);
    void buildJoint(detail::JointRec& j);
    void pushTransform(detail::BodyRec& b, bool force);
    void applyBodySettings(detail::BodyRec& b);
    void applyMass(detail::BodyRec& b);
    void pullTransforms();
    void collectContacts(std::unordered_map<uint64_t, PairState>& now);
    void overlapPass(std::unordered_map<uint64_t, PairState>& now);
    void deliver(std::vector<Event>& events);
    void deliverTo(Collider2D* own, Collider2D* other, EventKind kind, bool trigger, const Capture& cap, bool flip);
    bool shouldCollide(b2Fixture* a, b2Fixture* b) const;
    bool passes(const detail::ColliderRec& c, LayerMask mask) const;
    void queryReady();
    std::vector<Collider2D*> sortTopMost(std::vector<Collider2D*> found) const;
    Capture computeCapture(detail::ColliderRec& a, detail::ColliderRec& b, bool trigger);
    static uint64_t pairKey(uint64_t a, uint64_t b);
    // Something that the overlap pass depends on changed: a fixture or body came or went, or a body
    // that is not dynamic moved, was enabled or disabled or changed type.
    void staticWorldChanged() { ++staticWorld_; }

    Engine& engine_;
    Physics2DSettings settings_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<detail::WorldHooks> hooks_;
    b2Body* ground_ = nullptr;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies_;
    std::vector<std::unique_ptr<detail::ColliderRec>> colliders_;
    std::vector<std::unique_ptr<detail::JointRec>> joints_;
    uint64_t structure_ = 1, resolvedStructure_ = 0;
    // A collider became dirty or lost its holder since the last sync; the engine's structure version
    // (parents, components) the holders were resolved at.
    bool collidersDirty_ = true;
    uint64_t resolvedParents_ = 0;
    // Bodies in the order their poses are written back (parents first), kept until bodies come or go
    // or a parent changes.
    uint64_t bodiesVersion_ = 1, orderBodies_ = 0, orderParents_ = 0;
    std::vector<detail::BodyRec*> pullOrder_;
    // What the last sync saw: with all of it the same, a sync has nothing to do.
    uint64_t syncedTransforms_ = 0, syncedParents_ = 0, syncedBodies_ = 0;
    bool pullNested_ = false;
    uint64_t nextColliderId_ = 1;
    bool jointsDirty_ = false;
    bool stepping_ = false;
    std::array<std::string, 32> layerNames_;
    std::array<uint32_t, 32> collides_;
    std::unordered_map<uint64_t, PairState> touching_;
    std::unordered_map<uint64_t, Capture> began_;
    // The overlap pass's candidate pairs, kept while the world without dynamic bodies is unchanged:
    // touch is -1 until it is needed (the pair was filtered out by layers).
    struct OverlapPair {
        b2Fixture* f;
        b2Fixture* g;
        detail::ColliderRec* lo;
        detail::ColliderRec* hi;
        const Object* fo;  // the objects of f and g, whose layers are asked each step
        const Object* go;
        bool trigger;
        int8_t touch;
    };
    std::vector<OverlapPair> overlapPairs_;
    uint64_t staticWorld_ = 1, overlapSeen_ = 0;
};

}  // namespace eng
