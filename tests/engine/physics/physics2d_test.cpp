#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "support/headless.h"

using namespace eng;

namespace {

// Counts every contact callback its object gets.
class Counter : public Component, public ContactListener2D {
public:
    int enter = 0, stay = 0, exit = 0;
    int tEnter = 0, tStay = 0, tExit = 0;
    std::vector<std::string> log;
    Collision2D lastEnter;
    std::function<void(Collider2D&)> onEnter;
    void onCollisionEnter2D(const Collision2D& c) override {
        ++enter;
        lastEnter = c;
        log.push_back("enter:" + c.otherObject()->name);
        if (onEnter) onEnter(*c.other);
    }
    void onCollisionStay2D(const Collision2D&) override { ++stay; }
    void onCollisionExit2D(const Collision2D& c) override {
        ++exit;
        log.push_back("exit:" + (c.other ? c.otherObject()->name : std::string("?")));
    }
    void onTriggerEnter2D(Collider2D& other) override {
        ++tEnter;
        log.push_back("tenter:" + other.object().name);
        if (onEnter) onEnter(other);
    }
    void onTriggerStay2D(Collider2D&) override { ++tStay; }
    void onTriggerExit2D(Collider2D& other) override {
        ++tExit;
        log.push_back("texit:" + other.object().name);
    }
};

// Moves its object by a fixed step each frame (code-driven motion, no physics).
class Mover : public Component {
public:
    Vec3 step{0.1f, 0, 0};
    void update() override { object().setPosition(object().position() + step); }
};

Object* box(Engine& e, const std::string& name, Vec2 pos, Vec2 size = {1, 1}, bool trigger = false) {
    Object* o = e.create(name);
    o->setPosition(pos);
    auto* c = o->add<BoxCollider2D>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
}

Object* ball(Engine& e, const std::string& name, Vec2 pos, float radius = 0.5f) {
    Object* o = e.create(name);
    o->setPosition(pos);
    o->add<Rigidbody2D>();
    o->add<CircleCollider2D>()->setRadius(radius);
    return o;
}

}  // namespace

TEST(Physics2D, DynamicBodyFallsAndObjectFollows) {
    testkit::Headless h({.fps = 50});
    Object* b = ball(h.engine(), "ball", {0, 10});
    Object* still = ball(h.engine(), "still", {3, 10});
    still->get<Rigidbody2D>()->setGravityScale(0);
    h.seconds(1);
    // Free fall for 1 s under 9.81: about 4.9 units down (semi-implicit Euler overshoots a little).
    EXPECT_NEAR(b->position().y, 10 - 4.9f, 0.15f);
    EXPECT_NEAR(b->get<Rigidbody2D>()->velocity().y, -9.81f, 0.05f);
    EXPECT_FLOAT_EQ(still->position().y, 10);
}

TEST(Physics2D, BallOnDistanceJointSwingsAndKeepsItsLength) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* anchor = e.create("anchor");
    anchor->setPosition({0, 5, 0});
    anchor->add<Rigidbody2D>()->setBodyType(BodyType2D::Static);
    Object* b = ball(e, "ball", {2, 5}, 0.3f);
    auto* joint = b->add<DistanceJoint2D>();
    joint->setConnectedBody(anchor->get<Rigidbody2D>());

    float minX = 10, maxY = -10;
    for (int i = 0; i < 150; ++i) {
        h.frames(1);
        Vec2 d = b->position().xy() - anchor->position().xy();
        ASSERT_NEAR(d.length(), 2.0f, 0.02f) << "frame " << i;
        minX = std::min(minX, b->position().x);
        if (i > 60) maxY = std::max(maxY, b->position().y);
    }
    EXPECT_FLOAT_EQ(joint->distance(), 2.0f);
    EXPECT_TRUE(joint->isLive());
    // It swung through the bottom to the far side, nearly as high as it started.
    EXPECT_LT(minX, -1.8f);
    EXPECT_GT(maxY, 4.6f);
}

