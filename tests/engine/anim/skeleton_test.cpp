// Skeleton data, poses and the animation state, without an engine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/core/log.h"

using namespace eng;

namespace {

// Bones: root > body > arm. "wave" turns the arm 0 -> 90 linearly over 1 s; "hop" moves the body
// up in a step at 0.5 s; "blink" swaps the eye picture; "fade" keys the eye's colour.
const char* kFigure = R"({
  "name": "figure",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 1},
    {"name": "arm", "parent": "body", "x": 1, "rotation": 0}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "torso"},
    {"name": "eye", "bone": "body", "attachment": "eye", "color": "#ffffff"}
  ],
  "skins": {
    "default": {
      "body": {"torso": {"image": "Pics/torso", "width": 2, "height": 3}},
      "eye": {"eye": {"image": "Pics/eye"}, "eye-shut": {"image": "Pics/eye-shut"}}
    },
    "gold": {
      "body": {"torso": {"image": "Pics/torso-gold", "width": 2, "height": 3}}
    }
  },
  "events": {"step": {"int": 3, "string": "left"}},
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "hop": {"bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"},
                                             {"time": 0.5, "x": 0, "y": 2}, {"time": 1, "x": 0, "y": 2}]}}},
    "blink": {"slots": {"eye": {"attachment": [{"time": 0, "name": "eye"}, {"time": 0.25, "name": "eye-shut"},
                                               {"time": 0.5, "name": null}]}},
              "duration": 1},
    "fade": {"slots": {"eye": {"color": [{"time": 0, "color": "#ffffffff"}, {"time": 1, "color": "#ffffff00"}]}}},
    "walk": {"duration": 1,
             "events": [{"time": 0, "name": "step"}, {"time": 0.5, "name": "step", "int": 4, "string": "right"}]},
    "grow": {"bones": {"body": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 2}]}}}
  }
})";

// One frame at 60 per second. The tests count in frames, so 30 of them are 0.5 s and 60 are one
// full "wave".
constexpr float kDt = 1.0f / 60.0f;

// Skeleton and state share one data object, as the state's timelines refer to bones and slots of
// that data. The log is declared first, so it outlives the state that was given a pointer to it.
struct Figure {
    Log log;
    std::shared_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> sk;
    std::unique_ptr<AnimationState> state;
    Figure() {
        log.setEcho(false);
        data = SkeletonData::fromJson(kFigure, "figure.json", log);
        sk = std::make_unique<Skeleton>(data);
        state = std::make_unique<AnimationState>(data, &log);
    }
    // Advances and applies frame by frame, so that callbacks and poses come as in a running game.
    // World transforms are computed once, after the last frame; a test that calls apply itself has
    // to update them itself before reading world positions.
    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            // Time moves before the pose is written, so the first frame shows 1/60 s and not 0.
            state->update(dt);
            state->apply(*sk);
        }
        sk->updateWorldTransform();
    }
    // Dereferences without a check: the name must be one of the bones in kFigure.
    Bone& bone(const char* n) { return *sk->findBone(n); }
};

}  // namespace

TEST(SkeletonData, ReadsBonesSlotsSkinsAndAnimations) {
    Figure f;
    ASSERT_NE(f.data, nullptr) << f.log.entries().size();
    EXPECT_EQ(f.log.count(LogLevel::Warning) + f.log.count(LogLevel::Error), 0);
    const SkeletonData& d = *f.data;
    ASSERT_EQ(d.bones.size(), 3u);
    // A parent is stored as an index into the same list: the arm, bone 2, hangs on the body, bone
    // 1.
    EXPECT_EQ(d.bones[2].parent, 1);
    EXPECT_FLOAT_EQ(d.bones[1].y, 1);
    ASSERT_EQ(d.slots.size(), 2u);
    EXPECT_EQ(d.skinNames(), (std::vector<std::string>{"default", "gold"}));
    // In file order.
    EXPECT_EQ(d.animationNames(), (std::vector<std::string>{"wave", "hop", "blink", "fade", "walk", "grow"}));
    // "wave" gives no duration, so it is taken from its last key, at 1 s.
    EXPECT_FLOAT_EQ(d.findAnimation("wave")->duration, 1);
    EXPECT_FLOAT_EQ(d.findAnimation("blink")->duration, 1);  // given, beyond the last key
    // Attachments are asked for by slot index; slot 0 is the body.
    const AttachmentData* torso = f.sk->attachment(0);
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(torso->image, "Pics/torso");
    EXPECT_FLOAT_EQ(torso->width, 2);
}

