/*
 * Checks what a touchable object does in answer to a touch: scaling, moving, wiggling, vibrating,
 * sounds, particles and an animator trigger, and also the button that fires while held. Touches go
 * in as world points through the World fixture, and after some simulated time the object's state
 * is compared with the expected one. Times matter throughout, since the effects are animations at
 * 60 frames per second.
 */
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/services/device.h"
#include "engine/tween/tween.h"
#include "input/touch_feedback.h"
#include "input/touch_world.h"

namespace {

struct Feedback : World {
    TouchGameObject* tgo = nullptr;
    Helpers::TGOInteractuable* fx = nullptr;
    eng::BoxCollider2D* box = nullptr;
    // Not part of SetUp, because some tests need the object inside a build block or use another
    // one. Every effect is switched on by the test that wants it.
    void make() {
        tgo = touchable<TouchGameObject>("prop", {0, 0});
        box = tgo->object().get<eng::BoxCollider2D>();
        fx = tgo->object().add<Helpers::TGOInteractuable>();
        fx->time = 0.4f;
        fx->scale = 2;
    }
    void tap(eng::Vec2 at = {0, 0}) {
        down(0, at);
        h.frames(1);
        up(0, at);
        h.frames(1);
    }
    int vibrations() { return h.engine().system<eng::Device>().vibrations(); }
};

// Vibrations count the plays. The second touch plays at 0.3 s though fx->time is 0.4, so the limit
// is a separate one, between 0.1 and 0.3 s. The second of waiting keeps one case from blocking the
// next.
TEST_F(Feedback, TwoTouchesCloserThanTimeTouchPlayOnce) {
    make();
    fx->canVibrate = true;
    h.seconds(1);  // well past the start
    struct Case {
        int framesBetween;
        int plays;
    };
    // 60 fps: a tap takes 2 frames, so the second begins 6 (0.1 s) or 18 (0.3 s) frames later.
    for (auto c : {Case{4, 1}, Case{16, 2}}) {
        int before = vibrations();
        tap();
        h.frames(c.framesBetween);
        tap();
        EXPECT_EQ(vibrations() - before, c.plays) << c.framesBetween;
        h.seconds(1);
    }
}

// The way back starts by itself after 0.2 s and takes another 0.2 s. The collider shrinks as the
// object grows, so size times scale stays 2.
TEST_F(Feedback, OneShotScaleGoesThereAndBackKeepingTheTouchArea) {
    make();
    fx->canScale = true;
    h.seconds(1);
    down(0, {0, 0});
    h.frames(1);
    h.seconds(0.2);  // the end of the way out (time x 0.5)
    EXPECT_NEAR(tgo->object().localScale().x, 2, 0.05);
    EXPECT_NEAR(box->size().x, 1, 1e-4);  // 2 / scale: the same area in the world
    up(0, {0, 0});
    h.seconds(0.3);
    EXPECT_NEAR(tgo->object().localScale().x, 1, 1e-4);
    EXPECT_NEAR(box->size().x, 2, 1e-4);
}

// With AnimOnTouchEnd the object stays at the far end until release. The collider has its full
// size again one frame after release, ahead of the 0.3 s allowed for the way back.
TEST_F(Feedback, HeldEffectReversesOnRelease) {
    make();
    fx->AnimOnTouchEnd = true;
    fx->canScale = true;
    fx->canMove = true;
    fx->move = {0, 1, 0};
    h.seconds(1);
    down(0, {0, 0});
    h.frames(1);
    h.seconds(1);  // held long after the way out
    EXPECT_NEAR(tgo->object().localScale().x, 2, 1e-4);
    EXPECT_NEAR(tgo->object().position().y, 1, 1e-4);
    up(0, {0, 0});
    h.frames(1);
    EXPECT_NEAR(box->size().x, 2, 1e-4);
    h.seconds(0.3);
    EXPECT_NEAR(tgo->object().localScale().x, 1, 1e-4);
    EXPECT_NEAR(tgo->object().position().y, 0, 1e-4);
}

// deltaAngle gives the signed shortest difference, so an angle just below 360 counts as a small
// negative one and either side of the wiggle passes.
TEST_F(Feedback, WiggleEndsAtTheStartingAngle) {
    make();
    fx->canRotate = true;
    fx->angleRot = 15;
    tgo->object().setEuler({0, 0, 0});
    h.seconds(1);
    tap();
    h.seconds(0.12);
    float mid = eng::deltaAngle(0, tgo->object().euler().z);
    EXPECT_GT(std::fabs(mid), 1.0f);
    h.seconds(0.5);
    EXPECT_NEAR(eng::deltaAngle(0, tgo->object().euler().z), 0, 1e-3);
}

// An effect with its own source plays that with its own pitch. One with just a tagAudio plays the
// clip of that name through the source beside the AudioManager.
TEST_F(Feedback, SoundsFromItsOwnSourceOrTheSceneTable) {
    make();
    auto* own = tgo->object().add<eng::AudioSource>();
    own->playOnAwake = false;
    own->clip = eng::AudioClip::tone("boing", 300, 1);
    fx->audioSource = own;
    fx->pitch = 1.5f;
    h.seconds(1);
    tap();
    EXPECT_TRUE(own->isPlaying());
    EXPECT_FLOAT_EQ(own->pitch, 1.5f);

    // The scene's sound table, with the default pitch of 0 playing at normal speed.
    eng::Object* mo = h.engine().create("sounds");
    auto* main = mo->add<eng::AudioSource>();
    main->playOnAwake = false;
    auto* manager = mo->add<Helpers::AudioManager>();
    manager->audios.push_back({"pop", eng::AudioClip::tone("pop", 600, 1)});
    auto* other = touchable<TouchGameObject>("other", {5, 0});
    auto* fx2 = other->object().add<Helpers::TGOInteractuable>();
    fx2->tagAudio = "pop";
    h.frames(1);
    tap({5, 0});
    EXPECT_TRUE(main->isPlaying());
    EXPECT_FLOAT_EQ(main->pitch, 1);
}

TEST_F(Feedback, ParticlesMoveToTheObjectAndAnimatorGetsEnter) {
    h.engine().beginBuild();
    make();
    auto* ps = h.engine().create("sparks")->add<eng::ParticleSystem>();
    ps->main.playOnAwake = false;
    fx->particle = ps;
    fx->particlePos = true;
    auto* an = tgo->object().add<eng::Animator>();
    fx->hasAnimator = true;
    h.engine().endBuild();
    // Moved after the build, so the particles can only be at (1, 1, 0) if they are placed at the
    // touch and not at the start.
    tgo->object().setPosition({1, 1, 0});
    h.seconds(1);
    tap({1, 1});
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->object().position(), (eng::Vec3{1, 1, 0}));
    EXPECT_TRUE(an->isTriggerSet("Enter"));
}