TEST(Physics2D, DistanceJointToTheWorldAndItsBreakWhenTheAnchorGoes) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* anchor = e.create("anchor");
    anchor->add<Rigidbody2D>()->setBodyType(BodyType2D::Kinematic);
    Object* b = ball(e, "ball", {0, -1}, 0.2f);
    b->add<DistanceJoint2D>()->setConnectedBody(anchor->get<Rigidbody2D>());
    h.seconds(0.5);
    EXPECT_NEAR(b->position().y, -1, 0.02f);
    e.destroy(anchor);
    h.seconds(0.5);
    EXPECT_FALSE(b->get<DistanceJoint2D>()->isLive());
    EXPECT_LT(b->position().y, -1.5f);  // falls once the rod is gone
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
}

struct TriggerCase {
    const char* name;
    // What moves across the static target: a dynamic body, a kinematic body, a bare collider.
    enum Kind { Dynamic, Kinematic, Bare } kind;
    bool moverIsTrigger;
    bool targetIsTrigger;
    bool targetKinematic;
};

class TriggerCases : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerCases, EnterAndExitOnceEach) {
    const TriggerCase& tc = GetParam();
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* target = box(e, "target", {0, 0}, {1, 1}, tc.targetIsTrigger);
    if (tc.targetKinematic) target->add<Rigidbody2D>()->setBodyType(BodyType2D::Kinematic);
    auto* tcount = target->add<Counter>();

    Object* mover = box(e, "mover", {-3, 0}, {0.5f, 0.5f}, tc.moverIsTrigger);
    auto* mcount = mover->add<Counter>();
    if (tc.kind == TriggerCase::Dynamic) {
        auto* rb = mover->add<Rigidbody2D>();
        rb->setGravityScale(0);
        rb->setVelocity({5, 0});
    } else {
        if (tc.kind == TriggerCase::Kinematic) mover->add<Rigidbody2D>()->setBodyType(BodyType2D::Kinematic);
        mover->add<Mover>()->step = {0.1f, 0, 0};  // 5 units per second
    }
    h.seconds(2);
    bool trigger = tc.moverIsTrigger || tc.targetIsTrigger;
    for (Counter* c : {tcount, mcount}) {
        if (trigger) {
            EXPECT_EQ(c->tEnter, 1) << tc.name;
            EXPECT_EQ(c->tExit, 1) << tc.name;
            EXPECT_GT(c->tStay, 0) << tc.name;
            EXPECT_EQ(c->enter + c->exit, 0) << tc.name;
        } else if (tc.kind != TriggerCase::Dynamic) {
            // Code-moved colliders pass through and report the collision they made.
            EXPECT_EQ(c->enter, 1) << tc.name;
            EXPECT_EQ(c->exit, 1) << tc.name;
            EXPECT_EQ(c->tEnter + c->tExit, 0) << tc.name;
        }
    }
    EXPECT_EQ(tcount->log.front(), std::string(trigger ? "tenter:mover" : "enter:mover")) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Physics2D, TriggerCases,
    ::testing::Values(TriggerCase{"dynamic into static trigger", TriggerCase::Dynamic, false, true, false},
                      TriggerCase{"dynamic trigger over static", TriggerCase::Dynamic, true, false, false},
                      TriggerCase{"kinematic trigger over static", TriggerCase::Kinematic, true, false, false},
                      TriggerCase{"kinematic over static trigger", TriggerCase::Kinematic, false, true, false},
                      TriggerCase{"bare collider over static trigger", TriggerCase::Bare, false, true, false},
                      TriggerCase{"bare trigger over kinematic", TriggerCase::Bare, true, false, true},
                      TriggerCase{"kinematic over static solid", TriggerCase::Kinematic, false, false, false},
                      TriggerCase{"bare over kinematic solid", TriggerCase::Bare, false, false, true}),
    [](const auto& info) {
        std::string s = info.param.name;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST(Physics2D, CollisionEnterReportsApproachSpeedAndContactPoints) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    box(e, "ground", {0, 0}, {10, 1});
    Object* b = ball(e, "ball", {0, 3.5f});
    b->get<Rigidbody2D>()->setVelocity({0, -6});
    auto* c = b->add<Counter>();
    h.seconds(1);
    ASSERT_EQ(c->enter, 1);
    EXPECT_EQ(c->exit, 0);
    EXPECT_GT(c->stay, 0);
    EXPECT_EQ(c->lastEnter.otherObject()->name, "ground");
    // Other (ground, still) minus own (falling at ~6.5): pointing up.
    EXPECT_GT(c->lastEnter.relativeVelocity.y, 6.0f);
    ASSERT_FALSE(c->lastEnter.contacts.empty());
    EXPECT_NEAR(c->lastEnter.contacts[0].point.y, 0.5f, 0.05f);
    EXPECT_NEAR(c->lastEnter.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
    // The ball rests on the ground.
    EXPECT_NEAR(b->position().y, 1.0f, 0.05f);
    EXPECT_TRUE(b->get<Collider2D>()->isTouching(*e.find("ground")->get<Collider2D>()));
}

TEST(Physics2D, ObjectsDestroyedInsideCallbacksAreSafe) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* ground = box(e, "ground", {0, 0}, {10, 1});
    auto* gc = ground->add<Counter>();
    Object* a = ball(e, "a", {-1, 1.2f});
    Object* b = ball(e, "b", {1, 1.2f});
    a->add<Counter>()->onEnter = [&](Collider2D& other) { e.destroyImmediate(&other.object()); };
    b->add<Counter>()->onEnter = [&](Collider2D&) { e.destroy(b); };
    gc->onEnter = [&](Collider2D& other) { e.destroyImmediate(&other.object()); };
    h.seconds(1);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
    // Whichever side hears first takes the other out; nobody hears from a destroyed object.
    EXPECT_TRUE(e.find("a") == nullptr || e.find("ground") == nullptr);
    EXPECT_EQ(e.find("b"), nullptr);
}

TEST(Physics2D, RaycastHitsTheNearestColliderAndHonoursMasks) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* far = box(e, "far", {6, 0});
    far->tag = "Item";
    box(e, "near", {2, 0})->layer = 3;
    Object* mid = box(e, "mid", {4, 0}, {1, 1}, true);
    mid->tag = "Item";