TEST(SkeletonData, BrokenFilesGiveAnErrorAndNothing) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"{not json", "not valid JSON"},
        {"[1, 2]", "not an object"},
        {R"({"bones": []})", "needs a list of bones"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "must be listed before it"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "listed twice"},
        {R"({"bones": [{"x": 1}]})", "without a name"},
    };
    // Each case has a log of its own, so a message from one case cannot satisfy the next. The
    // error must give both the reason and the file name.
    for (auto& [text, why] : cases) {
        Log log;
        log.setEcho(false);
        EXPECT_EQ(SkeletonData::fromJson(text, "broken.json", log), nullptr) << text;
        EXPECT_TRUE(log.contains(why, LogLevel::Error)) << text;
        EXPECT_TRUE(log.contains("broken.json", LogLevel::Error)) << text;
    }
}

TEST(SkeletonData, BrokenPartsAreLeftOutWithAWarning) {
    // Mixes good and broken parts: a slot on a missing bone, a bad colour, a timeline for a
    // missing bone, an unknown timeline kind, an empty timeline and an animation that is a number.
    const char* text = R"({
      "bones": [{"name": "root"}],
      "slots": [{"name": "s", "bone": "nope"}, {"name": "t", "bone": "root", "color": "#zz"}],
      "animations": {
        "a": {"bones": {"ghost": {"rotate": [{"time": 0, "angle": 1}]},
                        "root": {"rotate": [{"time": 0, "angle": 5}], "wobble": [{"time": 0}], "scale": []}}},
        "b": 7
      }
    })";
    Log log;
    log.setEcho(false);
    auto d = SkeletonData::fromJson(text, "parts.json", log);
    ASSERT_NE(d, nullptr);
    // Slot "s" is dropped for its unknown bone, while "t" stays in spite of its bad colour.
    EXPECT_EQ(d->slots.size(), 1u);
    EXPECT_TRUE(log.contains("unknown bone \"nope\"", LogLevel::Warning));
    EXPECT_TRUE(log.contains("bad colour", LogLevel::Warning));
    EXPECT_TRUE(log.contains("unknown bone \"ghost\"", LogLevel::Warning));
    EXPECT_TRUE(log.contains("unknown bone timeline \"wobble\"", LogLevel::Warning));
    ASSERT_NE(d->findAnimation("a"), nullptr);
    EXPECT_EQ(d->findAnimation("a")->timelines.size(), 1u);  // only root's rotate survives
    // The value 7 is not an object, so no animation "b" exists, but the file as a whole still
    // loads.
    EXPECT_EQ(d->findAnimation("b"), nullptr);
}

TEST(Skeleton, ChildBonesFollowTheirParents) {
    Figure f;
    // Changing a local value does not reach the world transforms until updateWorldTransform runs,
    // hence the call after each change in this test.
    f.bone("body").rotation = 90;
    f.sk->updateWorldTransform();
    // The arm sits 1 unit along the body's x axis, which now points up.
    Vec2 arm = f.bone("arm").localToSkeleton({0, 0});
    EXPECT_NEAR(arm.x, 0, 1e-5);
    EXPECT_NEAR(arm.y, 2, 1e-5);
    // The arm has no rotation of its own; the 90 degrees come from the body.
    EXPECT_NEAR(f.bone("arm").worldRotation(), 90, 1e-4);
    // The way back must undo the way out, ending at the bone's own origin.
    Vec2 back = f.bone("arm").skeletonToLocal(arm);
    EXPECT_NEAR(back.x, 0, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);

    // Mirroring belongs to the skeleton and not to a bone, so the arm's x goes from 1 to -1 while
    // the local values stay as they are.
    f.sk->scaleX = -1;  // mirrored skeleton
    f.bone("body").rotation = 0;
    f.sk->updateWorldTransform();
    EXPECT_NEAR(f.bone("arm").localToSkeleton({0, 0}).x, -1, 1e-5);
}

