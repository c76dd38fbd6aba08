/*
 * Checks the objects that are touched in the scene: which one takes a finger and when it lets go,
 * and what doors, particle bursts, draggable bodies and touch buttons build on that. A touch given
 * in world points is turned into a screen point, delivered on the next frame, and matched against
 * the objects' colliders. Touchables share the static list fingerIds, where a finger held by one
 * is closed to the others. TouchEvent buttons are served by TouchHandler::instance instead of the
 * dispatcher the fixture makes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "input/touch_event.h"
#include "input/touch_game_object.h"
#include "input/touch_handler.h"
#include "input/touch_handler_extended.h"
#include "input/touch_world.h"
#include "support/headless.h"

namespace {

struct Counts {
    int on = 0, off = 0, beganCb = 0, endedCb = 0;
};
// The caller owns the result, and the listeners keep a plain pointer to it, so it must live as
// long as t can be touched.
Counts* watch(TouchGameObject* t) {
    auto* c = new Counts;
    t->onTouched.add([c] { ++c->on; });
    t->offTouched.add([c] { ++c->off; });
    t->onTouchBegan([c](int, eng::Vec2) { ++c->beganCb; });
    t->onTouchEnded([c](int, eng::Vec2) { ++c->endedCb; });
    return c;
}

TEST_F(World, TouchClaimsTheFingerAndReleasesItAtTheEnd) {
    auto* t = touchable<TouchGameObject>("prop", {0, 0});
    std::unique_ptr<Counts> c(watch(t));
    h.frames(1);
    down(3, {0.2f, 0.1f});
    h.frames(1);
    EXPECT_EQ(c->on, 1);
    EXPECT_EQ(c->beganCb, 1);
    EXPECT_FALSE(t->isOutGameObject);
    EXPECT_EQ(t->actualTouchFingerId, 3);
    EXPECT_EQ(TouchHandlerInterface::fingerIds, std::vector<int>{3});
    // Held and moved within the object: nothing more.
    move(3, {0.5f, 0.5f});
    h.frames(3);
    EXPECT_EQ(c->on, 1);
    // Ended off the object still releases.
    up(3, {5, 5});
    h.frames(1);
    EXPECT_EQ(c->off, 1);
    EXPECT_EQ(c->endedCb, 1);
    EXPECT_TRUE(t->isOutGameObject);
    EXPECT_EQ(t->actualTouchFingerId, -1);
    EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());
}

// The collider spans -1 to 1, so x = 3 is beside it. With touchFromOut a finger that began
// elsewhere takes the object on sliding in, and leaving releases it before the finger is lifted.
// Each pass destroys its object so that it does not cover the next one.
TEST_F(World, SlidingOffReleasesAndSlidingOnTouchesOnlyWithTouchFromOut) {
    for (bool fromOut : {true, false}) {
        auto* t = touchable<TouchGameObject>(fromOut ? "a" : "b", {0, 0});
        t->touchFromOut = fromOut;
        std::unique_ptr<Counts> c(watch(t));
        h.frames(1);
        down(0, {3, 0});  // beside the object
        h.frames(1);
        move(0, {0, 0});  // onto it
        h.frames(1);
        EXPECT_EQ(c->on, fromOut ? 1 : 0) << fromOut;
        move(0, {3, 0});  // off again
        h.frames(1);
        EXPECT_EQ(c->off, fromOut ? 1 : 0) << fromOut;
        up(0, {3, 0});
        h.frames(1);
        EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());
        h.engine().destroy(&t->object());
        h.frames(1);
    }
}

// back spans x from -1 to 1 and front from 0 to 2, so 0.5 and 0.4 lie in both while 1.8 is on
// front alone. The final count of 2 is one per touch; sliding within front adds none.
TEST_F(World, OverlappingTouchablesOnlyTheTopOneIsTouched) {
    // "front" is nearer the camera (smaller z), so the point query finds it first.
    auto* back = touchable<TouchGameObject>("back", {0, 0}, 0);
    auto* front = touchable<TouchGameObject>("front", {1, 0}, -1);
    std::unique_ptr<Counts> cb(watch(back)), cf(watch(front));
    h.frames(1);
    down(0, {0.5f, 0});  // in the overlap
    h.frames(1);
    EXPECT_EQ(cf->on, 1);
    EXPECT_EQ(cb->on, 0);
    up(0, {0.5f, 0});
    h.frames(1);
    // A finger holding the front one slides within the overlap: the one below is not taken.
    down(1, {1.8f, 0});
    h.frames(1);
    move(1, {0.4f, 0.3f});
    h.frames(2);
    EXPECT_EQ(cf->on, 2);
    EXPECT_EQ(cb->on, 0);
    EXPECT_EQ(front->actualTouchFingerId, 1);
}

// The claim is written straight into the list. It stops both ways of taking a finger, the
// beginning and the later move; once it is gone, the next move is enough.
TEST_F(World, AFingerClaimedElsewhereIsNotTaken) {
    auto* t = touchable<TouchGameObject>("prop", {0, 0});
    std::unique_ptr<Counts> c(watch(t));
    h.frames(1);
    TouchHandlerInterface::fingerIds = {0};  // held by another receiver
    down(0, {0, 0});
    h.frames(1);
    move(0, {0.2f, 0});
    h.frames(1);
    EXPECT_EQ(c->on, 0);
    TouchHandlerInterface::fingerIds.clear();
    // Once free, sliding on takes it.
    move(0, {0.3f, 0});
    h.frames(1);
    EXPECT_EQ(c->on, 1);
}

// World (0, 0) is the middle of the screen, where the button lies over the object. Canvas and
// object are destroyed after each pass, so the second starts with an empty scene.
TEST_F(World, AnInterfaceButtonAboveBlocksUnlessForcedThrough) {
    for (bool force : {false, true}) {
        testkit::Headless& e = h;
        auto* t = touchable<TouchGameObject>("prop", {0, 0});
        t->setThroughUI(force);
        std::unique_ptr<Counts> c(watch(t));
        eng::Object* canvas = e.engine().create("Canvas");
        canvas->add<eng::RectTransform>();
        canvas->add<eng::Canvas>();
        eng::Object* b = e.engine().create("button", canvas);
        auto* rt = b->add<eng::RectTransform>();
        rt->setSizeDelta({300, 300});  // over the middle of the screen
        b->add<eng::Image>();
        b->add<eng::Button>();
        e.frames(1);
        down(0, {0, 0});
        e.frames(1);
        EXPECT_EQ(c->on, force ? 1 : 0) << "forced " << force;
        up(0, {0, 0});
        e.frames(1);
        e.engine().destroy(canvas);
        e.engine().destroy(&t->object());
        e.frames(1);
    }
}

// Without this the static list would keep finger 2 claimed with no object left to release it, and
// other touchables would refuse that finger.
TEST_F(World, DestroyedWhileTouchedFreesTheFinger) {
    auto* t = touchable<TouchGameObject>("prop", {0, 0});
    h.frames(1);
    down(2, {0, 0});
    h.frames(1);
    EXPECT_EQ(TouchHandlerInterface::fingerIds, std::vector<int>{2});
    h.engine().destroy(&t->object());
    h.frames(1);
    EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());
}

// touchedWhenTold is -1 until the door is told, then 1 if the touch already counted and 0 if not.
// A null td also gives 0, so td must be set for the 0 to prove anything.
struct Door : eng::Component, DoorParticleTarget {
    std::vector<eng::Vec2> at;
    int touchedWhenTold = -1;
    TouchDoor* td = nullptr;
    void SetParticlePos(eng::Vec2 p) override {
        at.push_back(p);
        touchedWhenTold = td && !td->isOutGameObject ? 1 : 0;
    }
};

TEST_F(World, DoorHearsWhereItIsTouchedBeforeTheTouch) {
    h.engine().beginBuild();  // as a scene builder: every component in place before it wakes
    auto* td = touchable<TouchDoor>("door", {0, 0}, 0, {3, 4});
    auto* door = td->object().add<Door>();
    h.engine().endBuild();
    door->td = td;
    h.frames(1);
    EXPECT_EQ(td->door.get(), door);
    down(0, {0.5f, 1});
    h.frames(1);
    ASSERT_EQ(door->at.size(), 1u);
    EXPECT_NEAR(door->at[0].x, 0.5f, 1e-4);
    EXPECT_NEAR(door->at[0].y, 1, 1e-4);
    EXPECT_EQ(door->touchedWhenTold, 0);
    EXPECT_FALSE(td->isOutGameObject);
}

struct Bursts : World {
    TouchInteractives* ti = nullptr;
    std::vector<eng::ParticleSystem*> pool;
    eng::AudioSource* audio = nullptr;
    void make(int poolSize) {
        h.engine().beginBuild();
        ti = touchable<TouchInteractives>("prop", {0, 0});
        audio = ti->object().add<eng::AudioSource>();
        audio->clip = eng::AudioClip::tone("pop", 880, 0.1f);
        audio->playOnAwake = false;
        for (int i = 0; i < poolSize; ++i) {
            auto* ps = h.engine().create("burst" + std::to_string(i))->add<eng::ParticleSystem>();
            ps->main.playOnAwake = false;
            ps->main.looping = false;
            // Long duration and lifetime keep a started system playing to the end of the test, so
            // playing() counts the bursts so far.
            ps->main.duration = 5;
            ps->main.startLifetime = 5;
            pool.push_back(ps);
            ti->particlePooling.push_back(ps);
        }
        ti->onTouched.add([this] { ti->ActiveParticle(); });
        h.engine().endBuild();
        h.frames(1);
    }
    int playing() {
        int n = 0;
        for (auto* p : pool) n += p->isPlaying();
        return n;
    }
};

// The first touch bursts at once. The second lands 6 frames later, at 0.1 s, and is dropped; the
// third, at 12 frames or 0.2 s, sets Chain. After 0.2 s more the 0.35 s are over, and the
// remembered burst takes the next free system, at the third touch's point.
TEST_F(Bursts, TapsCoolChainAndBurst) {
    make(4);
    EXPECT_EQ(ti->audioParticle.get(), audio);
    // h.tap: down, one frame, up, one frame (60 fps).
    auto tapAt = [&](eng::Vec2 w) {
        down(0, w);
        h.frames(1);
        up(0, w);
        h.frames(1);
    };
    tapAt({0.5f, 0.5f});
    EXPECT_EQ(playing(), 1);
    EXPECT_NEAR(pool[0]->object().position().x, 0.5f, 1e-4);
    EXPECT_GE(audio->pitch, 1.2f);
    EXPECT_LE(audio->pitch, 2.0f);
    EXPECT_TRUE(audio->isPlaying());
    // 0.1 s after the burst: dropped.
    h.frames(4);
    tapAt({0, 0});
    EXPECT_EQ(playing(), 1);
    EXPECT_FALSE(ti->Chain);
    // About 0.2 s after: remembered, bursts when re-armed at 0.35 s.
    h.frames(4);
    tapAt({-0.5f, 0});
    EXPECT_TRUE(ti->Chain);
    EXPECT_EQ(playing(), 1);
    h.seconds(0.2);
    EXPECT_EQ(playing(), 2);
    EXPECT_FALSE(ti->Chain);
    EXPECT_NEAR(pool[1]->object().position().x, -0.5f, 1e-4);
}

// Calls ActiveParticle directly, so pos is set by hand. With no free system the call does not use
// up the readiness: CanActive stays true.
TEST_F(Bursts, AllPlayingMeansNothing) {
    make(1);
    ti->pos = {1, 1};
    ti->ActiveParticle();
    EXPECT_EQ(playing(), 1);
    h.seconds(0.5);
    ti->ActiveParticle();  // armed, but the only system still plays
    EXPECT_TRUE(ti->CanActive);
    EXPECT_EQ(playing(), 1);
}

// ---- dragging ----

struct Drag : World {
    DragGameObject* d = nullptr;
    void make(DragGameObject::DragType type, bool body) {
        eng::Object* o = h.engine().create("ball");
        o->setPosition({1, 1, 2});
        o->add<eng::CircleCollider2D>()->setRadius(1);
        // Added before DragGameObject, which takes it as its rigidbody2D. Without gravity, nothing
        // but the drag moves the ball.
        if (body) o->add<eng::Rigidbody2D>()->setGravityScale(0);
        d = o->add<DragGameObject>();
        d->dragType = type;
        h.frames(1);
    }
};

// The grab at (0.5, 0.8) is (0.5, 0.2) short of the centre (1, 1). With the finger at (2, 1.7),
// Delta keeps that offset and gives (2.5, 1.9), while Pivot puts the centre on the finger. z stays
// 2 in both.
TEST_F(Drag, DeltaKeepsTheGrabOffsetPivotSnapsToTheFinger) {
    struct Case {
        DragGameObject::DragType type;
        eng::Vec2 after;
    };
    for (auto c : {Case{DragGameObject::Delta, {2.5f, 1.9f}}, Case{DragGameObject::Pivot, {2, 1.7f}}}) {
        make(c.type, false);
        down(0, {0.5f, 0.8f});
        h.frames(1);
        EXPECT_TRUE(d->isTouch());
        EXPECT_EQ(d->object().position(), (eng::Vec3{1, 1, 2}));  // nothing moves on the grab
        move(0, {2, 1.7f});
        h.frames(1);
        eng::Vec3 p = d->object().position();
        EXPECT_NEAR(p.x, c.after.x, 1e-3);
        EXPECT_NEAR(p.y, c.after.y, 1e-3);
        EXPECT_FLOAT_EQ(p.z, 2);
        up(0, {2, 1.7f});
        h.frames(1);
        EXPECT_FALSE(d->isTouch());
        h.engine().destroy(&d->object());
        h.frames(1);
    }
}

// The speed is the last frame's step over its time: (1, 0.5) / (1/60) = (60, 30). The slower first
// move does not count, and releasing at the same point does not reset it. Rotation is frozen just
// during the drag.
TEST_F(Drag, AThrownBodyGetsTheLastFramesFingerSpeed) {
    make(DragGameObject::Pivot, true);
    std::vector<eng::Vec2> thrown;
    d->setOnEndDragCallback([&](eng::Vec2 v) { thrown.push_back(v); });
    auto* rb = d->rigidbody2D.get();
    ASSERT_NE(rb, nullptr);
    down(0, {1, 1});
    h.frames(1);
    EXPECT_TRUE(rb->freezeRotation());
    move(0, {1.5f, 1});
    h.frames(1);
    move(0, {2.5f, 1.5f});  // one frame of 1/60 s: (1, 0.5) units
    h.frames(1);
    EXPECT_NEAR(d->finalVelocity.x, 60, 0.05);
    EXPECT_NEAR(d->finalVelocity.y, 30, 0.05);
    up(0, {2.5f, 1.5f});
    h.frames(1);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_NEAR(thrown[0].x, 60, 0.05);
    EXPECT_NEAR(thrown[0].y, 30, 0.05);
    EXPECT_EQ(rb->constraints(), uint32_t(eng::FreezeNone));
    // The speed goes to the callback and is not applied to the body: at 60 units per second it
    // would be 2 units further after these frames.
    h.frames(2);
    EXPECT_NEAR(d->object().position().x, 2.5f, 0.05);
}

// Finger 0 begins beside the ball and finger 1 grabs it; moving finger 0 afterwards must leave the
// ball where it is.
TEST_F(Drag, OnlyTheGrabbingFingerDragsAndAGrabBesideDoesNothing) {
    make(DragGameObject::Pivot, false);
    down(0, {4, 4});  // beside
    h.frames(1);
    EXPECT_FALSE(d->isTouch());
    down(1, {1, 1});
    h.frames(1);
    EXPECT_EQ(d->dragFingerId, 1);
    move(0, {-2, -2});
    h.frames(1);
    EXPECT_EQ(d->object().position(), (eng::Vec3{1, 1, 2}));
}

}  // namespace

// ---- scene touch buttons ----

namespace {

// The listeners hold a pointer to this log, so it must outlive the touches sent to the watched
// buttons.
struct EventLog {
    std::vector<std::string> seen;
    void watch(TouchEvent* e, const std::string& who) {
        e->onTouchBegan.add([this, who] { seen.push_back(who + ":began"); });
        e->onTouchPressed.add([this, who] { seen.push_back(who + ":pressed"); });
        e->onTouchEnded.add([this, who] { seen.push_back(who + ":ended"); });
        e->onTouchClick.add([this, who] { seen.push_back(who + ":click"); });
    }
};

// A click follows ended when the finger is lifted on the object. Leaving gives ended at once, and
// the later release adds nothing. The shared TouchHandler exists after one frame although the test
// never calls its Init.
TEST_F(World, TouchEventClickAndSlideOff) {
    auto* e = touchable<TouchEvent>("key", {0, 0});
    EventLog log;
    log.watch(e, "k");
    h.frames(1);
    ASSERT_TRUE(TouchHandler::instance);
    down(0, {0, 0});
    h.frames(1);
    up(0, {0.2f, 0});
    h.frames(1);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"k:began", "k:ended", "k:click"}));
    log.seen.clear();
    // Slide off: began, pressed while on, ended when leaving, no click at the release.
    down(0, {0, 0});
    h.frames(1);
    h.frames(1);
    move(0, {4, 0});
    h.frames(1);
    up(0, {4, 0});
    h.frames(1);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"k:began", "k:pressed", "k:ended"}));
    EXPECT_EQ(e->fingerId, -1);
}

// Only b lies under the finger, yet a reacts through the shared name. began reaches both in turn,
// while at the release each button finishes its ended and click before the next one starts.
TEST_F(World, TouchEventsOfTheSameNameReactTogether) {
    auto* a = touchable<TouchEvent>("twin", {-3, 0});
    auto* b = touchable<TouchEvent>("twin", {3, 0});
    EventLog log;
    log.watch(a, "a");
    log.watch(b, "b");
    h.frames(1);
    down(0, {3, 0});
    h.frames(1);
    up(0, {3, 0});
    h.frames(1);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"a:began", "b:began", "a:ended", "a:click", "b:ended", "b:click"}));
}

// The button has one entry in each of these lists, and destroying it must take them out, since the
// shared dispatcher lives on.
TEST_F(World, DestroyedTouchEventLeavesTheSharedDispatcher) {
    auto* e = touchable<TouchEvent>("key", {0, 0});
    h.frames(1);
    EXPECT_EQ(TouchHandler::instance->touchBegan.size(), 1);
    h.engine().destroy(&e->object());
    h.frames(1);
    EXPECT_EQ(TouchHandler::instance->touchBegan.size(), 0);
    EXPECT_EQ(TouchHandler::instance->touchEnded.size(), 0);
}

}  // namespace