    RaycastHit2D hit = p.raycast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object()->name, "near");
    EXPECT_NEAR(hit.point.x, 1.5f, 0.02f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);

    EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10, kAllLayers & ~(1u << 3)).object()->name, "mid");
    EXPECT_FALSE(p.raycast({0, 0}, {1, 0}, 1.0f));  // too short
    EXPECT_FALSE(p.raycast({0, 0}, {-1, 0}));

    // The caller picks the nearest hit with a tag from the ordered list.
    auto all = p.raycastAll({0, 0}, {1, 0});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object()->name, "near");
    EXPECT_EQ(all[1].object()->name, "mid");
    EXPECT_EQ(all[2].object()->name, "far");

    // Triggers are left out on request.
    Physics2DSettings s = p.settings();
    s.queriesHitTriggers = false;
    p.setSettings(s);
    EXPECT_EQ(p.raycast({0, 0}, {1, 0}, 10, ~(1u << 3)).object()->name, "far");
}

TEST(Physics2D, ZeroLengthRaycastIsAPointQuery) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* back = box(e, "back", {0, 0}, {2, 2});
    back->setPosition({0, 0, 1});
    box(e, "front", {0.5f, 0}, {2, 2});
    RaycastHit2D hit = p.raycast({0.2f, 0.1f}, {0, 0}, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object()->name, "front");  // nearer the camera (smaller z)
    EXPECT_EQ(hit.point, (Vec2{0.2f, 0.1f}));
    EXPECT_EQ(p.raycast({-0.8f, 0}, {1, 0}, 0).object()->name, "back");
    EXPECT_FALSE(p.raycast({5, 5}, {1, 0}, 0));
    // A ray from inside a collider passes out of it unless asked otherwise.
    EXPECT_FALSE(p.raycast({0, 0}, {0, 1}, 5));
}