TEST(AnimationState, LoopingAnimationCompletesEveryLoop) {
    Figure f;
    std::vector<int64_t> completedAt;
    int frame = 0;
    auto e = f.state->setAnimation(0, "wave", true);
    ASSERT_NE(e, nullptr);
    // The callback captures the frame counter by reference and so records the frame on which the
    // loop ended.
    e->onComplete = [&](TrackEntry&) { completedAt.push_back(frame); };
    for (frame = 1; frame <= 150; ++frame) f.step();
    EXPECT_EQ(completedAt, (std::vector<int64_t>{60, 120}));
    // A looping entry does not count as complete, even after two full loops.
    EXPECT_FALSE(e->isComplete());
    EXPECT_EQ(e->completedLoops(), 2);
    // 150 frames = 2.5 s: halfway through the third loop.
    EXPECT_NEAR(f.bone("arm").rotation, 45, 0.01);
}

TEST(AnimationState, OnceAnimationCompletesOnceAndHoldsItsLastPose) {
    Figure f;
    int completions = 0, ends = 0, stateCompletions = 0;
    auto e = f.state->setAnimation(0, "wave", false);
    e->onComplete = [&](TrackEntry&) { ++completions; };
    // Ending differs from completing: it comes when the entry leaves its track, not when its time
    // runs out.
    e->onEnd = [&](TrackEntry&) { ++ends; };
    f.state->completed.add([&](TrackEntry& t) {
        ++stateCompletions;
        EXPECT_EQ(t.name(), "wave");
    });
    // 59 frames are 0.983 s, one frame short of the end.
    f.step(59);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(e->isComplete());
    f.step(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(e->isComplete());
    f.step(120);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stateCompletions, 1);
    EXPECT_EQ(ends, 0);  // still the track's entry
    EXPECT_NEAR(f.bone("arm").rotation, 90, 1e-4);
    EXPECT_EQ(f.state->currentName(0), "wave");
    // Clearing ends the entry at once, without an update in between.
    f.state->clearTrack(0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(f.state->currentName(0), "");
}

TEST(AnimationState, SteppedAndLinearKeys) {
    struct Case {
        const char* anim;
        float t;
        float armRotation, bodyY;
    };
    // "wave" is linear, "hop" stepped until 0.5 s then linear (flat).
    const std::vector<Case> cases = {
        {"wave", 0.25f, 22.5f, 1}, {"wave", 0.75f, 67.5f, 1}, {"hop", 0.25f, 0, 1},
        {"hop", 0.49f, 0, 1},      {"hop", 0.5f, 0, 3},        {"hop", 0.9f, 0, 3},
    };
    for (auto& c : cases) {
        Figure f;
        auto e = f.state->setAnimation(0, c.anim, false);
        // Setting the time and applying without an update samples exactly this moment, with no
        // frame added.
        e->trackTime = c.t;
        f.state->apply(*f.sk);
        EXPECT_NEAR(f.bone("arm").rotation, c.armRotation, 1e-3) << c.anim << " at " << c.t;
        EXPECT_NEAR(f.bone("body").y, c.bodyY, 1e-5) << c.anim << " at " << c.t;
    }
}

TEST(AnimationState, ScaleKeysMultiplyTheSetupScale) {
    Figure f;
    // Halfway from 1 to 3 is 2, and halfway from 1 to 2 is 1.5. The body's setup scale is 1, so
    // the products equal the keys.
    f.state->setAnimation(0, "grow", false)->trackTime = 0.5;
    f.state->apply(*f.sk);
    EXPECT_NEAR(f.bone("body").scaleX, 2, 1e-5);
    EXPECT_NEAR(f.bone("body").scaleY, 1.5, 1e-5);
}

TEST(AnimationState, TimeScalesOfTrackAndState) {
    struct Case {
        float entryScale, stateScale;
        int framesToComplete;
    };
    // The two scales multiply: 2 on the entry and 0.5 on the state cancel out and leave 60 frames,
    // while 2 on either alone gives 30.
    const std::vector<Case> cases = {{1, 1, 60}, {2, 1, 30}, {0.5f, 1, 120}, {1, 2, 30}, {2, 0.5f, 60}};
    for (auto& c : cases) {
        Figure f;
        f.state->timeScale = c.stateScale;
        auto e = f.state->setAnimation(0, "wave", false);
        e->timeScale = c.entryScale;
        int frame = 0, completedAt = -1;
        e->onComplete = [&](TrackEntry&) { completedAt = frame; };
        // Stops at the completion, with a limit of 200 frames so that an entry that does not
        // complete fails the test instead of hanging it.
        for (frame = 1; frame <= 200 && completedAt < 0; ++frame) f.step();
        EXPECT_EQ(completedAt, c.framesToComplete) << c.entryScale << " x " << c.stateScale;
    }
    // Speed 0 freezes the pose.
    Figure f;
    auto e = f.state->setAnimation(0, "wave", true);
    f.step(30);
    // The entry has reached 45 degrees, and the next 30 frames must add nothing to it.
    e->timeScale = 0;
    f.step(30);
    EXPECT_NEAR(f.bone("arm").rotation, 45, 1e-3);
}

TEST(AnimationState, StartsPartWayIn) {
    Figure f;
    auto e = f.state->setAnimation(0, "wave", false);
    // Half of the one second is already behind it, so 30 frames remain until completion.
    e->trackTime = 0.5;
    int frame = 0, completedAt = -1;
    e->onComplete = [&](TrackEntry&) { completedAt = frame; };
    for (frame = 1; frame <= 60; ++frame) f.step();
    EXPECT_EQ(completedAt, 30);
}

TEST(AnimationState, EventsComeAtTheirTimesWithTheirValues) {
    Figure f;
    std::vector<std::pair<int, std::string>> got;  // frame, string
    std::vector<int> ints;
    int frame = 0;
    auto e = f.state->setAnimation(0, "walk", true);
    f.state->event.add([&](TrackEntry& t, const SkeletonEvent& ev) {
        EXPECT_EQ(t.name(), "walk");
        EXPECT_EQ(ev.name(), "step");
        got.push_back({frame, ev.stringValue});
        ints.push_back(ev.intValue);
    });
    // One frame beyond the second loop, to catch an event that comes twice at a loop's end.
    for (frame = 1; frame <= 121; ++frame) f.step();
    // Keys at 0 and 0.5 s of every loop, on the frame whose time reaches them: 1 (0 -> 1/60),
    // 30 (0.5), 60 (1.0, the next loop's 0), 90, 120.
    ASSERT_EQ(got.size(), 5u);
    // The first key names just the event and so takes the declared "left" and 3; the second key
    // overrides both with "right" and 4.
    EXPECT_EQ(got[0], (std::pair<int, std::string>{1, "left"}));
    EXPECT_EQ(got[1], (std::pair<int, std::string>{30, "right"}));
    EXPECT_EQ(got[2].first, 60);
    EXPECT_EQ(got[3].first, 90);
    EXPECT_EQ(got[4].first, 120);
    EXPECT_EQ(ints[0], 3);  // declared value
    EXPECT_EQ(ints[1], 4);  // the key's own
}

TEST(AnimationState, QueuedAnimationStartsWhenThePreviousEnds) {
    Figure f;
    std::vector<std::string> notes;
    int frame = 0;
    // The three listeners write into one list, so the check covers their order within a frame as
    // well as the frame itself.
    f.state->started.add([&](TrackEntry& e) { notes.push_back(std::to_string(frame) + " start " + e.name()); });
    f.state->completed.add([&](TrackEntry& e) { notes.push_back(std::to_string(frame) + " complete " + e.name()); });
    f.state->ended.add([&](TrackEntry& e) { notes.push_back(std::to_string(frame) + " end " + e.name()); });
    f.state->setAnimation(0, "hop", false);
    f.state->addAnimation(0, "wave", true, 0);
    for (frame = 1; frame <= 90; ++frame) f.step();
    // Frame 0 shows that setAnimation reports the start at once. On frame 60 the hop completes,
    // then ends, and only then does the wave start.
    EXPECT_EQ(notes, (std::vector<std::string>{"0 start hop", "60 complete hop", "60 end hop", "60 start wave"}));
    EXPECT_EQ(f.state->currentName(0), "wave");
    EXPECT_NEAR(f.bone("arm").rotation, 45, 0.01);  // 30 frames into the wave
    EXPECT_NEAR(f.bone("body").y, 1, 1e-5);         // the hop's key went back to the setup pose
}

TEST(AnimationState, QueuedAfterALoopingOneWaitsForTheEndOfItsLoop) {
    Figure f;
    // Starts in the middle of the second loop, which ends at 2.0 s. The remaining 0.7 s are 42
    // frames, so the change comes after 41 frames and one more.
    f.state->setAnimation(0, "wave", true)->trackTime = 1.3;
    f.state->addAnimation(0, "hop", false, 0);  // at the end of the second loop, 0.7 s from now
    f.step(41);
    EXPECT_EQ(f.state->currentName(0), "wave");
    f.step(1);
    EXPECT_EQ(f.state->currentName(0), "hop");
}

TEST(AnimationState, QueuedWithAPositiveDelayAndOnAnEmptyTrack) {
    Figure f;
    f.state->setAnimation(0, "wave", true);
    // A positive delay does not wait for the loop: 0.25 s after the wave began, on frame 15, the
    // hop takes over.
    f.state->addAnimation(0, "hop", false, 0.25f);
    f.step(14);
    EXPECT_EQ(f.state->currentName(0), "wave");
    f.step(1);
    EXPECT_EQ(f.state->currentName(0), "hop");

    Figure g;
    // With nothing on the track there is no animation to wait for, so the delay alone holds the
    // entry back. Its own time stays at 0 through the first 30 frames.
    auto e = g.state->addAnimation(1, "wave", false, 0.5f);
    g.step(30);
    EXPECT_NEAR(g.bone("arm").rotation, 0, 1e-4);
    EXPECT_NEAR(e->trackTime, 0, 1e-6);
    // These 30 frames count in full for the wave, which puts the arm at 45 degrees.
    g.step(30);
    EXPECT_NEAR(g.bone("arm").rotation, 45, 0.01);
}

TEST(AnimationState, CallbacksMaySetTheNextAnimation) {
    Figure f;
    auto e = f.state->setAnimation(0, "hop", false);
    // Replaces the entry from inside its own callback, so the state has to cope with its track
    // changing in the middle of an update.
    e->onComplete = [&](TrackEntry&) { f.state->setAnimation(0, "wave", true); };
    f.step(61);
    EXPECT_EQ(f.state->currentName(0), "wave");
}

TEST(AnimationState, UnknownNamesAreRefusedWithAWarning) {
    Figure f;
    f.state->setAnimation(0, "wave", true);
    // A refused call leaves the track alone: the wave set above is still current at the end.
    EXPECT_EQ(f.state->setAnimation(0, "moonwalk", true), nullptr);
    EXPECT_EQ(f.state->addAnimation(0, "moonwalk", true, 0), nullptr);
    EXPECT_TRUE(f.log.contains("no animation named \"moonwalk\"", LogLevel::Warning));
    EXPECT_EQ(f.state->currentName(0), "wave");
}

TEST(AnimationState, ReplacingResetsWhatTheOldOneKeyed) {
    Figure f;
    f.state->setAnimation(0, "wave", true);
    f.step(30);
    EXPECT_NEAR(f.bone("arm").rotation, 45, 0.01);
    // "hop" has no key for the arm, so the arm can only return to 0 if the state resets what the
    // wave had written. No mix is set, so this happens within one frame.
    f.state->setAnimation(0, "hop", true);
    f.step(1);
    EXPECT_NEAR(f.bone("arm").rotation, 0, 1e-5);
}

TEST(AnimationState, MixingBlendsFromTheOldAnimation) {
    Figure f;
    // Used for entries set after this line; each takes it over as its own mixDuration.
    f.state->defaultMix = 0.5f;
    f.state->setAnimation(0, "wave", false)->trackTime = 1;  // arm at 90
    f.step(1);
    auto e = f.state->setAnimation(0, "hop", false);
    EXPECT_FLOAT_EQ(e->mixDuration, 0.5f);
    // 0.25 s of a 0.5 s mix is half: the arm goes from the wave's 90 towards the setup value 0 and
    // is at 45.
    f.step(15);  // a quarter second: half mixed; the wave holds 90, the hop keys nothing on the arm
    EXPECT_NEAR(f.bone("arm").rotation, 45, 0.01);
    f.step(30);
    EXPECT_NEAR(f.bone("arm").rotation, 0, 1e-4);
    // Once the mix is over, the new entry must let go of the old one.
    EXPECT_EQ(e->mixingFrom(), nullptr);
}

TEST(AnimationState, HigherTracksApplyOverLowerOnes) {
    Figure f;
    f.state->setAnimation(0, "wave", false)->trackTime = 1;    // arm 90
    auto top = f.state->setAnimation(1, "wave", false);       // arm 0
    // Alpha is how far a track pulls the pose left by the tracks below. At 0.5 the arm ends midway
    // between 90 and 0, and at 1 the lower track no longer shows.
    top->alpha = 0.5f;
    f.state->apply(*f.sk);
    EXPECT_NEAR(f.bone("arm").rotation, 45, 1e-4);
    top->alpha = 1;
    f.state->apply(*f.sk);
    EXPECT_NEAR(f.bone("arm").rotation, 0, 1e-4);
}

TEST(AnimationState, CodeKeepsWhatNoAnimationKeys) {
    Figure f;
    f.state->setAnimation(0, "hop", true);
    // Written once, before the frames run. It must last through 20 updates, so the state may reset
    // only what an animation has keyed.
    f.bone("arm").rotation = 30;  // not keyed by "hop"
    f.step(20);
    EXPECT_NEAR(f.bone("arm").rotation, 30, 1e-5);
}

TEST(AnimationState, SlotAttachmentColourAndSkins) {
    Figure f;
    f.state->setAnimation(0, "blink", true);
    f.step(1);
    EXPECT_EQ(f.sk->attachment(1)->image, "Pics/eye");
    f.step(15);  // 16/60 s > 0.25
    EXPECT_EQ(f.sk->attachment(1)->image, "Pics/eye-shut");
    // 31 frames are 0.517 s, past the key whose name is null, which hides the slot.
    f.step(15);
    EXPECT_EQ(f.sk->attachment(1), nullptr);  // hidden from 0.5 s

    // Both tracks work on the eye slot, but on different properties: track 0 swaps the picture and
    // track 1 fades the colour.
    f.state->setAnimation(1, "fade", false)->trackTime = 0.5;
    f.state->apply(*f.sk);
    EXPECT_NEAR(f.sk->slots()[1].color.a, 0.5, 1e-3);

    EXPECT_TRUE(f.sk->setSkin("gold"));
    EXPECT_EQ(f.sk->attachment(0)->image, "Pics/torso-gold");
    // A failed change keeps the skin that was set before.
    EXPECT_FALSE(f.sk->setSkin("silver"));
    EXPECT_EQ(f.sk->skinName(), "gold");
    // Attachments the skin lacks come from "default".
    EXPECT_TRUE(f.sk->setAttachment("eye", "eye"));
    EXPECT_EQ(f.sk->attachment(1)->image, "Pics/eye");
    // "torso" exists, but under the body slot; an attachment is looked up within its own slot.
    EXPECT_FALSE(f.sk->setAttachment("eye", "torso"));
    EXPECT_TRUE(f.sk->setSkin("default"));
    EXPECT_EQ(f.sk->attachment(0)->image, "Pics/torso");
}

TEST(AnimationState, SetupPoseAndCopies) {
    Figure f;
    f.state->setAnimation(0, "wave", true);
    f.step(30);
    // Copied in the middle of the loop, so the copy has to carry the track's time as well as its
    // animation.
    AnimationState copy(*f.state);
    EXPECT_EQ(copy.currentName(0), "wave");
    EXPECT_NEAR(copy.current(0)->trackTime, 0.5, 1e-6);
    EXPECT_FALSE(copy.current(0)->onComplete);
    // Puts the arm back to 0 first, so that the 45 degrees below can only come from the copy.
    f.sk->setToSetupPose();
    EXPECT_NEAR(f.bone("arm").rotation, 0, 1e-6);
    copy.apply(*f.sk);
    EXPECT_NEAR(f.bone("arm").rotation, 45, 0.01);
}
