/*
 * Checks the tween engine by stepping fixed frames and comparing values and callbacks at known
 * times. Single tweens come first, with their eases and loops, then sequences that place tweens
 * and callbacks on one timeline, then killing, completing, pausing and restarting through handles,
 * targets or ids. Frame rates are picked so that the times checked fall on whole frames. Later
 * tests cover what happens when a target is destroyed, a callback throws, or a callback kills or
 * creates tweens.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/tween.h"
#include "support/headless.h"

using namespace eng;

namespace {

struct EaseCase {
    Ease ease;
    float half;  // value at 0.5 (Penner's formulas, worked out by hand)
};

class EaseCases : public ::testing::TestWithParam<EaseCase> {};

// A float that tweens can drive.
struct Box {
    float v = 0;
};

}  // namespace

TEST_P(EaseCases, EndsFixedAndHalfwayValue) {
    const EaseCase& c = GetParam();
    // Both ends are fixed even for curves that overshoot in between; a tween relies on this to
    // land exactly on its target.
    EXPECT_FLOAT_EQ(evaluate(c.ease, 0), 0) << easeName(c.ease);
    EXPECT_FLOAT_EQ(evaluate(c.ease, 1), 1) << easeName(c.ease);
    EXPECT_NEAR(evaluate(c.ease, 0.5f), c.half, 1e-5f) << easeName(c.ease);
}

TEST_P(EaseCases, TweenFollowsTheEase) {
    const EaseCase& c = GetParam();
    testkit::Headless h({.fps = 50});
    Box b;
    bool done = false;
    // The getter gives the start value and the setter receives each new one, so the tween needs no
    // knowledge of Box.
    tween::to<float>(h.engine(), [&] { return b.v; }, [&](float x) { b.v = x; }, 10.0f, 1.0f)
        .setEase(c.ease)
        .onComplete([&] { done = true; });
    EXPECT_EQ(b.v, 0);
    h.seconds(0.5);
    // The eased value is not clamped: OutBack gives 10 * 1.0876975, about 10.88 and past the
    // target, while InBack drops below the start.
    EXPECT_NEAR(b.v, 10 * c.half, 1e-3f) << easeName(c.ease);
    EXPECT_FALSE(done);
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(b.v, 10) << easeName(c.ease);
    EXPECT_TRUE(done);
}

// InQuad at half is 0.5 * 0.5 = 0.25 and OutQuad is 1 - 0.25 = 0.75. The In and Out rows of a
// family add up to 1, and the InOut rows are 0.5 by symmetry, which helps to check a new row. The
// last argument names the tests, so easeName has to give distinct names made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tween, EaseCases,
    ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InSine, 0.2928932f}, EaseCase{Ease::OutSine, 0.7071068f},
                      EaseCase{Ease::InOutSine, 0.5f}, EaseCase{Ease::InQuad, 0.25f}, EaseCase{Ease::OutQuad, 0.75f},
                      EaseCase{Ease::InOutQuad, 0.5f}, EaseCase{Ease::InCubic, 0.125f}, EaseCase{Ease::OutCubic, 0.875f},
                      EaseCase{Ease::InOutCubic, 0.5f}, EaseCase{Ease::InQuart, 0.0625f}, EaseCase{Ease::OutQuart, 0.9375f},
                      EaseCase{Ease::InOutQuart, 0.5f}, EaseCase{Ease::InQuint, 0.03125f},
                      EaseCase{Ease::OutQuint, 0.96875f}, EaseCase{Ease::InOutQuint, 0.5f},
                      EaseCase{Ease::InExpo, 0.03125f}, EaseCase{Ease::OutExpo, 0.96875f}, EaseCase{Ease::InOutExpo, 0.5f},
                      EaseCase{Ease::InCirc, 0.1339746f}, EaseCase{Ease::OutCirc, 0.8660254f},
                      EaseCase{Ease::InOutCirc, 0.5f}, EaseCase{Ease::InBack, -0.0876975f},
                      EaseCase{Ease::OutBack, 1.0876975f}, EaseCase{Ease::InOutBack, 0.5f},
                      EaseCase{Ease::InElastic, -0.015625f}, EaseCase{Ease::OutElastic, 1.015625f},
                      EaseCase{Ease::InOutElastic, 0.5f}, EaseCase{Ease::InBounce, 0.234375f},
                      EaseCase{Ease::OutBounce, 0.765625f}, EaseCase{Ease::InOutBounce, 0.5f}),
    [](const auto& info) { return std::string(easeName(info.param.ease)); });

// This compares a constant and does not count the rows, so a new ease needs both a row above and a
// new number here.
TEST(Tween, EveryEaseIsInTheTable) {
    // The table above lists each ease once.
    EXPECT_EQ(kEaseCount, 31);
}

struct LoopCase {
    LoopType type;
    // x at 0.5, 1.5, 2.5 s and at the end (3 loops of 1 s from 0 to 1, linear).
    float at05, at15, at25, end;
};

class LoopCases : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopCases, ThreeLoops) {
    const LoopCase& c = GetParam();
    testkit::Headless h({.fps = 50});
    Object* o = h.engine().create("o");
    int steps = 0, completes = 0;
    // The step callback fires at the end of each loop, the last one included, so three loops give
    // three steps but one completion.
    Tween t = tween::moveX(o, 1, 1).setEase(Ease::Linear).setLoops(3, c.type).onStepComplete([&] { ++steps; }).onComplete([&] {
        ++completes;
    });
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, c.at05, 1e-4f);
    h.seconds(1);
    EXPECT_NEAR(o->position().x, c.at15, 1e-4f);
    EXPECT_EQ(steps, 1);
    h.seconds(1);
    EXPECT_NEAR(o->position().x, c.at25, 1e-4f);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(t.isActive());
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, c.end, 1e-5f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.isActive());  // finished and discarded
    // A further second shows that a finished tween neither writes its value nor calls back again.
    h.seconds(1);
    EXPECT_NEAR(o->position().x, c.end, 1e-5f);
    EXPECT_EQ(completes, 1);
}

// At 1.5 s Yoyo is halfway back, which reads 0.5 just as Restart does, and its third loop runs
// forward to end at 1. Incremental starts each loop where the last one ended, giving 1.5, 2.5 and
// finally 3.
INSTANTIATE_TEST_SUITE_P(Tween, LoopCases,
                         ::testing::Values(LoopCase{LoopType::Restart, 0.5f, 0.5f, 0.5f, 1},
                                           LoopCase{LoopType::Yoyo, 0.5f, 0.5f, 0.5f, 1},
                                           LoopCase{LoopType::Incremental, 0.5f, 1.5f, 2.5f, 3}));

TEST(Tween, YoyoGoesThereAndBack) {
    testkit::Headless h({.fps = 50});
    Object* o = h.engine().create("o");
    // InQuad is lopsided, which tells a mirrored return from a newly eased one: the latter would
    // read 2 - 2 * 0.25 = 1.5 in the middle of the way back.
    tween::moveX(o, 2, 1).setEase(Ease::InQuad).setLoops(2, LoopType::Yoyo);
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);  // 2 * 0.25 on the way out
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 2, 1e-4f);
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);  // mirrored in time on the way back
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 0, 1e-5f);
}

TEST(Tween, LoopsForEverUntilKilled) {
    testkit::Headless h({.fps = 50});
    Object* o = h.engine().create("o");
    int steps = 0;
    Tween t = tween::scaleTo(o, 2, 0.5f).setLoops(-1, LoopType::Yoyo).onStepComplete([&] { ++steps; });
    h.seconds(10);
    // Each half-second leg counts as a step, whether it goes out or back: 10 / 0.5 = 20.
    EXPECT_EQ(steps, 20);
    EXPECT_TRUE(t.isPlaying());
    t.complete();  // ignored for endless tweens
    EXPECT_TRUE(t.isActive());
    t.kill();
    EXPECT_FALSE(t.isActive());
    // Killing leaves the scale wherever it was, so the value is taken now and compared exactly
    // later.
    float s = o->localScale().x;
    h.seconds(0.3);
    EXPECT_EQ(o->localScale().x, s);
}

TEST(Tween, SequencePlaysInOrder) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* o = e.create("o");
    std::vector<std::string> order;
    // Makes a callback that owns its label by copy and refers to order, which therefore has to
    // outlive the sequence.
    auto note = [&](std::string s) { return [&order, s] { order.push_back(s); }; };
    Sequence seq = tween::sequence(e);
    // On the timeline x runs from 0 to 1 s and y from 1 to 2 s. The joined scale starts together
    // with y and ends at 1.5 s. The inserted callback sits at 0.5 s without moving anything else,
    // and the interval stretches the end to 2.5 s, where the last callback is.
    seq.append(tween::moveX(o, 1, 1).setEase(Ease::Linear).onStart(note("x start")).onComplete(note("x done")))
        .append(tween::moveY(o, 1, 1).setEase(Ease::Linear).onStart(note("y start")).onComplete(note("y done")))
        .join(tween::scaleTo(o, 3, 0.5f).setEase(Ease::Linear).onComplete(note("scale done")))
        .insertCallback(0.5f, note("at 0.5"))
        .appendInterval(0.5f)
        .appendCallback(note("end"))
        .onComplete(note("sequence done"));
    EXPECT_FLOAT_EQ(seq.duration(), 2.5f);
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);
    // A tween further down the timeline does not touch its property before its turn.
    EXPECT_EQ(o->position().y, 0);
    h.seconds(1);
    EXPECT_NEAR(o->position().x, 1, 1e-5f);
    EXPECT_NEAR(o->position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(o->localScale().x, 3, 1e-5f);
    // This brings the total to 2.7 s, past the end at 2.5 s.
    h.seconds(1.2);
    // The scale finishes before y because it is shorter, and a callback at the very end still
    // comes before the sequence's own completion.
    EXPECT_EQ(order, (std::vector<std::string>{"x start", "at 0.5", "x done", "y start", "scale done", "y done", "end",
                                               "sequence done"}));
    EXPECT_FALSE(seq.isActive());
}

TEST(Tween, SequenceWithOneEaseAndYoyo) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* o = e.create("o");
    Sequence seq = tween::sequence(e);
    // The second move starts from 1, where the first one ends. With both linear, x equals the
    // seconds passed on the timeline, so the checks can read timeline time from it.
    seq.append(tween::moveX(o, 1, 1).setEase(Ease::Linear)).append(tween::moveX(o, 2, 1).setEase(Ease::Linear));
    // The sequence's ease bends the whole timeline and not each child: after 1 of 2 s it gives 0.5
    // * 0.5 = 0.25, which is 0.5 s along.
    seq.setEase(Ease::InQuad).setLoops(2, LoopType::Yoyo);
    h.seconds(1);  // eased: a quarter of the 2 s timeline
    EXPECT_NEAR(o->position().x, 0.5f, 1e-3f);
    h.seconds(1);
    EXPECT_NEAR(o->position().x, 2, 1e-4f);
    h.seconds(1);  // on the way back, mirrored
    EXPECT_NEAR(o->position().x, 0.5f, 1e-3f);
    h.seconds(1);
    // The way back runs through both children in reverse, down to the start of the first.
    EXPECT_NEAR(o->position().x, 0, 1e-4f);
    EXPECT_FALSE(seq.isActive());
}

TEST(Tween, SequenceRestartLoopsPlayEveryPassFromTheStart) {
    testkit::Headless h({.fps = 60});  // quarter seconds are whole frames
    Engine& e = h.engine();
    Object* o = e.create("o");
    int calls = 0, moveDone = 0;
    Sequence seq = tween::sequence(e);
    seq.append(tween::moveX(o, 1, 0.5f).setEase(Ease::Linear).onComplete([&] { ++moveDone; }))
        .appendCallback([&] { ++calls; })
        .setLoops(3);
    h.seconds(0.75);
    // This is 0.25 s into the second pass. Reading 0.5 shows that the move began again from 0, not
    // from the 1 it had reached.
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);
    EXPECT_EQ(calls, 1);
    h.seconds(1);
    // Three passes of 0.5 s end at 1.5 s and 1.75 s have gone by, so the callback at the end of
    // each pass has run three times.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(moveDone, 3);
    EXPECT_NEAR(o->position().x, 1, 1e-5f);
}

TEST(Tween, PauseAndResumeASequence) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* o = e.create("o");
    Sequence seq = tween::sequence(e);
    seq.append(tween::moveX(o, 1, 1).setEase(Ease::Linear));
    h.seconds(0.5);
    seq.pause();
    h.seconds(1);
    // The paused second does not count, so the move still has its second half to run after play().
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);
    seq.play();
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 1, 1e-5f);
}

TEST(Tween, KillByTarget) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    bool aDone = false, killedCalled = false;
    tween::moveX(a, 1, 1).setEase(Ease::Linear).onComplete([&] { aDone = true; }).onKill([&] { killedCalled = true; });
    tween::scaleTo(a, 2, 1);
    tween::moveX(b, 1, 1).setEase(Ease::Linear);
    h.seconds(0.5);
    EXPECT_TRUE(tween::isTweening(a));
    // Counts the move and the scale of a, and leaves the tween of b alone. A plain kill fires
    // onKill but not onComplete.
    EXPECT_EQ(tween::kill(a), 2);
    EXPECT_FALSE(tween::isTweening(a));
    EXPECT_TRUE(killedCalled);
    // The total is now 1.1 s, so b has finished and a would have too had it not been killed.
    h.seconds(0.6);
    EXPECT_NEAR(a->position().x, 0.5f, 1e-4f);  // stays where it was
    EXPECT_FALSE(aDone);
    EXPECT_NEAR(b->position().x, 1, 1e-5f);

    // Killing with completion jumps to the end and fires it.
    tween::moveX(a, 5, 1).onComplete([&] { aDone = true; });
    h.frames(1);
    EXPECT_EQ(tween::kill(a, true), 1);
    EXPECT_TRUE(aDone);
    EXPECT_FLOAT_EQ(a->position().x, 5);
}

TEST(Tween, KillAndCompleteReachIntoSequences) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    bool wiggleDone = false, wiggleKilled = false;
    // A sequence of a's tweens only belongs to a.
    Sequence wiggle = tween::sequence(e);
    wiggle.append(tween::rotateTo(a, {0, 0, 20}, 0.3f)).append(tween::rotateTo(a, {0, 0, -20}, 0.3f))
        .onComplete([&] { wiggleDone = true; })
        .onKill([&] { wiggleKilled = true; });
    // A mixed one plays on for b.
    Sequence mixed = tween::sequence(e);
    mixed.append(tween::moveX(a, 1, 1)).join(tween::moveX(b, 1, 1).setEase(Ease::Linear));
    h.seconds(0.2);
    EXPECT_EQ(tween::kill(a), 2);  // the wiggle (once, with its children) and a's move in the mixed one
    EXPECT_TRUE(wiggleKilled);
    EXPECT_FALSE(wiggle.isActive());
    EXPECT_TRUE(mixed.isActive());
    // Taken after the kill, to show that the rest of the mixed sequence no longer moves a.
    float ax = a->position().x;
    h.seconds(1);
    EXPECT_EQ(a->position().x, ax);
    EXPECT_NEAR(b->position().x, 1, 1e-5f);
    EXPECT_FALSE(wiggleDone);

    Sequence again = tween::sequence(e);
    again.append(tween::rotateTo(a, {0, 0, 20}, 0.3f)).append(tween::moveX(a, 4, 0.3f)).onComplete([&] { wiggleDone = true; });
    h.frames(1);
    // The sequence counts as one. Its second child would not start until 0.3 s, yet completing
    // carries it to its end value as well.
    EXPECT_EQ(tween::complete(a), 1);
    EXPECT_TRUE(wiggleDone);
    EXPECT_FLOAT_EQ(a->position().x, 4);
}

TEST(Tween, CompleteEveryTweenOfATargetNow) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    int done = 0;
    tween::moveTo(a, {3, 4, 0}, 2).onComplete([&] { ++done; });
    // Only two frames pass before the completion, so this tween is still waiting out its delay;
    // completing it skips the wait.
    tween::scaleTo(a, 2, 2).setDelay(1).onComplete([&] { ++done; });
    tween::rotateTo(a, {0, 0, 90}, 2).setLoops(-1);  // endless: left alone
    h.frames(2);
    EXPECT_EQ(tween::complete(a), 2);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(a->position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(a->localScale(), (Vec3{2, 2, 2}));
    EXPECT_TRUE(tween::isTweening(a));
    // Another frame shows that completed tweens do not call back a second time.
    h.frames(1);
    EXPECT_EQ(done, 2);
}

TEST(Tween, DiesWithItsTarget) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    bool done = false;
    Tween t = tween::moveX(a, 1, 1).onComplete([&] { done = true; });
    Sequence seq = tween::sequence(e);
    // Here a is also a child of a sequence, so its end has to stop that child without stopping the
    // one that moves b.
    seq.append(tween::moveX(a, 1, 1)).join(tween::moveX(b, 1, 1).setEase(Ease::Linear));
    h.seconds(0.5);
    e.destroy(a);
    h.seconds(1);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(done);
    EXPECT_NEAR(b->position().x, 1, 1e-5f);  // the sequence played on for the living
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
    // Destroyed at once, even between frames.
    Object* c = e.create("c");
    Tween tc = tween::moveX(c, 1, 1);
    h.frames(1);
    e.destroyImmediate(c);
    // The tween has to notice that its target is gone before it writes again, or these frames
    // would log an error.
    h.frames(2);
    EXPECT_FALSE(tc.isActive());
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
}

TEST(Tween, TimeScaleZeroFreezesScaledTweensOnly) {
    testkit::Headless h({.fps = 60});  // quarter seconds are whole frames
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    tween::moveX(a, 1, 1).setEase(Ease::Linear);
    tween::moveX(b, 1, 1).setEase(Ease::Linear).setUnscaled();
    h.seconds(0.25);
    e.time().timeScale = 0;
    h.seconds(0.5);
    // The half second at scale 0 adds nothing to a, which stays at 0.25, while b has run for 0.75
    // s of real time.
    EXPECT_NEAR(a->position().x, 0.25f, 1e-4f);
    EXPECT_NEAR(b->position().x, 0.75f, 1e-4f);
    e.time().timeScale = 2;
    h.seconds(0.25);
    // A quarter second at scale 2 counts as half a second: 0.25 + 0.5 = 0.75.
    EXPECT_NEAR(a->position().x, 0.75f, 1e-4f);
}

TEST(Tween, DelayStartAndCapturedStartValue) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    bool started = false;
    tween::moveX(a, 10, 1).setEase(Ease::Linear).setDelay(0.5f).onStart([&] { started = true; });
    h.seconds(0.3);
    EXPECT_FALSE(started);
    a->setPosition({5, 0, 0});  // moved during the delay: the tween starts from here
    h.seconds(0.2);
    EXPECT_TRUE(started);
    h.seconds(0.5);
    // Halfway from 5 to 10 is 7.5. Had the start been read when the tween was created, x would be
    // 5 here.
    EXPECT_NEAR(a->position().x, 7.5f, 1e-3f);
}

TEST(Tween, PausedRestartableTween) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    Tween t = tween::moveX(a, 1, 1).setEase(Ease::Linear).setPaused().setDelay(0.2f);
    h.seconds(1);
    EXPECT_EQ(a->position().x, 0);
    // Without this the tween would be discarded when it finishes, and the second restart below
    // would have nothing to play.
    t.setAutoKill(false);
    t.restart();
    // A plain restart waits out the delay again: 0.7 - 0.2 leaves half of the move.
    h.seconds(0.7);
    EXPECT_NEAR(a->position().x, 0.5f, 1e-4f);
    h.seconds(1);
    EXPECT_TRUE(t.isComplete());
    EXPECT_TRUE(t.isActive());  // kept for another restart
    // Passing false skips the delay, so a single frame already moves x by 1/50 = 0.02.
    t.restart(false);
    h.frames(1);
    EXPECT_NEAR(a->position().x, 0.02f, 1e-4f);
    // Rewinding writes the start value at once, without waiting for a frame, and leaves the tween
    // paused.
    t.rewind();
    EXPECT_EQ(a->position().x, 0);
    EXPECT_TRUE(t.isPaused());
}

TEST(Tween, FromAndRelative) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    a->setPosition({1, 0, 0});
    // Turns the tween round: it runs from the given 5 to the 1 where the object stood.
    tween::moveX(a, 5, 1).from();
    EXPECT_FLOAT_EQ(a->position().x, 5);  // shows its start at once
    h.seconds(1);
    EXPECT_FLOAT_EQ(a->position().x, 1);
    // The 2 is added to the position at the start, so the move ends at 1 + 2 = 3.
    tween::moveX(a, 2, 1).setRelative();
    h.seconds(1);
    EXPECT_FLOAT_EQ(a->position().x, 3);
}

TEST(Tween, RotateShortestOrFull) {
    testkit::Headless h({.fps = 60});  // quarter seconds are whole frames
    Engine& e = h.engine();
    Object* a = e.create("a");
    Object* b = e.create("b");
    a->setEuler({0, 0, -20});
    // The default mode takes the short way of 40 degrees through 0. A quarter of that leads from
    // -20 to -10, which euler() reports as 350.
    tween::rotateTo(a, {0, 0, 20}, 1).setEase(Ease::Linear);
    tween::rotateTo(b, {0, 0, 720}, 1, RotateMode::FastBeyond360).setEase(Ease::Linear);
    h.seconds(0.25);
    EXPECT_NEAR(a->euler().z, 350, 1e-2f);  // -10: straight through 0
    EXPECT_NEAR(b->euler().z, 180, 1e-2f);  // a quarter of two full turns
    h.seconds(0.25);
    // Folds the angle into -180 to 180, so that a reading just below 360 counts as near 0: 359.99
    // becomes -0.01.
    EXPECT_NEAR(std::fmod(a->euler().z + 180, 360) - 180, 0, 1e-2f);
    h.seconds(0.5);
    EXPECT_NEAR(a->euler().z, 20, 1e-2f);
    EXPECT_NEAR(std::fmod(b->euler().z + 180, 360) - 180, 0, 1e-2f);
}

TEST(Tween, JumpArcsAndLands) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    tween::jumpTo(a, {4, 0, 5}, 2, 1, 1).setEase(Ease::Linear);
    h.seconds(0.5);
    // Halfway, x is half of 4 and y is at the jump height of 2; y then falls back to the target's
    // 0.
    EXPECT_NEAR(a->position().x, 2, 1e-3f);
    EXPECT_NEAR(a->position().y, 2, 1e-3f);  // top of the arc
    h.seconds(0.5);
    EXPECT_EQ(a->position(), (Vec3{4, 0, 5}));
}

TEST(Tween, ShakeMovesAndReturns) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    a->setPosition({1, 1, 0});
    Object* r = e.create("r");
    tween::shakePosition(a, 1, 0.5f);
    tween::shakeRotation(r, 1, 30);
    float maxOff = 0, maxTurn = 0;
    // Fifty frames at 50 fps cover the whole second, and the limits are checked on each frame, not
    // just at the end.
    for (int i = 0; i < 50; ++i) {
        h.frames(1);
        maxOff = std::max(maxOff, Vec2::distance(a->position().xy(), {1, 1}));
        maxTurn = std::max(maxTurn, std::fabs(std::fmod(r->euler().z + 180.0f, 360.0f) - 180.0f));
        ASSERT_LE(Vec2::distance(a->position().xy(), {1, 1}), 0.5f + 1e-4f);
        ASSERT_LE(std::fabs(std::fmod(r->euler().z + 180, 360) - 180), 30 + 1e-3f);
    }
    // The limits inside the loop would also hold for objects that never moved, so these two checks
    // prove that the shakes did something.
    EXPECT_GT(maxOff, 0.2f);
    EXPECT_GT(maxTurn, 10);
    // The shake leaves no drift behind: the position is compared exactly.
    EXPECT_EQ(a->position(), (Vec3{1, 1, 0}));
    EXPECT_NEAR(r->euler().z, 0, 1e-3f);
}

TEST(Tween, LookAtTurnsTheForwardAxisToThePoint) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    tween::lookAt(a, {5, 0, 0}, 0.5f);
    h.seconds(0.5);
    // Turns the forward axis +Z by the object's rotation. The point lies along +X, so the result
    // should be (1, 0, 0).
    Vec3 f = a->rotation().rotate({0, 0, 1});
    EXPECT_NEAR(f.x, 1, 1e-4f);
    EXPECT_NEAR(f.z, 0, 1e-4f);
}

TEST(Tween, CallbacksThatThrowKillOnlyWhatThrew) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    // Left empty on purpose: using it makes the callbacks below throw.
    Ref<Object> none;
    tween::moveX(a, 1, 0.1f).onComplete([&] { none->name = "x"; });
    // The getter throws, so this tween cannot find a start value and is killed, whereas the move
    // above has already reached its end when its callback throws.
    Tween bad = tween::to<float>(e, [&] { return none->position().x; }, [](float) {}, 1.0f, 1);
    h.seconds(0.2);
    EXPECT_FLOAT_EQ(a->position().x, 1);
    EXPECT_FALSE(bad.isActive());
    // One error for each throw. A tween left alive would log its failure again on every one of the
    // ten frames.
    EXPECT_EQ(h.log().count(LogLevel::Error), 2);
}

TEST(Tween, KilledInItsOwnUpdateAndChainedFromCompletion) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    Object* a = e.create("a");
    // Declared before the tween is made, so the update callback can refer to the handle that is
    // assigned afterwards.
    Tween t;
    int updates = 0;
    t = tween::moveX(a, 1, 1).onUpdate([&] {
        if (++updates == 3) t.kill();
    });
    h.seconds(0.5);
    // The kill from inside the third update takes effect at once, and no fourth update follows.
    EXPECT_EQ(updates, 3);
    // Each completion starts the next move; the chain ends where it was told.
    int legs = 0;
    // The function refers to itself through a named variable captured by reference, so it has to
    // outlive the tweens that call it.
    std::function<void()> next = [&] {
        if (++legs < 4) tween::moveY(a, float(legs), 0.1f).onComplete(next);
    };
    // This leg goes from 0 to 0 and changes nothing, yet it has to complete to start the chain.
    // The next three go to 1, 2 and 3, and the fourth completion starts no more.
    tween::moveY(a, 0, 0.1f).onComplete(next);
    h.seconds(1);
    EXPECT_EQ(legs, 4);
    EXPECT_FLOAT_EQ(a->position().y, 3);
}

TEST(Tween, IdsAndDelayedCalls) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& tw = e.system<Tweens>();
    Object* a = e.create("a");
    tween::moveX(a, 1, 1).setId("general_a");
    int calls = 0;
    tween::delayedCall(e, 0.5f, [&] { ++calls; });
    h.seconds(0.4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tw.pauseById("general_a"), 1);
    float x = a->position().x;
    // Now 0.6 s have passed. The delayed call has fired, so pausing by id held back just the tween
    // with that id.
    h.seconds(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->position().x, x);
    EXPECT_EQ(tw.killById("general_a"), 1);
    // An id that no longer matches anything gives a count of 0.
    EXPECT_EQ(tw.killById("general_a"), 0);
    float v = 0;
    tween::valueTo(e, 0, 100, 1, [&](float f) { v = f; }).setEase(Ease::Linear);
    h.seconds(0.5);
    EXPECT_NEAR(v, 50, 1e-2f);
    // Tied to an owner, a value tween and a delayed call end with it.
    Object* owner = e.create("owner");
    float w = 0;
    tween::valueTo(e, 0, 1, 1, [&](float f) { w = f; }).setTarget(owner);
    tween::delayedCall(e, 0.5f, [&] { ++calls; }).setTarget(owner);
    // Lets the value tween make some progress first, so that the check for a value above 0 means
    // something.
    h.frames(5);
    e.destroy(owner);  // at the end of this frame
    h.frames(1);
    float stopped = w;
    EXPECT_GT(stopped, 0);
    h.seconds(1);
    EXPECT_EQ(w, stopped);
    // Still 1 from the first delayed call: the second was due at 0.5 s, but its owner went after
    // about six frames, or 0.12 s.
    EXPECT_EQ(calls, 1);
}