TEST(Physics2D, OverlapQueriesWithLayerMasks) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    p.setLayerName(8, "Ground");
    box(e, "a", {0, 0})->layer = 8;
    Object* c = e.create("c");
    c->setPosition({3, 0, 0});
    c->add<CircleCollider2D>()->setRadius(0.5f);
    e.create("edge")->add<EdgeCollider2D>()->setPoints({{-5, -2}, {5, -2}});

    EXPECT_EQ(p.nameToLayer("Ground"), 8);
    LayerMask ground = p.layerMask({"Ground"});
    EXPECT_EQ(ground, 1u << 8);
    ASSERT_NE(p.overlapPoint({0.4f, 0.4f}), nullptr);
    EXPECT_EQ(p.overlapPoint({0.4f, 0.4f}, ~ground), nullptr);
    EXPECT_EQ(p.overlapPoint({3.3f, 0}, ground), nullptr);
    EXPECT_EQ(p.overlapPoint({3.3f, 0})->object().name, "c");
    EXPECT_EQ(p.overlapPoint({3.4f, 0.4f}), nullptr);  // outside the circle, inside its box
    EXPECT_EQ(p.overlapCircleAll({1.5f, 0}, 1.1f).size(), 2u);
    EXPECT_EQ(p.overlapCircleAll({1.5f, 0}, 0.9f).size(), 0u);
    EXPECT_EQ(p.overlapBoxAll({0, -1.5f}, {1, 2}, 0).size(), 2u);  // the box and the edge
    EXPECT_EQ(p.overlapBox({0, -1.5f}, {1, 2}, 0, ground)->object().name, "a");
    EXPECT_EQ(p.overlapBox({1.5f, 0}, {0.9f, 0.2f}, 0), nullptr);
    EXPECT_NE(p.overlapBox({1.0f, 0}, {1.2f, 0.2f}, 0), nullptr);
    EXPECT_EQ(p.overlapBox({1.0f, 0}, {1.2f, 0.2f}, 90), nullptr);  // turned upright it misses
}

TEST(Physics2D, QueriesSeeObjectsMovedByCodeAtOnce) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* a = box(e, "a", {0, 0});
    Object* parent = e.create("parent");
    Object* child = box(e, "child", {5, 0});
    child->setParent(parent);
    EXPECT_NE(p.overlapPoint({0, 0}), nullptr);
    a->setPosition({10, 0, 0});
    EXPECT_EQ(p.overlapPoint({0, 0}), nullptr);
    EXPECT_EQ(p.overlapPoint({10, 0})->object().name, "a");
    parent->setPosition({0, 5, 0});
    EXPECT_EQ(p.overlapPoint({5, 5})->object().name, "child");
    child->setLocalScale(3);
    EXPECT_EQ(p.overlapPoint({6.4f, 5})->object().name, "child");
    child->get<Collider2D>()->setEnabled(false);
    EXPECT_EQ(p.overlapPoint({5, 5}), nullptr);
    child->get<Collider2D>()->setEnabled(true);
    parent->setActive(false);
    EXPECT_EQ(p.overlapPoint({5, 5}), nullptr);
    parent->setActive(true);
    EXPECT_NE(p.overlapPoint({5, 5}), nullptr);
    // A scale of zero leaves the collider out without complaint.
    child->setLocalScale(0);
    EXPECT_EQ(p.overlapPoint({5, 5}), nullptr);
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}

TEST(Physics2D, ChildCollidersMoveWithTheirBody) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* body = e.create("body");
    body->setPosition({0, 10, 0});
    auto* rb = body->add<Rigidbody2D>();
    Object* part = box(e, "part", {2, 10});
    part->setParent(body);
    h.seconds(0.5);
    EXPECT_LT(body->position().y, 9);
    EXPECT_NEAR(part->position().y, body->position().y, 1e-4f);
    EXPECT_EQ(part->get<Collider2D>()->attachedRigidbody(), rb);
    Vec2 pp = part->position().xy();
    ASSERT_NE(p.overlapPoint(pp), nullptr);
    EXPECT_EQ(p.overlapPoint(pp)->object().name, "part");
    // Without the body the collider stands still where it is.
    e.destroy(rb);
    h.frames(1);
    float y = part->position().y;
    h.seconds(0.5);
    EXPECT_EQ(part->position().y, y);
    EXPECT_EQ(part->get<Collider2D>()->attachedRigidbody(), nullptr);
    EXPECT_NE(p.overlapPoint(part->position().xy()), nullptr);
}

