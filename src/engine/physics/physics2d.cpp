/*
 * Keeps a Box2D world in step with the engine's objects and turns what happens in it into listener
 * calls. Components register records here; a sync then settles which body holds a collider, builds
 * fixtures, pushes object poses to bodies and makes joints, in that order. A step syncs, advances
 * the world, writes body poses back to the objects, and compares the touching pairs with those of
 * the step before to get Enter, Stay and Exit. Dirty flags and version counters decide how much of
 * this is redone, so code that changes bodies, fixtures or parents has to raise the right one.
 * Queries share the same sync and read the world directly.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>

#include "engine/input/pointer2d.h"
#include "engine/physics/physics_internal.h"

namespace eng {

using namespace detail;

// ---- Box2D callbacks ----

struct detail::WorldHooks : b2ContactListener, b2DestructionListener, b2ContactFilter {
    // Set in the Physics2D constructor before the hooks are installed; the callbacks use it
    // without a check.
    Physics2D* p = nullptr;

    // Box2D calls this when a joint dies along with one of its bodies, not when destroyJoint
    // removes it. The record drops its dangling pointer and asks to be rebuilt.
    void SayGoodbye(b2Joint* joint) override {
        if (auto* jr = reinterpret_cast<JointRec*>(joint->GetUserData().pointer)) {
            jr->j = nullptr;
            jr->dirty = true;
        }
    }
    // Runs when a body is destroyed with fixtures still on it; a direct DestroyFixture does not
    // come here. The collider loses its fixtures one by one, and with the last one its holder,
    // since that body is gone.
    void SayGoodbye(b2Fixture* fixture) override {
        p->staticWorldChanged();
        if (ColliderRec* c = recOf(fixture)) {
            std::erase(c->fixtures, fixture);
            c->dirty = true;
            p->collidersDirty_ = true;
            if (c->fixtures.empty()) c->holder = nullptr;
        }
    }
    // Asked by Box2D when a contact is created or refiltered, so a later layer change needs a
    // Refilter to be noticed.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return p->shouldCollide(a, b); }

    // Called inside the step before it is solved: velocities are those of the approach.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        ColliderRec* ca = recOf(fa);
        ColliderRec* cb = recOf(fb);
        if (!ca || !cb) return;
        // Box2D picks its own A and B, while captures run from the lower collider id to the
        // higher. If A has id 9 and B id 4, the velocity and normals below are negated.
        bool flip = ca->id > cb->id;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        Vec2 rel;
        // With a contact point the velocity is taken there, so that spin counts. Sensor contacts
        // have no points and fall back to the velocities of the bodies.
        if (n > 0) {
            b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(wm.points[0]);
            b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(wm.points[0]);
            rel = fromB2(vb - va);
        } else {
            rel = fromB2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
        }
        uint64_t key = Physics2D::pairKey(ca->id, cb->id);
        // Several fixtures of the same two colliders share one entry: their points add up, and the
        // velocity of the latest contact stays.
        auto& cap = p->began_[key];
        cap.relativeVelocity = flip ? -rel : rel;
        for (int i = 0; i < n; ++i) {
            Vec2 normal = fromB2(wm.normal);
            cap.points.push_back({fromB2(wm.points[i]), flip ? -normal : normal, wm.separations[i]});
        }
    }
};

// ---- small helpers ----

Object* RaycastHit2D::object() const {
    // The reference is resolved at the time of the call, so a hit kept for later can give null
    // here.
    Collider2D* c = collider.get();
    return c ? &c->object() : nullptr;
}

Rigidbody2D* RaycastHit2D::rigidbody() const {
    Collider2D* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Object* Collision2D::otherObject() const {
    Collider2D* c = other.get();
    return c ? &c->object() : nullptr;
}

Rigidbody2D* Collision2D::otherRigidbody() const {
    Collider2D* c = other.get();
    return c ? c->attachedRigidbody() : nullptr;
}

// One key for a pair whichever way round it is given: (7, 3) and (3, 7) both give 0x300000007.
// Keys are distinct as long as ids stay below 2^32.
uint64_t Physics2D::pairKey(uint64_t a, uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) ^ b;
}

static bool isSensorPair(const b2Fixture* a, const b2Fixture* b) { return a->IsSensor() || b->IsSensor(); }

// Contact manifold of two fixtures in the world; false when Box2D has no test for the pair.
static bool collideFixtures(const b2Fixture* fa, int ia, const b2Fixture* fb, int ib, b2WorldManifold& wm, int& count) {
    const b2Shape* sa = fa->GetShape();
    const b2Shape* sb = fb->GetShape();
    b2Transform xa = fa->GetBody()->GetTransform(), xb = fb->GetBody()->GetTransform();
    (void)ia;
    (void)ib;
    // Box2D's collide functions take their shapes in a fixed order: edge before polygon before
    // circle. The caller has to sort them; an edge against an edge matches no branch and gives ok
    // = false.
    auto run = [&](const b2Shape* A, const b2Transform& XA, const b2Shape* B, const b2Transform& XB, bool& ok) {
        b2Manifold m;
        m.pointCount = 0;
        ok = true;
        auto ta = A->GetType(), tb = B->GetType();
        if (ta == b2Shape::e_circle && tb == b2Shape::e_circle)
            b2CollideCircles(&m, static_cast<const b2CircleShape*>(A), XA, static_cast<const b2CircleShape*>(B), XB);
        else if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle)
            b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(A), XA, static_cast<const b2CircleShape*>(B), XB);
        else if (ta == b2Shape::e_polygon && tb == b2Shape::e_polygon)
            b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(A), XA, static_cast<const b2PolygonShape*>(B), XB);
        else if (ta == b2Shape::e_edge && tb == b2Shape::e_circle)
            b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(A), XA, static_cast<const b2CircleShape*>(B), XB);
        else if (ta == b2Shape::e_edge && tb == b2Shape::e_polygon)
            b2CollideEdgeAndPolygon(&m, static_cast<const b2EdgeShape*>(A), XA, static_cast<const b2PolygonShape*>(B), XB);
        else
            ok = false;
        // Turns the local manifold into world points, normal and separations. They carry meaning
        // only when the returned count is above zero.
        if (ok) wm.Initialize(&m, XA, A->m_radius, XB, B->m_radius);
        return m.pointCount;
    };
    // Ranks the types in the order the branches above expect. A circle (2) against a polygon (1)
    // is run as polygon against circle.
    auto order = [](b2Shape::Type t) { return t == b2Shape::e_edge ? 0 : t == b2Shape::e_polygon ? 1 : 2; };
    bool ok = false;
    if (order(sa->GetType()) <= order(sb->GetType())) {
        count = run(sa, xa, sb, xb, ok);
    } else {
        count = run(sb, xb, sa, xa, ok);
        // The swapped run gives a normal from fb to fa; negating it keeps the promise that it
        // points from fa to fb.
        wm.normal = -wm.normal;
    }
    return ok;
}

// ---- the subsystem ----

Physics2D::Physics2D(Engine& e) : engine_(e), world_(std::make_unique<b2World>(toB2(settings_.gravity))),
                                  hooks_(std::make_unique<WorldHooks>()) {
    // The callbacks follow this pointer, so it is set before the world gets to know the hooks.
    hooks_->p = this;
    world_->SetContactListener(hooks_.get());
    world_->SetDestructionListener(hooks_.get());
    world_->SetContactFilter(hooks_.get());
    b2BodyDef def;
    // A static body at the origin without fixtures or a record. Joints with no connected body
    // attach to it, and bodyCount leaves it out.
    ground_ = world_->CreateBody(&def);
    // All bits set: at the start every layer collides with every other.
    collides_.fill(0xffffffffu);
    // Slots without a name stay empty, which nameToLayer does not match.
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[2] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
    // Scenes with colliders get pointer events on them.
    e.system<PointerEvents2D>();
}

// Components may outlive the subsystem. Their back pointers are cleared first, so that none of
// them is left pointing at freed records.
Physics2D::~Physics2D() {
    for (auto& c : colliders_) {
        c->collider->physics_ = nullptr;
        c->collider->rec_ = nullptr;
    }
    // Records without a rigidbody belong to static bodies made for lone colliders; those colliders
    // were handled above.
    for (auto& b : bodies_)
        if (b->rb) {
            b->rb->physics_ = nullptr;
            b->rb->rec_ = nullptr;
        }
    for (auto& j : joints_) {
        j->joint->physics_ = nullptr;
        j->joint->rec_ = nullptr;
    }
    // The hooks are detached before the world goes, so that tearing it down cannot call into a
    // subsystem that is being destroyed.
    world_->SetDestructionListener(nullptr);
    world_->SetContactListener(nullptr);
    world_->SetContactFilter(nullptr);
    world_.reset();
}

// Gravity is the one value copied into Box2D. The other settings used here are read at the moment
// they are needed.
void Physics2D::setSettings(const Physics2DSettings& s) {
    settings_ = s;
    world_->SetGravity(toB2(s.gravity));
}

void Physics2D::setGravity(Vec2 g) {
    settings_.gravity = g;
    world_->SetGravity(toB2(g));
}

void Physics2D::setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[size_t(layer)] = std::move(name);
}

// The result is a reference, so an unknown layer gets a static empty string instead of a
// temporary.
const std::string& Physics2D::layerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[size_t(layer)] : none;
}

// The first matching layer wins. An empty name gives -1, as it would otherwise match the first
// unnamed slot.
int Physics2D::nameToLayer(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames_[size_t(i)] == name) return i;
    return -1;
}

// Ors one bit per known name: "Default" and "Water" give 1 | 16 = 17 under the initial names.
// Unknown names are logged and add nothing, so a list of only unknown names gives an empty mask.
LayerMask Physics2D::layerMask(std::initializer_list<std::string_view> names) const {
    LayerMask m = 0;
    for (auto n : names) {
        int l = nameToLayer(n);
        if (l >= 0) m |= 1u << l;
        else engine_.log().warning("Physics: unknown layer '" + std::string(n) + "'");
    }
    return m;
}

void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    // The table is kept symmetrical because layersCollide reads just one row. Ignoring layers 8
    // and 9 clears bit 9 of row 8 and bit 8 of row 9.
    if (ignore) {
        collides_[size_t(a)] &= ~(1u << b);
        collides_[size_t(b)] &= ~(1u << a);
    } else {
        collides_[size_t(a)] |= 1u << b;
        collides_[size_t(b)] |= 1u << a;
    }
    // Existing contacts re-check their filter.
    for (auto& c : colliders_)
        for (b2Fixture* f : c->fixtures) f->Refilter();
}

// A layer outside 0 to 31 has no row in the table and collides with everything.
bool Physics2D::layersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (collides_[size_t(a)] >> b) & 1u;
}

bool Physics2D::shouldCollide(b2Fixture* a, b2Fixture* b) const {
    ColliderRec* ca = recOf(a);
    ColliderRec* cb = recOf(b);
    // A fixture with no collider record behind it collides with nothing.
    if (!ca || !cb) return false;
    return layersCollide(ca->collider->object().layer, cb->collider->object().layer);
}

// Zero means that some moving body is awake and wants a step now. Infinity means that all of them
// sleep, are disabled or are static, so time alone will change nothing.
double Physics2D::secondsUntilDue() const {
    for (auto& b : bodies_)
        if (b->body && b->body->GetType() != b2_staticBody && b->body->IsAwake() && b->body->IsEnabled()) return 0;
    return std::numeric_limits<double>::infinity();
}

// The ground body is not counted.
int Physics2D::bodyCount() const { return world_->GetBodyCount() - 1; }

// ---- registration ----

void Physics2D::addCollider(Collider2D* c) {
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    // Ids rise and are not reused. They decide which side of a pair comes first, and the same
    // counter hands out the serials of bodies.
    rec->id = nextColliderId_++;
    c->rec_ = rec.get();
    c->id_ = rec->id;
    colliders_.push_back(std::move(rec));
    // Makes the next resolveHolders look at every collider again. No fixture is made here; that
    // waits for a sync.
    ++structure_;
}

void Physics2D::removeCollider(Collider2D* c) {
    ColliderRec* rec = c->rec_;
    if (!rec) return;
    // Fixtures go while the record and its body still exist: clearFixtures needs the holder, and
    // may have to correct the mass of a rigidbody that stays.
    clearFixtures(*rec);
    if (rec->ownBody) {
        BodyRec* b = rec->ownBody;
        if (b->body) world_->DestroyBody(b->body);
        staticWorldChanged();
        // Erasing the entry frees the body record, so this comes after the Box2D body that points
        // to it has been destroyed.
        std::erase_if(bodies_, [b](auto& p) { return p.get() == b; });
        ++bodiesVersion_;
    }
    c->rec_ = nullptr;
    std::erase_if(colliders_, [rec](auto& p) { return p.get() == rec; });
    ++structure_;
}

// Switching off acts at once, so that the very next query misses the collider. Switching on only
// marks it, and the next sync builds it with the pose and scale of that time.
void Physics2D::colliderEnabled(Collider2D* c, bool enabled) {
    ColliderRec* rec = c->rec_;
    if (!rec) return;
    rec->wanted = enabled;
    rec->dirty = true;
    collidersDirty_ = true;
    if (!enabled) {
        clearFixtures(*rec);
        // The collider's own static body is kept but disabled; buildCollider enables it again.
        if (rec->ownBody && rec->ownBody->body) rec->ownBody->body->SetEnabled(false);
        staticWorldChanged();
    }
}

void Physics2D::clearFixtures(ColliderRec& c) {
    for (b2Fixture* f : c.fixtures) {
        b2Body* body = f->GetBody();
        // The back pointer is cleared first, so that nothing called during the destruction can
        // reach the record through this fixture.
        f->GetUserData().pointer = 0;
        body->DestroyFixture(f);
    }
    bool had = !c.fixtures.empty();
    if (had) staticWorldChanged();
    c.fixtures.clear();
    BodyRec* h = c.holder;
    // The holder is forgotten together with the fixtures. Callers that keep the collider on a body
    // set it again afterwards.
    c.holder = nullptr;
    // Box2D recomputes a body's mass from density when a fixture goes, which would drop the mass
    // set on the rigidbody.
    if (had && h && h->rb) applyMass(*h);
}

void Physics2D::addBody(Rigidbody2D* rb) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = rb;
    rec->object = &rb->object();
    // Shares the counter with collider ids; overlapPass uses it to take a pair of bodies from one
    // side only.
    rec->serial = nextColliderId_++;
    b2BodyDef def;
    Vec3 p = rec->object->position();
    def.position = {p.x, p.y};
    def.angle = zAngleOf(*rec->object);
    def.type = b2_dynamicBody;
    rec->body = world_->CreateBody(&def);
    // The record lives on the heap behind a unique_ptr, so this address holds when the bodies_
    // vector grows.
    rec->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rec.get());
    staticWorldChanged();
    // The body was created at the object's present pose, so this version counts as already pushed.
    rec->syncedVersion = rec->object->transformVersion();
    rec->frozenPos = {p.x, p.y};
    rb->rec_ = rec.get();
    bodies_.push_back(std::move(rec));
    ++bodiesVersion_;
    // rec has been moved into bodies_ by now, hence the way through rb->rec_.
    applyBodySettings(*rb->rec_);
    // Colliders on this object or below it may now belong to the new body, and joints may have
    // been waiting for it.
    ++structure_;
    jointsDirty_ = true;
}

void Physics2D::removeBody(Rigidbody2D* rb) {
    BodyRec* rec = rb->rec_;
    if (!rec) return;
    // Box2D says goodbye to its fixtures and joints; the colliders move to bodies of their own.
    if (rec->body) world_->DestroyBody(rec->body);
    rec->body = nullptr;
    staticWorldChanged();
    // The goodbye calls have already released colliders that had fixtures. One whose shape gave
    // none is reached only here, and would otherwise keep a pointer to the freed record.
    for (auto& c : colliders_)
        if (c->holder == rec) {
            c->holder = nullptr;
            c->dirty = true;
            collidersDirty_ = true;
        }
    rb->rec_ = nullptr;
    std::erase_if(bodies_, [rec](auto& p) { return p.get() == rec; });
    ++bodiesVersion_;
    ++structure_;
    // Joints that died with the body were marked dirty one by one; the shared flag makes the next
    // sync look at them.
    jointsDirty_ = true;
}

void Physics2D::addJoint(Joint2D* j) {
    auto rec = std::make_unique<JointRec>();
    rec->joint = j;
    j->rec_ = rec.get();
    joints_.push_back(std::move(rec));
    // The Box2D joint is made in the next sync, once the bodies it needs exist and are in place.
    jointsDirty_ = true;
}

void Physics2D::removeJoint(Joint2D* j) {
    JointRec* rec = j->rec_;
    if (!rec) return;
    // The Box2D joint goes before its record, as its user data points there.
    destroyJoint(rec);
    j->rec_ = nullptr;
    std::erase_if(joints_, [rec](auto& p) { return p.get() == rec; });
}

void Physics2D::destroyJoint(JointRec* j) {
    if (j->j) {
        // An explicit DestroyJoint brings no goodbye call, so the pointer is reset here by hand.
        // Calling this without a live joint does nothing.
        j->j->GetUserData().pointer = 0;
        world_->DestroyJoint(j->j);
        j->j = nullptr;
    }
}

// ---- body settings ----

static b2BodyType toB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Dynamic: return b2_dynamicBody;
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
    }
    // Reached only by a value outside the enum.
    return b2_dynamicBody;
}

void Physics2D::applyBodySettings(BodyRec& b) {
    Rigidbody2D* rb = b.rb;
    if (!rb || !b.body) return;
    b2Body* body = b.body;
    b2BodyType t = toB2(rb->type_);
    // Compared first so that the cached overlap pairs are thrown away only on a real change of
    // type. The same goes for the enabled state below.
    if (body->GetType() != t) {
        body->SetType(t);
        staticWorldChanged();
    }
    body->SetGravityScale(rb->gravityScale_);
    body->SetLinearDamping(rb->drag_);
    body->SetAngularDamping(rb->angularDrag_);
    body->SetBullet(rb->continuous_);
    body->SetSleepingAllowed(rb->allowSleep_);
    bool fixed = rb->constraints_ & FreezeRotation;
    if (body->IsFixedRotation() != fixed) body->SetFixedRotation(fixed);
    // The body takes part only if it is simulated and its component is active and enabled.
    bool on = rb->simulated_ && rb->isActiveAndEnabled();
    if (body->IsEnabled() != on) {
        body->SetEnabled(on);
        staticWorldChanged();
    }
    // Comes last: changing the type or the fixed rotation makes Box2D recompute the mass from
    // density, and this puts the chosen mass back.
    applyMass(b);
}

// Takes the centre and the spread of mass from the fixtures' densities, then scales them to the
// mass set on the rigidbody. Only dynamic bodies have mass in Box2D.
void Physics2D::applyMass(BodyRec& b) {
    if (!b.body || !b.rb || b.body->GetType() != b2_dynamicBody) return;
    b2Body* body = b.body;
    // Goes back to the values from density; otherwise an inertia scaled by an earlier call would
    // be scaled once more.
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    float mass = std::max(b.rb->mass_, 1e-4f);
    float c2 = b2Dot(md.center, md.center);
    if (md.mass > 0) {
        // Box2D gives the inertia about the body's origin. It is moved to the centre of mass,
        // scaled, and moved back. With mass 2, I 3 and a centre 1 away, the central part is 1; for
        // a set mass of 10 the result is 1 * 5 + 10 * 1 = 15.
        float centroidalI = md.I - md.mass * c2;
        md.I = centroidalI * (mass / md.mass) + mass * c2;
    } else {
        // No fixture gives any mass: the body acts as a point at its origin, and with zero inertia
        // torque does not turn it.
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = mass;
    if (body->IsFixedRotation()) md.I = 0;
    body->SetMassData(&md);
}

// ---- keeping Box2D up to date with the objects ----

BodyRec* Physics2D::holderFor(ColliderRec& c) {
    // The nearest rigidbody wins, starting at the collider's own object and going up through its
    // parents.
    for (Object* o = &c.collider->object(); o; o = o->parent())
        if (Rigidbody2D* rb = o->get<Rigidbody2D>())
            if (rb->rec_ && rb->rec_->body) return rb->rec_;
    // Without a rigidbody above it the collider gets a static body of its own, made once and then
    // reused. This adds to bodies_, so the function must not be called from a loop over that
    // vector.
    if (!c.ownBody) {
        auto rec = std::make_unique<BodyRec>();
        // A record with an owner and no rb marks such a private body. It sits exactly at the
        // collider's object.
        rec->owner = c.collider;
        rec->object = &c.collider->object();
        rec->serial = nextColliderId_++;
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = rec->object->position();
        def.position = {p.x, p.y};
        def.angle = zAngleOf(*rec->object);
        rec->body = world_->CreateBody(&def);
        rec->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(rec.get());
        staticWorldChanged();
        rec->syncedVersion = rec->object->transformVersion();
        c.ownBody = rec.get();
        bodies_.push_back(std::move(rec));
        ++bodiesVersion_;
    }
    return c.ownBody;
}

void Physics2D::resolveHolders() {
    // Set when a collider or a rigidbody has come or gone, in which case no earlier answer is
    // relied on.
    bool all = resolvedStructure_ != structure_;
    // With no collider dirty and no parent or component changed, every holder is still right.
    if (!all && !collidersDirty_ && resolvedParents_ == engine_.structureVersion()) return;
    resolvedParents_ = engine_.structureVersion();
    resolvedStructure_ = structure_;
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        if (!c.wanted) continue;
        const Object* parent = c.collider->object().parent();
        if (!all && parent == c.parentSeen && c.holder && !c.dirty) continue;
        c.parentSeen = parent;
        BodyRec* h = holderFor(c);
        // Fixtures cannot change bodies in Box2D, so a new holder means building them anew.
        if (h != c.holder) c.dirty = true;
        if (h != c.ownBody && c.ownBody) {
            // A body took this collider over: its own static body goes.
            BodyRec* own = c.ownBody;
            // Also resets the holder, which would otherwise point at the record erased below.
            if (c.holder == own) clearFixtures(c);
            if (own->body) world_->DestroyBody(own->body);
            staticWorldChanged();
            c.ownBody = nullptr;
            std::erase_if(bodies_, [own](auto& p) { return p.get() == own; });
            ++bodiesVersion_;
        }
    }
}

namespace {

// Turns a collider's local geometry into fixtures on its body.
class FixtureSink : public ShapeSink {
public:
    // The log and the name are held by reference and must outlive the sink; the fixture definition
    // is copied.
    FixtureSink(b2Body* body, b2FixtureDef def, Vec2 scale, Vec2 relPos, float relAngle, Log& log, const std::string& who)
        : body_(body), def_(def), scale_(scale), relPos_(relPos), c_(std::cos(relAngle)), s_(std::sin(relAngle)),
          log_(log), who_(who) {}
    std::vector<b2Fixture*> made;

    // Scales, then turns, then moves a point into the body's frame. With scale (2, 1), a quarter
    // turn and relPos (5, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    b2Vec2 map(Vec2 p) const {
        Vec2 q{p.x * scale_.x, p.y * scale_.y};
        return {relPos_.x + c_ * q.x - s_ * q.y, relPos_.y + s_ * q.x + c_ * q.y};
    }

    void circle(Vec2 center, float radius) override {
        // Box2D has no ellipses, so the larger scale decides: radius 0.5 under scale (2, -3)
        // becomes 1.5.
        float r = radius * std::max(std::fabs(scale_.x), std::fabs(scale_.y));
        // Written as a negation so that a NaN radius is dropped as well as a tiny one.
        if (!(r > b2_linearSlop * 0.5f)) return;
        b2CircleShape shape;
        shape.m_p = map(center);
        shape.m_radius = r;
        add(shape);
    }

    void polygon(const std::vector<Vec2>& points) override {
        std::vector<b2Vec2> pts;
        for (Vec2 p : points) {
            b2Vec2 q = map(p);
            // Points closer than the slop to the one before are merged, and below the last is
            // merged with the first. Such short sides would only give degenerate pieces.
            if (pts.empty() || b2DistanceSquared(q, pts.back()) > b2_linearSlop * b2_linearSlop) pts.push_back(q);
        }
        if (pts.size() > 1 && b2DistanceSquared(pts.front(), pts.back()) <= b2_linearSlop * b2_linearSlop) pts.pop_back();
        if (pts.size() < 3) return;
        // A clockwise outline, which a mirroring scale also produces, is turned round. The
        // convexity and ear tests below expect counter-clockwise order.
        if (area(pts) < 0) std::reverse(pts.begin(), pts.end());
        if (std::fabs(area(pts)) < 1e-6f) return;
        // A convex outline within Box2D's vertex limit fits in a single fixture; anything else is
        // cut into triangles.
        if (pts.size() <= b2_maxPolygonVertices && convex(pts)) {
            convexPiece(pts);
            return;
        }
        // Ear clipping into triangles.
        std::vector<b2Vec2> rest = pts;
        // Each round removes one corner, so the count only bounds the work on very large outlines.
        int guard = 0;
        while (rest.size() > 3 && guard++ < 10000) {
            size_t n = rest.size();
            bool cut = false;
            for (size_t i = 0; i < n; ++i) {
                b2Vec2 a = rest[(i + n - 1) % n], b = rest[i], c = rest[(i + 1) % n];
                // A corner that bends inwards or is straight cannot be an ear.
                if (b2Cross(b - a, c - b) <= 0) continue;
                bool inside = false;
                for (size_t k = 0; k < n && !inside; ++k) {
                    if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                    // Another corner inside the triangle, or on its border, means that cutting
                    // here could cross the outline.
                    inside = inTriangle(rest[k], a, b, c);
                }
                if (inside) continue;
                convexPiece({a, b, c});
                rest.erase(rest.begin() + long(i));
                cut = true;
                break;
            }
            // No ear is left, as can happen when an outline crosses itself. The triangles made so
            // far stay and the remainder gets no fixture.
            if (!cut) break;
        }
        if (rest.size() == 3) convexPiece(rest);
    }

    // A chain whose segments know their neighbours, so that a wheel rolls over the joints without a
    // bump. Box2D's chains are solid on one side only; the reversed chain beside it keeps the edge
    // solid from both sides, as a single segment is.
    void edges(const std::vector<Vec2>& points, bool loop) override {
        std::vector<b2Vec2> pts;
        for (Vec2 p : points) {
            b2Vec2 q = map(p);
            // Neighbours within two slops are merged, because Box2D asserts that the vertices of a
            // chain are further than one slop apart.
            if (!pts.empty() && b2DistanceSquared(q, pts.back()) <= 4 * b2_linearSlop * b2_linearSlop) continue;
            pts.push_back(q);
        }
        if (loop && pts.size() > 2 && b2DistanceSquared(pts.front(), pts.back()) <= 4 * b2_linearSlop * b2_linearSlop)
            pts.pop_back();
        if (pts.size() < 2) return;
        // A single segment has no neighbours to smooth over, so one two-sided edge is enough.
        if (pts.size() == 2) {
            b2EdgeShape shape;
            shape.SetTwoSided(pts[0], pts[1]);
            add(shape);
            return;
        }
        // Pass 0 is solid from one side, pass 1 with the points reversed from the other.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<b2Vec2> v = pts;
            if (pass == 1) std::reverse(v.begin(), v.end());
            b2ChainShape chain;
            if (loop && v.size() > 2) {
                chain.CreateLoop(v.data(), int(v.size()));
            } else {
                // Ghost ends continue the first and last segments.
                b2Vec2 prev = v[0] + (v[0] - v[1]), next = v.back() + (v.back() - v[v.size() - 2]);
                // With a first segment from (0, 0) to (1, 0), prev is (-1, 0): the ghost lies in
                // line with it, so the open end acts like the middle of a straight line.
                chain.CreateChain(v.data(), int(v.size()), prev, next);
            }
            add(chain);
        }
    }

private:
    // Signed area, positive for counter-clockwise order: the unit square gives 1 that way round
    // and -1 the other.
    static float area(const std::vector<b2Vec2>& p) {
        float a = 0;
        for (size_t i = 0; i < p.size(); ++i) a += b2Cross(p[i], p[(i + 1) % p.size()]);
        return a * 0.5f;
    }
    // Expects counter-clockwise order. Straight corners have a cross product of 0 and are
    // accepted.
    static bool convex(const std::vector<b2Vec2>& p) {
        size_t n = p.size();
        for (size_t i = 0; i < n; ++i)
            if (b2Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]) < 0) return false;
        return true;
    }
    // The triangle must be counter-clockwise. Points on its border count as inside.
    static bool inTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
        return b2Cross(b - a, p - a) >= 0 && b2Cross(c - b, p - b) >= 0 && b2Cross(a - c, p - c) >= 0;
    }
    void convexPiece(const std::vector<b2Vec2>& pts) {
        if (std::fabs(area(pts)) < 1e-6f) return;
        // Box2D's Set merges points closer than half a slop and asserts when too few remain. The
        // same limit is tested beforehand, so a sliver costs a warning and not a failed assert.
        for (size_t i = 0; i < pts.size(); ++i)
            for (size_t k = i + 1; k < pts.size(); ++k)
                if (b2DistanceSquared(pts[i], pts[k]) < 0.25f * b2_linearSlop * b2_linearSlop) {
                    log_.warning("Physics: a polygon of " + who_ + " is too thin and is left out");
                    return;
                }
        b2PolygonShape shape;
        shape.Set(pts.data(), int32(pts.size()));
        add(shape);
    }
    void add(const b2Shape& shape) {
        b2FixtureDef d = def_;
        d.shape = &shape;
        // CreateFixture clones the shape, so the callers' local shapes may go out of scope.
        made.push_back(body_->CreateFixture(&d));
    }

    b2Body* body_;
    b2FixtureDef def_;
    Vec2 scale_;
    Vec2 relPos_;
    float c_, s_;
    Log& log_;
    const std::string& who_;
};

// World placement of an object in the plane: position and angle about z.
struct Placement {
    Vec2 pos;
    float angle;
};

Placement placementOf(const Object& o) {
    Vec3 p = o.position();
    return {{p.x, p.y}, zAngleOf(o)};
}

}  // namespace

void Physics2D::buildCollider(ColliderRec& c) {
    BodyRec* h = holderFor(c);
    clearFixtures(c);
    c.dirty = false;
    // Set after clearFixtures, which resets it.
    c.holder = h;
    Collider2D* col = c.collider;
    Object& o = col->object();
    Vec3 ls = o.lossyScale();
    Vec2 scale{ls.x, ls.y};
    Vec2 relPos{};
    float relAngle = 0;
    // For a collider below its body the pose is expressed in the body's frame. A body at (10, 0)
    // turned by 90 degrees with a collider at (10, 2) gives d = (0, 2) and relPos = (2, 0). On the
    // same object both parts stay zero.
    if (h->object != &o) {
        Placement ph = placementOf(*h->object), pc = placementOf(o);
        Vec2 d = pc.pos - ph.pos;
        float cs = std::cos(-ph.angle), sn = std::sin(-ph.angle);
        relPos = {cs * d.x - sn * d.y, sn * d.x + cs * d.y};
        relAngle = pc.angle - ph.angle;
    }
    // What the fixtures were built from. syncTransforms compares against these values to tell
    // whether they still fit.
    c.builtVersion = o.transformVersion();
    c.builtScale = scale;
    c.builtRelPos = relPos;
    c.builtRelAngle = relAngle;
    // Disabling the collider had switched off its private body.
    if (h->owner == col && h->body && !h->body->IsEnabled()) h->body->SetEnabled(true);

    b2FixtureDef def;
    // Kept above zero so that the fixtures give applyMass a mass to scale from.
    def.density = std::max(col->density_, 1e-4f);
    def.friction = std::max(col->material_.friction, 0.0f);
    def.restitution = std::max(col->material_.bounciness, 0.0f);
    def.isSensor = col->trigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    std::string who = col->describe();
    FixtureSink sink(h->body, def, scale, relPos, relAngle, engine_.log(), who);
    // Adds the collider's offset before the sink maps the point, so the offset is scaled and
    // turned along with the shape.
    struct Offset : ShapeSink {
        ShapeSink& next;
        Vec2 off;
        Offset(ShapeSink& n, Vec2 o) : next(n), off(o) {}
        void circle(Vec2 c, float r) override { next.circle(c + off, r); }
        void polygon(const std::vector<Vec2>& pts) override {
            std::vector<Vec2> q;
            for (Vec2 p : pts) q.push_back(p + off);
            next.polygon(q);
        }
        void edges(const std::vector<Vec2>& pts, bool loop) override {
            std::vector<Vec2> q;
            for (Vec2 p : pts) q.push_back(p + off);
            next.edges(q, loop);
        }
    } offset(sink, col->offset_);
    col->describeShape(offset);
    c.fixtures = std::move(sink.made);
    staticWorldChanged();
    // Box2D has recomputed the mass for each new fixture; this restores the one that was set.
    if (h->rb) applyMass(*h);
    if (h->body) h->body->SetAwake(true);
}

void Physics2D::pushTransform(BodyRec& b, bool force) {
    if (!b.body) return;
    uint64_t v = b.object->transformVersion();
    // An unchanged version means that the object has not moved since the last push or pull.
    if (!force && v == b.syncedVersion) return;
    b.syncedVersion = v;
    Placement p = placementOf(*b.object);
    float cur = b.body->GetAngle();
    // Takes the turn nearest to the body's present angle. From 6.2 to an object angle of 0.1 the
    // difference of -6.1 becomes about 0.18, so the body goes to 6.38 instead of turning back
    // almost a full circle.
    float angle = cur + std::remainder(p.angle - cur, 2.0f * b2_pi);
    b2Vec2 pos = toB2(p.pos);
    // Code that moves a body with frozen axes also moves the place where they are held.
    b.frozenPos = p.pos;
    // Too small a difference to matter; leaving here keeps a sleeping body asleep.
    if (b2DistanceSquared(pos, b.body->GetPosition()) < 1e-12f && std::fabs(angle - cur) < 1e-7f) return;
    b.body->SetTransform(pos, angle);
    // A disabled body is in no query: enabling it again is a change of its own.
    if (b.body->GetType() != b2_dynamicBody && b.body->IsEnabled()) staticWorldChanged();
    if (b.body->GetType() == b2_staticBody) {
        b.movedByCode = true;
        // Sleeping bodies under a moved static collider must see it.
        b2AABB box;
        // Starts as a small box around the body and grows by the fixtures' boxes, which
        // SetTransform has just updated.
        box.lowerBound = pos - b2Vec2(0.01f, 0.01f);
        box.upperBound = pos + b2Vec2(0.01f, 0.01f);
        for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
            for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
        struct Wake : b2QueryCallback {
            bool ReportFixture(b2Fixture* f) override {
                f->GetBody()->SetAwake(true);
                return true;
            }
        } wake;
        world_->QueryAABB(&wake, box);
    } else {
        b.body->SetAwake(true);
    }
}

// The order matters: holders before fixtures, which are placed relative to them, and body poses
// before joints, which read their anchors from the bodies.
void Physics2D::syncTransforms() {
    // Queries sync too, several times a frame: with no object moved, no collider, body, joint,
    // parent or component changed since the last sync, there is nothing to bring up to date.
    if (syncedTransforms_ == engine_.transformEpoch() && syncedParents_ == engine_.structureVersion() &&
        syncedBodies_ == bodiesVersion_ && resolvedStructure_ == structure_ && !collidersDirty_ && !jointsDirty_)
        return;
    // Noted before the work starts. If resolveHolders makes or removes bodies, the version moves
    // on and the next sync runs once more.
    syncedTransforms_ = engine_.transformEpoch();
    syncedParents_ = engine_.structureVersion();
    syncedBodies_ = bodiesVersion_;
    resolveHolders();
    for (auto& cp : colliders_) {
        ColliderRec& c = *cp;
        if (!c.wanted) continue;
        // A collider that is already built is rebuilt only if its scale or its pose relative to
        // the body changed. One that merely moves along with its body keeps its fixtures.
        if (!c.dirty && c.holder) {
            Object& o = c.collider->object();
            uint64_t v = o.transformVersion();
            if (v == c.builtVersion) continue;
            // Noted even if nothing is rebuilt, so that the comparison is not repeated until the
            // next move.
            c.builtVersion = v;
            Vec3 ls = o.lossyScale();
            bool changed = std::fabs(ls.x - c.builtScale.x) > 1e-6f || std::fabs(ls.y - c.builtScale.y) > 1e-6f;
            if (!changed && c.holder->object != &o) {
                Placement ph = placementOf(*c.holder->object), pc = placementOf(o);
                Vec2 d = pc.pos - ph.pos;
                float cs = std::cos(-ph.angle), sn = std::sin(-ph.angle);
                Vec2 rel{cs * d.x - sn * d.y, sn * d.x + cs * d.y};
                changed = (rel - c.builtRelPos).sqrLength() > 1e-10f ||
                          std::fabs(std::remainder(pc.angle - ph.angle - c.builtRelAngle, 2.0f * b2_pi)) > 1e-5f;
            }
            if (!changed) continue;
        }
        buildCollider(c);
    }
    // Every collider that takes part is built now.
    collidersDirty_ = false;
    // Relative poses above came from the objects and not from the Box2D bodies, so the bodies can
    // be moved after the fixtures are built.
    for (auto& b : bodies_) pushTransform(*b, false);
    if (jointsDirty_) {
        jointsDirty_ = false;
        for (auto& j : joints_)
            if (j->wanted && j->dirty) buildJoint(*j);
    }
    // A joint still waiting for a body stays dirty and raises the flag again, so the next sync
    // retries it. One whose partner is gone does not.
    for (auto& j : joints_)
        if (j->wanted && j->dirty && !j->broken) jointsDirty_ = true;
}

// Writes the result of the step to the objects, and ends the one-step moves and axis freezes that
// simulate set up.
void Physics2D::pullTransforms() {
    // Parents first: writing a body's pose moves the objects below it, so a body under another
    // (a wheel under its car) is written after it, whatever order they were made in.
    // The order is kept until bodies come or go or a parent changes.
    if (orderBodies_ != bodiesVersion_ || orderParents_ != engine_.structureVersion()) {
        orderBodies_ = bodiesVersion_;
        orderParents_ = engine_.structureVersion();
        std::vector<BodyRec*>& order = pullOrder_;
        order.clear();
        order.reserve(bodies_.size());
        // Without any parented body the order does not matter, and the depth sort is skipped.
        pullNested_ = false;
        for (auto& bp : bodies_) {
            order.push_back(bp.get());
            if (bp->object && bp->object->parent()) pullNested_ = true;
        }
        if (pullNested_) {
            auto depth = [](const Object* o) {
                int d = 0;
                for (const Object* p = o ? o->parent() : nullptr; p; p = p->parent()) ++d;
                return d;
            };
            // Depths are worked out once per body instead of in each comparison; the stable sort
            // keeps the order of bodies at equal depth.
            std::vector<std::pair<int, BodyRec*>> keyed;
            keyed.reserve(order.size());
            for (BodyRec* b : order) keyed.emplace_back(depth(b->object), b);
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
        }
    }
    const std::vector<BodyRec*>& order = pullOrder_;
    const bool nested = pullNested_;
    for (BodyRec* bp : order) {
        BodyRec& b = *bp;
        if (!b.rb || !b.body || !b.body->IsEnabled()) continue;
        b2Body* body = b.body;
        if (body->GetType() == b2_staticBody) continue;
        b2Vec2 pos = body->GetPosition();
        float angle = body->GetAngle();
        // A kinematic body is put exactly on its target, which removes the rounding of velocity
        // times dt. A dynamic one stays where the solver let it go, as something may have stood in
        // the way.
        if (b.hasMove && body->GetType() == b2_kinematicBody) pos = toB2(b.moveTarget);
        if (b.hasTurn && body->GetType() == b2_kinematicBody) angle = b.turnTarget;
        uint32_t k = b.rb->constraints_;
        // The solver can push a body along a frozen axis to separate contacts, so the coordinate
        // is put back.
        if (k & FreezePositionX) pos.x = b.frozenPos.x;
        if (k & FreezePositionY) pos.y = b.frozenPos.y;
        if (pos != body->GetPosition() || angle != body->GetAngle()) {
            body->SetTransform(pos, angle);
            if (body->GetType() != b2_dynamicBody) staticWorldChanged();
        }
        // The velocity that carried the body to its target was for this step only; the one saved
        // in simulate returns.
        if (b.restoreVelocity) body->SetLinearVelocity(toB2(b.savedVelocity));
        if (b.restoreAngular) body->SetAngularVelocity(b.savedAngular);
        if (k & (FreezePositionX | FreezePositionY)) {
            b2Vec2 v = body->GetLinearVelocity();
            if (k & FreezePositionX) v.x = 0;
            if (k & FreezePositionY) v.y = 0;
            body->SetLinearVelocity(v);
        }
        b.hasMove = b.hasTurn = b.restoreVelocity = b.restoreAngular = false;
        // Free axes follow the body, so that freezing one later holds it where it is then.
        if (!(k & FreezePositionX)) b.frozenPos.x = pos.x;
        if (!(k & FreezePositionY)) b.frozenPos.y = pos.y;

        Object& o = *b.object;
        Placement now = placementOf(o);
        // The object is written only if it differs, so bodies at rest do not raise transform
        // versions and cause needless work.
        bool moved = std::fabs(now.pos.x - pos.x) > 1e-7f || std::fabs(now.pos.y - pos.y) > 1e-7f;
        bool turned = std::fabs(std::remainder(now.angle - angle, 2.0f * b2_pi)) > 1e-7f;
        if (moved) o.setPosition({pos.x, pos.y, o.position().z});
        if (turned) {
            Quat q = o.rotation();
            // An object turned about z alone gets a plain z rotation. One that is tilted keeps its
            // x and y angles and has only z replaced.
            if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
                o.setRotation(Quat::axisAngle({0, 0, 1}, angle * kRad2Deg));
            } else {
                Vec3 e = o.euler();
                o.setEuler({e.x, e.y, angle * kRad2Deg});
            }
        }
        // Marks the pose as known, or the next pushTransform would send it back to the body.
        b.syncedVersion = o.transformVersion();
    }
    // A body under another was moved again when its parent was written; what each object shows now
    // is what the simulation holds, so none of them is pushed back at the next sync.
    if (nested)
        for (BodyRec* bp : order)
            if (bp->rb && bp->body && bp->object && bp->body->GetType() != b2_staticBody)
                bp->syncedVersion = bp->object->transformVersion();
}

// ---- joints ----

void Physics2D::buildJoint(JointRec& jr) {
    // Also serves rebuilding: the old joint goes first, and the flags are set again below if the
    // new one cannot be made yet.
    destroyJoint(&jr);
    jr.dirty = false;
    jr.broken = false;
    Joint2D* j = jr.joint;
    Rigidbody2D* own = j->attachedRigidbody();
    if (!own || !own->rec_ || !own->rec_->body) {
        jr.dirty = true;  // waits for its body
        return;
    }
    b2Body* a = own->rec_->body;
    // A joint without a connected body holds its own body to a fixed place in the world.
    b2Body* b = ground_;
    if (j->hasConnected_) {
        Rigidbody2D* other = j->connected_.get();
        if (!other) {
            jr.broken = true;  // the connected body was destroyed
            return;
        }
        if (other == own) return;  // connected to itself: free
        if (!other->rec_ || !other->rec_->body) {
            // The other body exists as a component but has no Box2D body yet, so a later sync
            // tries again.
            jr.dirty = true;
            return;
        }
        b = other->rec_->body;
    }
    b2Vec2 localA = toB2(j->anchor_);
    b2Vec2 worldA = a->GetWorldPoint(localA);
    b2Vec2 localB;
    // Picks the point of the other body that lies under the anchor right now and stores it. With
    // that body at (3, 0), unturned, and the anchor at (5, 1), it is (2, 1).
    if (j->autoAnchor_) {
        localB = b->GetLocalPoint(worldA);
        j->connectedAnchor_ = fromB2(localB);
    } else {
        localB = toB2(j->connectedAnchor_);
    }
    b2Vec2 worldB = b->GetWorldPoint(localB);
    b2Joint* made = nullptr;
    if (auto* d = dynamic_cast<DistanceJoint2D*>(j)) {
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        // Measured anew at each build, from where the two anchors are at that time.
        if (d->autoDistance_) d->distance_ = b2Distance(worldA, worldB);
        float len = std::max(d->distance_, b2_linearSlop);
        def.length = len;
        // With maxOnly_ the joint is a rope: the ends may come together down to the slop but not
        // go beyond len. Otherwise both limits equal len and it acts as a rod.
        def.minLength = d->maxOnly_ ? b2_linearSlop : len;
        def.maxLength = len;
        def.stiffness = 0;
        def.damping = 0;
        def.collideConnected = j->collide_;
        made = world_->CreateJoint(&def);
    } else if (auto* h = dynamic_cast<HingeJoint2D*>(j)) {
        b2RevoluteJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        // The present angle between the bodies becomes zero, and the limits count from there.
        def.referenceAngle = b->GetAngle() - a->GetAngle();
        def.enableMotor = h->useMotor_;
        def.motorSpeed = h->motor_.motorSpeed * kDeg2Rad;
        def.maxMotorTorque = h->motor_.maxMotorTorque;
        def.enableLimit = h->useLimits_;
        // The limits may be given in either order, but Box2D wants the lower one first.
        def.lowerAngle = std::min(h->limits_.min, h->limits_.max) * kDeg2Rad;
        def.upperAngle = std::max(h->limits_.min, h->limits_.max) * kDeg2Rad;
        def.collideConnected = j->collide_;
        made = world_->CreateJoint(&def);
    } else if (auto* w = dynamic_cast<WheelJoint2D*>(j)) {
        b2WheelJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        float ang = w->suspension_.angle * kDeg2Rad;
        // The suspension direction in the frame of the joint's own body: 90 degrees gives (0, 1).
        def.localAxisA = {std::cos(ang), std::sin(ang)};
        def.enableMotor = w->useMotor_;
        def.motorSpeed = w->motor_.motorSpeed * kDeg2Rad;
        def.maxMotorTorque = w->motor_.maxMotorTorque;
        // Box2D takes stiffness and damping, which depend on the masses of both bodies, so the
        // frequency is converted here. At zero there is no spring along the axis.
        if (w->suspension_.frequency > 0)
            b2LinearStiffness(def.stiffness, def.damping, w->suspension_.frequency, w->suspension_.dampingRatio, a, b);
        else
            def.stiffness = def.damping = 0;
        def.collideConnected = j->collide_;
        made = world_->CreateJoint(&def);
    } else if (auto* f = dynamic_cast<FixedJoint2D*>(j)) {
        b2WeldJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = localA;
        def.localAnchorB = localB;
        def.referenceAngle = b->GetAngle() - a->GetAngle();
        // Without a frequency the stiffness keeps its default of zero, which Box2D treats as a
        // rigid weld.
        if (f->frequency_ > 0)
            b2AngularStiffness(def.stiffness, def.damping, f->frequency_, f->dampingRatio_, a, b);
        def.collideConnected = j->collide_;
        made = world_->CreateJoint(&def);
    }
    // Lets SayGoodbye find the record if a body takes the joint with it. A joint of none of these
    // kinds leaves made null.
    if (made) made->GetUserData().pointer = reinterpret_cast<uintptr_t>(&jr);
    jr.j = made;
    // Sleeping bodies would not react to the new joint.
    a->SetAwake(true);
    b->SetAwake(true);
}

// ---- the step ----

void Physics2D::phase(Phase p) {
    // With autoSimulation off the world moves only when simulate is called from elsewhere.
    if (p == Phase::FixedStep && settings_.autoSimulation) simulate(engine_.time().fixedDeltaTime);
}

void Physics2D::simulate(float dt) {
    // Box2D is locked while it steps, so a call from inside the step is refused. dt must be
    // positive because the moves below divide by it.
    if (stepping_ || dt <= 0) return;
    syncTransforms();
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.rb || !b.body || !b.body->IsEnabled() || b.body->GetType() == b2_staticBody) continue;
        b2Body* body = b.body;
        // A requested move becomes the velocity that covers the way in one step: from 1 to 1.5 in
        // 0.02 s is 25 units per second. The body sweeps there and can push others, which setting
        // its position would not do.
        if (b.hasMove) {
            b.savedVelocity = fromB2(body->GetLinearVelocity());
            b.restoreVelocity = true;
            body->SetLinearVelocity((1.0f / dt) * (toB2(b.moveTarget) - body->GetPosition()));
            body->SetAwake(true);
        }
        if (b.hasTurn) {
            b.savedAngular = body->GetAngularVelocity();
            b.restoreAngular = true;
            body->SetAngularVelocity((b.turnTarget - body->GetAngle()) / dt);
            body->SetAwake(true);
        }
        uint32_t k = b.rb->constraints_;
        // Frozen axes enter the step without speed; pullTransforms corrects what the solver adds.
        if (k & (FreezePositionX | FreezePositionY)) {
            b2Vec2 v = body->GetLinearVelocity();
            if (k & FreezePositionX) v.x = 0;
            if (k & FreezePositionY) v.y = 0;
            body->SetLinearVelocity(v);
        }
        if (k & FreezeRotation) body->SetAngularVelocity(0);
        // A kinematic body with a velocity moves in the step.
        if (body->GetType() == b2_kinematicBody && (body->GetLinearVelocity() != b2Vec2_zero || body->GetAngularVelocity() != 0))
            staticWorldChanged();
    }
    // BeginContact fills this during the step, so it may hold nothing from an earlier one.
    began_.clear();
    stepping_ = true;
    world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
    stepping_ = false;
    // Comes before the events, so that listeners see the objects where the step left them.
    pullTransforms();

    std::unordered_map<uint64_t, PairState> now;
    collectContacts(now);
    overlapPass(now);

    std::vector<Event> events;
    for (auto& [key, st] : now) {
        // A pair absent last step is Enter and one present in both is Stay. Pairs found only in
        // the old map become Exit, with the trigger flag they had then.
        bool isNew = !touching_.count(key);
        Event e{isNew ? EventKind::Enter : EventKind::Stay, key, st.trigger, st.a, st.b, {}};
        events.push_back(std::move(e));
    }
    for (auto& [key, st] : touching_)
        if (!now.count(key)) events.push_back({EventKind::Exit, key, st.trigger, st.a, st.b, {}});
    // Hash map order is arbitrary. Sorting by kind and then by key gives the same order of calls
    // for the same set of events.
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return x.kind != y.kind ? int(x.kind) < int(y.kind) : x.key < y.key;
    });
    // Swapped in before delivery, so isTouching answers for the new step when a listener asks.
    touching_ = std::move(now);
    deliver(events);
    began_.clear();
}

void Physics2D::collectContacts(std::unordered_map<uint64_t, PairState>& now) {
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        // Box2D also lists contacts whose boxes overlap while the shapes do not touch.
        if (!c->IsTouching()) continue;
        ColliderRec* a = recOf(c->GetFixtureA());
        ColliderRec* b = recOf(c->GetFixtureB());
        if (!a || !b || a == b) continue;
        if (a->id > b->id) std::swap(a, b);
        uint64_t key = pairKey(a->id, b->id);
        auto& st = now[key];
        st.a = a->collider;
        st.b = b->collider;
        // One sensor among the touching fixtures makes the whole pair a trigger pair.
        st.trigger = st.trigger || isSensorPair(c->GetFixtureA(), c->GetFixtureB());
    }
}

// Whether two fixtures' children touch: shapes for a sensor pair, a manifold with points otherwise.
static bool fixturesTouch(const b2Fixture* f, const b2Fixture* g, bool trigger) {
    const int fa = f->GetShape()->GetChildCount(), gb = g->GetShape()->GetChildCount();
    for (int ia = 0; ia < fa; ++ia)
        for (int ib = 0; ib < gb; ++ib) {
            // The boxes are compared first, which spares most of the costly shape tests.
            if (!b2TestOverlap(f->GetAABB(ia), g->GetAABB(ib))) continue;
            if (trigger) {
                if (b2TestOverlap(f->GetShape(), ia, g->GetShape(), ib, f->GetBody()->GetTransform(), g->GetBody()->GetTransform()))
                    return true;
            } else {
                b2WorldManifold wm;
                int n = 0;
                if (collideFixtures(f, ia, g, ib, wm, n) && n > 0) return true;
            }
        }
    return false;
}

// Box2D makes no contact between two bodies that are both not dynamic, so those pairs are found
// here and added to the ones from collectContacts.
void Physics2D::overlapPass(std::unordered_map<uint64_t, PairState>& now) {
    // The pairs depend only on bodies that are not dynamic, their fixtures and where they are: while
    // none of that changed (staticWorld_), the last step's pairs are still the pairs. Layers may
    // change at any time and are asked again each step.
    if (overlapSeen_ != staticWorld_) {
        // The cached pairs hold raw fixture and record pointers. Code that destroys either must
        // call staticWorldChanged, or this list would be used with dangling pointers.
        overlapSeen_ = staticWorld_;
        overlapPairs_.clear();
        struct Query : b2QueryCallback {
            std::vector<b2Fixture*> found;
            bool ReportFixture(b2Fixture* f) override {
                found.push_back(f);
                return true;
            }
        } q;
        for (auto& bp : bodies_) {
            BodyRec& b = *bp;
            if (!b.needsOverlapPass()) continue;
            for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
                ColliderRec* ca = recOf(f);
                if (!ca) continue;
                const int children = f->GetShape()->GetChildCount();
                if (children <= 0) continue;
                // One query over the whole fixture (a chain has a child per segment): every child
                // pair whose boxes meet is found by it, as by a query per child, at a tenth of the cost.
                b2AABB whole = f->GetAABB(0);
                for (int ia = 1; ia < children; ++ia) whole.Combine(f->GetAABB(ia));
                q.found.clear();
                world_->QueryAABB(&q, whole);
                // A fixture of many children (a chain) is reported once per child it meets.
                std::sort(q.found.begin(), q.found.end());
                q.found.erase(std::unique(q.found.begin(), q.found.end()), q.found.end());
                for (b2Fixture* g : q.found) {
                    b2Body* gb = g->GetBody();
                    // Pairs with a dynamic body already come from the contact list.
                    if (gb == b.body || gb->GetType() == b2_dynamicBody) continue;
                    BodyRec* other = recOf(gb);
                    ColliderRec* cb = recOf(g);
                    if (!other || !cb || cb == ca) continue;
                    // If both bodies are in the pass, the pair is kept from the lower serial: with
                    // 4 and 9 it is added on the turn of 4 and skipped on that of 9.
                    if (other->needsOverlapPass() && other->serial < b.serial) continue;  // tested from there
                    bool lower = ca->id < cb->id;
                    overlapPairs_.push_back({f, g, lower ? ca : cb, lower ? cb : ca, &ca->collider->object(),
                                             &cb->collider->object(), isSensorPair(f, g), -1});
                }
            }
        }
    }
    for (OverlapPair& p : overlapPairs_) {
        if (!layersCollide(p.fo->layer, p.go->layer)) continue;  // shouldCollide(f, g)
        // A touch of -1 means untested. The result is kept as long as the list, and pairs kept
        // apart by their layers are not tested at all.
        if (p.touch < 0) p.touch = fixturesTouch(p.f, p.g, p.trigger) ? 1 : 0;
        if (!p.touch) continue;
        auto& st = now[pairKey(p.lo->id, p.hi->id)];
        st.a = p.lo->collider;
        st.b = p.hi->collider;
        st.trigger = st.trigger || p.trigger;
    }
}

// Describes a contact from the state after the step, for pairs without a capture from
// BeginContact. Normals and velocity run from a to b, so a must be the collider with the lower id.
Physics2D::Capture Physics2D::computeCapture(ColliderRec& a, ColliderRec& b, bool trigger) {
    Capture cap;
    // All fixtures of a collider sit on one body, so the first one tells which. Without fixtures
    // the capture stays empty.
    b2Body* ba = a.fixtures.empty() ? nullptr : a.fixtures[0]->GetBody();
    b2Body* bb = b.fixtures.empty() ? nullptr : b.fixtures[0]->GetBody();
    if (!ba || !bb) return cap;
    cap.relativeVelocity = fromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    if (trigger) return cap;
    bool first = true;
    for (b2Fixture* fa : a.fixtures)
        for (b2Fixture* fb : b.fixtures)
            for (int ia = 0; ia < fa->GetShape()->GetChildCount(); ++ia)
                for (int ib = 0; ib < fb->GetShape()->GetChildCount(); ++ib) {
                    b2WorldManifold wm;
                    int n = 0;
                    if (!collideFixtures(fa, ia, fb, ib, wm, n)) continue;
                    for (int i = 0; i < n; ++i) {
                        cap.points.push_back({fromB2(wm.points[i]), fromB2(wm.normal), wm.separations[i]});
                        // The first point found replaces the plain velocity with the one at that
                        // point, which includes spin.
                        if (first) {
                            cap.relativeVelocity = fromB2(bb->GetLinearVelocityFromWorldPoint(wm.points[i]) -
                                                          ba->GetLinearVelocityFromWorldPoint(wm.points[i]));
                            first = false;
                        }
                    }
                }
    return cap;
}

// ---- delivery ----

namespace {

// The raw listener pointer is used only after comp shows that the component still exists.
struct ListenerRef {
    Ref<Component> comp;
    ContactListener2D* listener;
};

void gatherListeners(Object& o, std::vector<ListenerRef>& out) {
    for (auto& c : o.components())
        if (auto* l = dynamic_cast<ContactListener2D*>(c.get())) out.push_back({c.get(), l});
}

bool hasListeners(Collider2D* c) {
    if (!c) return false;
    std::vector<ListenerRef> found;
    gatherListeners(c->object(), found);
    // A rigidbody on a parent object hears the contacts of its colliders too. deliverTo gathers
    // from the same two places, so both must be changed together.
    if (Rigidbody2D* rb = c->attachedRigidbody(); rb && &rb->object() != &c->object()) gatherListeners(rb->object(), found);
    return !found.empty();
}

}  // namespace

void Physics2D::deliver(std::vector<Event>& events) {
    // All captures are made before any listener runs, since a listener may move or destroy the
    // bodies they describe.
    for (Event& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!e.trigger && e.kind != EventKind::Exit && a && b && a->rec_ && b->rec_) {
            auto it = began_.find(e.key);
            // A new contact uses what BeginContact saw, as the solver has changed the velocities
            // by now.
            if (e.kind == EventKind::Enter && it != began_.end() && !it->second.points.empty()) {
                e.capture = std::move(it->second);
            } else if (hasListeners(a) || hasListeners(b)) {
                e.capture = computeCapture(*a->rec_, *b->rec_, false);
                // The points are from after the step, but the speed of the approach is still the
                // one to report.
                if (e.kind == EventKind::Enter && it != began_.end()) e.capture.relativeVelocity = it->second.relativeVelocity;
            }
        } else if (e.trigger && a && b && a->rec_ && b->rec_ && e.kind != EventKind::Exit) {
            e.capture = computeCapture(*a->rec_, *b->rec_, true);
        }
    }
    for (Event& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        deliverTo(a, b, e.kind, e.trigger, e.capture, false);
        // The first delivery may have destroyed either side.
        deliverTo(e.b.get(), e.a.get(), e.kind, e.trigger, e.capture, true);
    }
}

void Physics2D::deliverTo(Collider2D* own, Collider2D* other, EventKind kind, bool trigger, const Capture& cap, bool flip) {
    // If either collider no longer exists, neither side hears of the event, an Exit included.
    if (!own || !other) return;
    Object& o = own->object();
    if (o.destroying() || !o.activeInHierarchy()) return;
    // Gathered before the first call, because callbacks may add or remove components while the
    // list is walked.
    std::vector<ListenerRef> listeners;
    gatherListeners(o, listeners);
    if (Rigidbody2D* rb = own->attachedRigidbody(); rb && &rb->object() != &o) gatherListeners(rb->object(), listeners);
    if (listeners.empty()) return;
    Ref<Collider2D> otherRef(other);
    Collision2D col;
    if (!trigger) {
        col.other = other;
        col.own = own;
        // Each side gets the velocity of the other relative to itself. The capture holds b minus
        // a, so it is negated when b is the one being told.
        col.relativeVelocity = flip ? -cap.relativeVelocity : cap.relativeVelocity;
        for (const ContactPoint2D& p : cap.points)
            // Captured normals point from the lower id (a) to b; each side gets them pointing at itself.
            col.contacts.push_back({p.point, flip ? p.normal : -p.normal, p.separation});
    }
    for (ListenerRef& l : listeners) {
        Component* c = l.comp.get();
        // An earlier listener may have destroyed or disabled this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        Collider2D* oth = otherRef.get();
        // The other collider was destroyed by a callback, so the remaining listeners have nothing
        // to be told about.
        if (!oth) return;
        if (trigger) {
            switch (kind) {
                case EventKind::Enter: engine_.guarded(c, "onTriggerEnter2D", [&] { l.listener->onTriggerEnter2D(*oth); }); break;
                case EventKind::Stay: engine_.guarded(c, "onTriggerStay2D", [&] { l.listener->onTriggerStay2D(*oth); }); break;
                case EventKind::Exit: engine_.guarded(c, "onTriggerExit2D", [&] { l.listener->onTriggerExit2D(*oth); }); break;
            }
        } else {
            switch (kind) {
                case EventKind::Enter: engine_.guarded(c, "onCollisionEnter2D", [&] { l.listener->onCollisionEnter2D(col); }); break;
                case EventKind::Stay: engine_.guarded(c, "onCollisionStay2D", [&] { l.listener->onCollisionStay2D(col); }); break;
                case EventKind::Exit: engine_.guarded(c, "onCollisionExit2D", [&] { l.listener->onCollisionExit2D(col); }); break;
            }
        }
    }
}

bool Physics2D::isTouching(const Collider2D& a, const Collider2D& b) const {
    // Answers from the last finished step; moves made since then do not show.
    return touching_.count(pairKey(a.id_, b.id_)) != 0;
}

// ---- queries ----

void Physics2D::queryReady() {
    // Syncing creates and destroys bodies, which Box2D forbids during a step. A query made then
    // sees the world as it is.
    if (settings_.autoSyncTransforms && !stepping_) syncTransforms();
}

bool Physics2D::passes(const ColliderRec& c, LayerMask mask) const {
    const Collider2D* col = c.collider;
    const Object& o = col->object();
    if (o.destroying() || !c.wanted) return false;
    int layer = o.layer;
    // A layer outside 0 to 31 has no bit in the mask and is let through.
    if (layer >= 0 && layer < 32 && !((mask >> layer) & 1u)) return false;
    if (col->trigger_ && !settings_.queriesHitTriggers) return false;
    return true;
}

std::vector<Collider2D*> Physics2D::sortTopMost(std::vector<Collider2D*> found) const {
    // Sorting by address only brings duplicates together, as a collider with several fixtures is
    // found several times. The real order follows.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::stable_sort(found.begin(), found.end(), [](Collider2D* x, Collider2D* y) {
        // The smaller z comes first, so -1 is before 0. At equal z the collider registered later
        // wins.
        float zx = x->object().position().z, zy = y->object().position().z;
        if (zx != zy) return zx < zy;
        return x->id_ > y->id_;
    });
    return found;
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 p, LayerMask mask) {
    queryReady();
    struct Q : b2QueryCallback {
        const Physics2D* self;
        b2Vec2 p;
        LayerMask mask;
        std::vector<Collider2D*> out;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec* c = recOf(f);
            // The box query finds only candidates; TestPoint decides. Box2D's edges and chains
            // have no inside, so a point does not hit them.
            if (c && self->passes(*c, mask) && f->TestPoint(p)) out.push_back(c->collider);
            return true;
        }
    } q;
    q.self = this;
    q.p = toB2(p);
    q.mask = mask;
    b2AABB box;
    // Box2D searches by box, so the point gets a tiny one.
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&q, box);
    return sortTopMost(std::move(q.out));
}

Collider2D* Physics2D::overlapPoint(Vec2 p, LayerMask mask) {
    auto all = overlapPointAll(p, mask);
    return all.empty() ? nullptr : all.front();
}

namespace {

// Collects colliders whose shape overlaps a given one. shape must outlive the query, and passes
// has to be set before it, as it is called for each fixture that has a record.
struct ShapeQuery : b2QueryCallback {
    const Physics2D* self = nullptr;
    const b2Shape* shape = nullptr;
    b2Transform xf;
    LayerMask mask = kAllLayers;
    std::function<bool(const ColliderRec&)> passes;
    std::vector<Collider2D*> out;
    bool ReportFixture(b2Fixture* f) override {
        ColliderRec* c = recOf(f);
        if (!c || !passes(*c)) return true;
        // One touching child is enough to count the collider.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
            if (b2TestOverlap(shape, 0, f->GetShape(), i, xf, f->GetBody()->GetTransform())) {
                out.push_back(c->collider);
                break;
            }
        return true;
    }
};

}  // namespace

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 center, float radius, LayerMask mask) {
    queryReady();
    b2CircleShape circle;
    // A zero or negative radius is raised to a tiny circle, which then works much like a point
    // test.
    circle.m_radius = std::max(radius, 1e-4f);
    ShapeQuery q;
    q.shape = &circle;
    q.xf.Set(toB2(center), 0);
    q.passes = [&](const ColliderRec& c) { return passes(c, mask); };
    b2AABB box;
    circle.ComputeAABB(&box, q.xf, 0);
    world_->QueryAABB(&q, box);
    return sortTopMost(std::move(q.out));
}

Collider2D* Physics2D::overlapCircle(Vec2 center, float radius, LayerMask mask) {
    auto all = overlapCircleAll(center, radius, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::overlapBoxAll(Vec2 center, Vec2 size, float angle, LayerMask mask) {
    queryReady();
    b2PolygonShape box;
    // SetAsBox takes half sizes. Negative sizes count by their magnitude, and the minimum keeps
    // the polygon from collapsing.
    box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, 1e-4f), std::max(std::fabs(size.y) * 0.5f, 1e-4f));
    ShapeQuery q;
    q.shape = &box;
    q.xf.Set(toB2(center), angle * kDeg2Rad);
    q.passes = [&](const ColliderRec& c) { return passes(c, mask); };
    b2AABB aabb;
    box.ComputeAABB(&aabb, q.xf, 0);
    world_->QueryAABB(&q, aabb);
    return sortTopMost(std::move(q.out));
}

Collider2D* Physics2D::overlapBox(Vec2 center, Vec2 size, float angle, LayerMask mask) {
    auto all = overlapBoxAll(center, size, angle, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    std::vector<RaycastHit2D> hits;
    Vec2 dir = direction.normalized();
    // With no length or direction the ray is a point: the colliders under the origin are returned
    // with a zero normal. The negated test also catches NaN.
    if (!(distance > 0) || dir.sqrLength() == 0) {
        for (Collider2D* c : overlapPointAll(origin, mask)) hits.push_back({c, origin, {}, 0, 0});
        return hits;
    }
    queryReady();
    // Keeps the end point finite when an unlimited distance is asked for.
    float len = std::min(distance, 1e5f);
    struct Cb : b2RayCastCallback {
        const Physics2D* self;
        LayerMask mask;
        float len;
        std::vector<RaycastHit2D>* hits;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            ColliderRec* c = recOf(f);
            // In Box2D -1 skips the fixture and 1 goes on with the full ray. Returning the
            // fraction would shorten the ray and lose hits behind this one.
            if (!c || !self->passes(*c, mask)) return -1;
            // A collider gives one hit, the nearest over all its fixtures, which arrive in no
            // particular order.
            for (auto& h : *hits)
                if (h.collider.get() == c->collider) {
                    if (fraction < h.fraction) h = {c->collider, fromB2(p), fromB2(n), fraction * len, fraction};
                    return 1;
                }
            hits->push_back({c->collider, fromB2(p), fromB2(n), fraction * len, fraction});
            return 1;
        }
    } cb;
    cb.self = this;
    cb.mask = mask;
    cb.len = len;
    cb.hits = &hits;
    b2Vec2 a = toB2(origin), b = toB2(origin + dir * len);
    world_->RayCast(&cb, a, b);
    // Box2D does not report a circle or polygon that the ray starts in. Such colliders are added
    // at distance 0 with a normal against the ray, replacing any hit that another of their
    // fixtures gave.
    if (settings_.queriesStartInColliders) {
        for (Collider2D* c : overlapPointAll(origin, mask)) {
            std::erase_if(hits, [c](const RaycastHit2D& h) { return h.collider.get() == c; });
            hits.push_back({c, origin, -dir, 0, 0});
        }
    }
    // Stable, so colliders hit at the same fraction keep their order, and those around the origin
    // stay top-most first.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) { return x.fraction < y.fraction; });
    return hits;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    auto hits = raycastAll(origin, direction, distance, mask);
    // A miss gives a default-made hit.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

RaycastHit2D Physics2D::linecast(Vec2 from, Vec2 to, LayerMask mask) {
    Vec2 d = to - from;
    // The vector serves as both direction and length, as raycastAll normalizes it: (0, 0) to (3,
    // 4) is a ray of length 5. Equal ends become a point test.
    return raycast(from, d, d.length(), mask);
}

}  // namespace eng