TEST_F(Feedback, WithoutATouchGameObjectIsASceneError) {
    h.engine().create("lonely")->add<Helpers::TGOInteractuable>();
    h.engine().create("lonely2")->add<TGOScaleAnimation>();
    h.frames(1);
    EXPECT_EQ(h.log().count(eng::LogLevel::Error), 2);
    // The two errors are expected; left in the log they would fail the fixture's TearDown, which
    // wants none.
    h.log().clear();
}

TEST_F(Feedback, ScaleAnimationBumpsAndReturns) {
    auto* t = touchable<TouchGameObject>("prop", {0, 0});
    auto* s = t->object().add<TGOScaleAnimation>();
    s->scale = 1.5f;
    h.frames(1);
    tap();
    h.seconds(0.23);
    EXPECT_NEAR(t->object().localScale().x, 1.5f, 0.02);
    h.seconds(0.3);
    EXPECT_NEAR(t->object().localScale().x, 1, 1e-4);
    // Touched again mid-way: restarts from the kept scale.
    tap();
    h.seconds(0.1);
    tap();
    h.seconds(0.6);
    EXPECT_NEAR(t->object().localScale().x, 1, 1e-4);
}

// The pointer and the collider hold independently: 3 frames with one give 3, then 2 frames with
// both add 4, making 7. Leaving ends the pointer's hold, so the later pointer up gives no second
// end.
TEST_F(Feedback, HoldButtonFiresEveryFrameWhileHeld) {
    eng::Object* o = h.engine().create("hold");
    auto* b = o->add<TouchButtonExtend>();
    int began = 0, held = 0, ended = 0;
    b->onPressBegan.add([&] { ++began; });
    b->onPressed.add([&] { ++held; });
    b->onPressEnded.add([&] { ++ended; });
    h.frames(1);
    b->onPointerDown({});
    h.frames(3);
    EXPECT_EQ(held, 3);
    b->onColliderPress();
    h.frames(2);
    EXPECT_EQ(held, 7);  // once for each way of holding
    b->onPointerExit({});
    b->onPointerUp({});  // already released by leaving
    b->onColliderRelease();
    h.frames(2);
    EXPECT_EQ(held, 7);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ended, 2);
}

}  // namespace

namespace {

// Here the press comes from a real finger on the collider. Unlike the pointer's exit, sliding off
// does not end it; the finger's release does.
TEST_F(Feedback, HoldButtonThroughItsColliderAndTheInterface) {
    auto* b = touchable<TouchButtonExtend>("gas-pedal", {0, 0});
    int began = 0, held = 0, ended = 0;
    b->onPressBegan.add([&] { ++began; });
    b->onPressed.add([&] { ++held; });
    b->onPressEnded.add([&] { ++ended; });
    h.frames(1);
    down(0, {0.3f, 0.3f});
    h.frames(4);
    EXPECT_TRUE(b->istouching);
    EXPECT_EQ(began, 1);
    EXPECT_GE(held, 3);
    move(0, {4, 4});  // the collider's release comes with the finger's, wherever it is
    h.frames(2);
    EXPECT_TRUE(b->istouching);
    up(0, {4, 4});
    h.frames(1);
    EXPECT_FALSE(b->istouching);
    EXPECT_EQ(ended, 1);
    int afterRelease = held;
    h.frames(3);
    EXPECT_EQ(held, afterRelease);
}

}  // namespace

namespace {

// Destroys the component alone, not its object: the tap no longer vibrates, and the touchable ends
// it released as usual.
TEST_F(Feedback, FeedbackRemovedAloneLeavesTheTouchableWorking) {
    make();
    fx->canVibrate = true;
    h.seconds(1);
    h.engine().destroy(fx);
    h.frames(1);
    tap();
    EXPECT_EQ(vibrations(), 0);
    EXPECT_TRUE(tgo->isOutGameObject);
}

}  // namespace