TEST(Physics2D, ConstraintsAndMoves) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = ball(e, "a", {0, 0});
    auto* rb = a->get<Rigidbody2D>();
    rb->setConstraints(FreezePositionY | FreezeRotation);
    rb->setVelocity({1, 0});
    rb->setAngularVelocity(90);
    h.seconds(1);
    EXPECT_NEAR(a->position().x, 1, 1e-3f);
    EXPECT_FLOAT_EQ(a->position().y, 0);
    EXPECT_FLOAT_EQ(rb->rotation(), 0);

    // Code moves a frozen body; it stays where it was put.
    rb->setConstraints(FreezeAll);
    a->setPosition({5, 5, 0});
    h.seconds(0.5);
    EXPECT_EQ(a->position().xy(), (Vec2{5, 5}));

    // Kinematic move over a step; the rotation keeps whole turns.
    rb->setConstraints(FreezeNone);
    rb->setBodyType(BodyType2D::Kinematic);
    rb->movePosition({6, 5});
    h.frames(1);
    EXPECT_NEAR(a->position().x, 6, 1e-4f);
    EXPECT_NEAR(a->position().y, 5, 1e-4f);
    EXPECT_EQ(rb->velocity(), (Vec2{0, 0}));
    rb->setRotation(540);
    EXPECT_FLOAT_EQ(rb->rotation(), 540);
    h.frames(2);
    EXPECT_NEAR(rb->rotation(), 540, 1e-3f);
    EXPECT_NEAR(a->euler().z, 180, 1e-3f);
}

TEST(Physics2D, SleepAndWake) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    box(e, "ground", {0, 0}, {10, 1});
    Object* a = ball(e, "a", {0, 1});
    auto* rb = a->get<Rigidbody2D>();
    h.seconds(2);
    EXPECT_TRUE(rb->isSleeping());
    rb->setVelocity({0, 5});
    EXPECT_TRUE(rb->isAwake());
    h.seconds(0.2);
    EXPECT_GT(a->position().y, 1.3f);
}

TEST(Physics2D, HingeMotorAndLimits) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Physics2D& p = e.system<Physics2D>();
    p.setGravity({0, 0});
    Object* base = e.create("base");
    base->add<Rigidbody2D>()->setBodyType(BodyType2D::Static);
    Object* arm = e.create("arm");
    arm->add<Rigidbody2D>();
    arm->add<BoxCollider2D>()->setSize({2, 0.2f});
    auto* hinge = arm->add<HingeJoint2D>();
    hinge->setConnectedBody(base->get<Rigidbody2D>());
    hinge->setUseMotor(true);
    hinge->setMotor({90, 1000});
    h.seconds(1);
    // The connected (fixed) body turns at +90 deg/s relative to the arm: the arm turns the other way.
    EXPECT_NEAR(hinge->jointAngle(), 90, 3);
    EXPECT_NEAR(arm->get<Rigidbody2D>()->rotation(), -90, 3);
    hinge->setUseLimits(true);
    hinge->setLimits({0, 120});
    h.seconds(1);
    EXPECT_NEAR(hinge->jointAngle(), 120, 2);
}

TEST(Physics2D, WheelMotorDrivesACar) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    box(e, "road", {0, -0.5f}, {100, 1});
    Object* car = e.create("car");
    car->setPosition({0, 1, 0});
    car->add<Rigidbody2D>();
    car->add<BoxCollider2D>()->setSize({2, 0.5f});
    for (float x : {-0.8f, 0.8f}) {
        Object* w = ball(e, "wheel", {x, 0.4f}, 0.4f);
        auto* j = car->add<WheelJoint2D>();
        j->setConnectedBody(w->get<Rigidbody2D>());
        j->setAnchor({x, -0.6f});
        j->setMotor({-720, 1000});  // negative drives to the right
    }
    h.seconds(2);
    EXPECT_GT(car->position().x, 3);
    EXPECT_LT(car->get<WheelJoint2D>()->jointSpeed(), -300);
}

TEST(Physics2D, FixedJointRetargetsAndFrees) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* holder = e.create("holder");
    holder->setPosition({0, 5, 0});
    auto* hrb = holder->add<Rigidbody2D>();
    hrb->setBodyType(BodyType2D::Kinematic);
    Object* block = ball(e, "block", {0, 4}, 0.3f);
    auto* brb = block->get<Rigidbody2D>();
    auto* joint = block->add<FixedJoint2D>();
    joint->setConnectedBody(brb);  // free
    EXPECT_TRUE(joint->isFree());
    h.seconds(0.3);
    EXPECT_LT(block->position().y, 3.8f);

    block->setPosition({0, 4, 0});
    brb->setVelocity({});
    joint->setConnectedBody(hrb);
    EXPECT_FALSE(joint->isFree());
    hrb->setVelocity({2, 0});
    h.seconds(1);
    EXPECT_NEAR(block->position().x, holder->position().x, 0.05f);
    EXPECT_NEAR(block->position().y, 4, 0.1f);

    joint->setConnectedBody(brb);
    h.seconds(0.5);
    EXPECT_LT(block->position().y, 3.5f);
    EXPECT_FALSE(joint->isLive());
}

TEST(Physics2D, LayerCollisionMatrix) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    p.ignoreLayerCollision(6, 7);
    box(e, "ground", {0, 0}, {10, 1})->layer = 6;
    Object* a = ball(e, "a", {0, 2});
    a->layer = 7;
    Object* b = ball(e, "b", {3, 2});
    h.seconds(1.5);
    EXPECT_FALSE(p.layersCollide(6, 7));
    EXPECT_LT(a->position().y, -1);      // fell through
    EXPECT_NEAR(b->position().y, 1, 0.05f);
}

TEST(Physics2D, PolygonsConcaveAndCopies) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* t = e.createTemplate("L");
    // An L shape: concave, split into pieces.
    t->add<PolygonCollider2D>()->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    t->add<Rigidbody2D>()->setBodyType(BodyType2D::Static);
    Object* c = e.instantiate(*t, Vec3{10, 0, 0});
    EXPECT_EQ(p.overlapPoint({0.5f, 0.5f}), nullptr);  // the template is not simulated
    EXPECT_EQ(p.overlapPoint({10.5f, 1.5f})->object().name, c->name);
    EXPECT_NE(p.overlapPoint({11.5f, 0.5f}), nullptr);
    EXPECT_EQ(p.overlapPoint({11.5f, 1.5f}), nullptr);  // the notch
}

namespace {

// A car body on two wheel joints, its wheels children of it with bodies of their own, on a long
// ground box; `wheelsFirst` gives the wheels their bodies before the car.
struct CarRig {
    Object* car = nullptr;
    Object* wheels[2] = {nullptr, nullptr};
    Vec2 anchors[2] = {{-0.9f, -0.45f}, {0.9f, -0.45f}};

    CarRig(Engine& e, bool wheelsFirst) {
        Object* ground = box(e, "ground", {0, -0.5f}, {60, 1});
        (void)ground;
        car = e.create("car");
        car->setPosition({0, 1.2f, 0});
        for (int i = 0; i < 2; ++i) {
            wheels[i] = e.create(i == 0 ? "back" : "front", car);
            wheels[i]->setLocalPosition({anchors[i].x, anchors[i].y, 0});
        }
        auto wheelBodies = [&] {
            for (Object* w : wheels) {
                w->add<Rigidbody2D>();
                w->add<CircleCollider2D>()->setRadius(0.36f);
            }
        };
        if (wheelsFirst) wheelBodies();
        car->add<Rigidbody2D>()->setMass(2);
        car->add<BoxCollider2D>()->setSize({2.4f, 0.6f});
        if (!wheelsFirst) wheelBodies();
        for (int i = 0; i < 2; ++i) {
            auto* j = car->add<WheelJoint2D>();
            j->setConnectedBody(wheels[i]->get<Rigidbody2D>());
            j->setAnchor(anchors[i]);
        }
    }
    float angle() const { return std::remainder(car->get<Rigidbody2D>()->rotation(), 360.0f); }
    // How far a wheel is from where its joint holds it, along the car (suspension travel aside).
    float offAnchor(int i) const {
        Vec3 local = car->inverseTransformPoint(wheels[i]->position());
        return std::abs(local.x - anchors[i].x);
    }
};

}  // namespace

TEST(Physics2D, BodiesUnderBodiesFollowTheSimulationInEitherCreationOrder) {
    for (bool wheelsFirst : {true, false}) {
        SCOPED_TRACE(wheelsFirst ? "wheels made first" : "car made first");
        testkit::Headless h({.fps = 60});
        CarRig rig(h.engine(), wheelsFirst);
        for (int i = 0; i < 180; ++i) {
            h.frames(1);
            ASSERT_LT(std::abs(rig.angle()), 10.0f) << "frame " << i;
        }
        EXPECT_LT(std::abs(rig.angle()), 1.0f);
        for (int i = 0; i < 2; ++i) EXPECT_LT(rig.offAnchor(i), 0.02f) << i;
        // Resting on the ground, the wheels' tops below the car's middle.
        EXPECT_NEAR(rig.wheels[0]->position().y, 0.36f, 0.05f);
        // Driven, it rolls on level.
        rig.car->get<Rigidbody2D>()->setVelocity({4, 0});
        for (Object* w : rig.wheels) w->get<Rigidbody2D>()->setVelocity({4, 0});
        h.seconds(1);
        EXPECT_GT(rig.car->position().x, 0.4f);
        EXPECT_LT(std::abs(rig.angle()), 3.0f);
        for (int i = 0; i < 2; ++i) EXPECT_LT(rig.offAnchor(i), 0.03f) << i;
        EXPECT_EQ(h.errors(), "");
    }
}

TEST(Physics2D, AWheelRollsOverAnEdgeOfManyShortSegmentsWithoutBumps) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        bool reversed;
    };
    std::vector<Vec2> many;
    for (int i = 0; i <= 120; ++i) many.push_back({-10 + 0.5f * float(i), 0});
    std::vector<Vec2> back(many.rbegin(), many.rend());
    for (const Case& c : {Case{"left to right", many, false}, Case{"right to left", back, true},
                          Case{"one long edge", {{-10, 0}, {50, 0}}, false}}) {
        SCOPED_TRACE(c.name);
        testkit::Headless h({.fps = 60});
        Engine& e = h.engine();
        Object* road = e.create("road");
        road->add<EdgeCollider2D>()->setPoints(c.points);
        Object* wheel = ball(e, "wheel", {-8, 0.5f}, 0.4f);
        h.seconds(0.5);
        float rest = wheel->position().y;
        EXPECT_NEAR(rest, 0.4f, 0.02f);
        wheel->get<Rigidbody2D>()->setVelocity({6, 0});
        float lo = 10, hi = -10;
        for (int i = 0; i < 150; ++i) {
            h.frames(1);
            lo = std::min(lo, wheel->position().y);
            hi = std::max(hi, wheel->position().y);
        }
        EXPECT_GT(wheel->position().x, 0.0f);
        EXPECT_LT(hi - rest, 0.01f);
        EXPECT_LT(rest - lo, 0.01f);
    }
}

TEST(Physics2D, AnEdgeChainIsSolidFromBothSidesAndAsALoop) {
    testkit::Headless h({.fps = 60});
    Engine& e = h.engine();
    // A shelf hit from below: a ball thrown up stops under it.
    Object* shelf = e.create("shelf");
    shelf->add<EdgeCollider2D>()->setPoints({{-3, 2}, {-1, 2}, {1, 2}, {3, 2}});
    Object* up = ball(e, "up", {0, 0}, 0.3f);
    up->get<Rigidbody2D>()->setGravityScale(0);
    up->get<Rigidbody2D>()->setVelocity({0, 6});
    // A closed box of edges: a ball inside stays inside.
    Object* cage = e.create("cage");
    cage->setPosition({10, 0, 0});
    auto* loop = cage->add<EdgeCollider2D>();
    loop->setPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}});
    Object* inside = ball(e, "inside", {10, 0}, 0.2f);
    inside->get<Rigidbody2D>()->setVelocity({5, 7});
    h.seconds(2);
    EXPECT_LT(up->position().y, 2.0f);
    EXPECT_LT(std::abs(inside->position().x - 10), 1.0f);
    EXPECT_LT(std::abs(inside->position().y), 1.0f);
    // A ray from above and one from below both meet the shelf.
    auto& phys = e.system<Physics2D>();
    EXPECT_TRUE(phys.raycast({0, 4}, {0, -1}, 3));
    EXPECT_TRUE(phys.raycast({2, 1.5f}, {0, 1}, 1));
    EXPECT_EQ(h.errors(), "");
}

// Pairs without a dynamic body are kept from step to step while nothing of theirs changes: every
// change between two steps must still be seen at the next one.
TEST(Physics2D, PairsWithoutADynamicBodyFollowEveryChangeBetweenSteps) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    Object* target = box(e, "target", {0, 0}, {1, 1});
    Object* pad = box(e, "pad", {-5, 0}, {1, 1}, true);  // a bare trigger, moved by code
    auto* count = pad->add<Counter>();
    h.frames(3);
    pad->setPosition({0.6f, 0, 0});
    h.frames(5);
    EXPECT_EQ(count->log, std::vector<std::string>{"tenter:target"});
    int stays = count->tStay;
    h.frames(5);  // nothing moves: the pair goes on
    EXPECT_EQ(count->tStay, stays + 5);

    struct Change {
        const char* what;
        std::function<void()> apart, together;
    };
    Collider2D* targetCollider = target->get<Collider2D>();
    const Change changes[] = {
        {"layers stop colliding", [&] { p.ignoreLayerCollision(0, 0); }, [&] { p.ignoreLayerCollision(0, 0, false); }},
        {"the target's layer", [&] { target->layer = 9; p.ignoreLayerCollision(0, 9); }, [&] { target->layer = 0; }},
        {"the target turned off", [&] { targetCollider->setEnabled(false); }, [&] { targetCollider->setEnabled(true); }},
        {"the target's object off", [&] { target->setActive(false); }, [&] { target->setActive(true); }},
        {"the target made smaller", [&] { static_cast<BoxCollider2D*>(targetCollider)->setSize({0.1f, 0.1f}); },
         [&] { static_cast<BoxCollider2D*>(targetCollider)->setSize({1, 1}); }},
        {"the target moved away", [&] { target->setPosition({0, 5, 0}); }, [&] { target->setPosition({0, 0, 0}); }},
        {"the target made kinematic and driven away",
         [&] {
             auto* rb = target->add<Rigidbody2D>();
             rb->setBodyType(BodyType2D::Kinematic);
             rb->setVelocity({0, 50});
         },
         [&] { e.destroy(target->get<Rigidbody2D>()); target->setPosition({0, 0, 0}); }},
    };
    for (const Change& c : changes) {
        count->log.clear();
        c.apart();
        h.frames(3);
        EXPECT_EQ(count->log, std::vector<std::string>{"texit:target"}) << c.what;
        c.together();
        h.frames(3);
        EXPECT_EQ(count->log, (std::vector<std::string>{"texit:target", "tenter:target"})) << c.what;
        EXPECT_TRUE(p.isTouching(*pad->get<Collider2D>(), *targetCollider)) << c.what;
    }
    EXPECT_EQ(h.log().count(LogLevel::Error), 0);
}
