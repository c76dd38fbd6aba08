// World buttons, teleporters, rockets, footsteps, eyes and ropes.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_utility.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "presentation/world_behaviours.h"
#include "support/headless.h"

namespace {

using eng::Vec2;
using eng::Vec3;

struct BehaviourWorld {
    testkit::Headless h{{.width = 500, .height = 500}};
    eng::Engine& e = h.engine();
    BehaviourWorld() {
        ButtonWorld::corrutineFinished = true;
        Teleporter::teleportActive = false;
        eng::Object* cam = e.create("Main Camera");
        cam->tag = "MainCamera";
        cam->setPosition({0, 0, -10});
        cam->add<eng::Camera>()->setOrthographicSize(5);
    }
    // World point to the headless fractions (10 x 10 units on the square screen).
    void press(Vec2 w, int finger = 0) { h.touchDown(finger, (w.x + 5) / 10, (5 - w.y) / 10); }
    void release(Vec2 w, int finger = 0) { h.touchUp(finger, (w.x + 5) / 10, (5 - w.y) / 10); }
    ButtonWorld* button(Vec2 at, ButtonWorld::TypeButtonWorld type, int* count) {
        eng::Object* o = e.create("button");
        o->setPosition({at.x, at.y, 0});
        o->add<eng::BoxCollider2D>()->setSize({1, 1});
        auto* b = o->add<ButtonWorld>();
        b->type = type;
        b->time = 0.3f;
        b->scale = 1.5f;
        b->onTouched.add([count] { ++*count; });
        return b;
    }
    int clips(const std::string& name) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "").find(name) != std::string::npos) ++n;
        return n;
    }
};

TEST(ButtonWorld, AScaleButtonPressedTwiceRestartsItsBounceAndRaisesTwice) {
    BehaviourWorld w;
    int touched = 0;
    ButtonWorld* b = w.button({0, 0}, ButtonWorld::TypeButtonWorld::ScaleAnimation, &touched);
    w.h.frames(1);
    w.press({0, 0});
    w.h.frames(1);
    w.release({0, 0});
    w.h.seconds(0.1);
    EXPECT_GT(b->object().localScale().x, 1.05f);
    w.press({0, 0});
    w.h.frames(1);
    // The second bounce starts again from the first frame's scale.
    EXPECT_LT(b->object().localScale().x, 1.05f);
    w.release({0, 0});
    w.h.seconds(0.2);
    EXPECT_EQ(touched, 1);  // the first, 0.3 s after its press
    w.h.seconds(0.12);
    EXPECT_EQ(touched, 2);
    w.h.seconds(0.5);
    EXPECT_NEAR(b->object().localScale().x, 1, 1e-3f);
}

TEST(ButtonWorld, ASkeletonButtonBlocksEveryWorldButtonAndWorksWithoutACharacter) {
    BehaviourWorld w;
    int skeleton = 0, other = 0;
    w.button({-2, 0}, ButtonWorld::TypeButtonWorld::SkeletonButton, &skeleton);
    w.button({2, 0}, ButtonWorld::TypeButtonWorld::None, &other);
    w.h.frames(1);
    w.press({-2, 0});
    w.h.frames(1);
    w.release({-2, 0});
    w.h.frames(1);
    EXPECT_FALSE(ButtonWorld::corrutineFinished);
    w.h.seconds(0.2);
    w.press({2, 0}, 1);
    w.h.frames(1);
    w.release({2, 0}, 1);
    w.h.seconds(0.4);  // past time + 0.2 of the skeleton press
    EXPECT_EQ(skeleton, 1);  // a button with no character still answers (and says so in the log)
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    w.press({2, 0}, 1);
    w.h.frames(1);
    w.release({2, 0}, 1);
    w.h.seconds(0.4);
    EXPECT_EQ(other, 1);
}

TEST(ButtonWorld, APressUnderTheInterfaceDoesNothing) {
    BehaviourWorld w;
    int touched = 0;
    w.button({0, 0}, ButtonWorld::TypeButtonWorld::None, &touched);
    eng::Object* layer = w.e.create("Canvas");
    layer->add<eng::RectTransform>();
    layer->add<eng::Canvas>();
    eng::Object* panel = w.e.create("Panel", layer);
    auto* rt = panel->add<eng::RectTransform>();
    rt->setAnchors({0, 0}, {1, 1});
    rt->setSizeDelta({0, 0});
    panel->add<eng::Image>();
    w.h.frames(2);
    w.press({0, 0});
    w.h.frames(1);
    w.release({0, 0});
    w.h.seconds(0.5);
    EXPECT_EQ(touched, 0);
}

TEST(ButtonWorld, TheFlagsDoNotOutliveTheirPressOrTheirScene) {
    BehaviourWorld w;
    int touched = 0;
    ButtonWorld* b = w.button({0, 0}, ButtonWorld::TypeButtonWorld::SkeletonButton, &touched);
    w.h.frames(1);
    w.press({0, 0});
    w.h.frames(1);
    ASSERT_FALSE(ButtonWorld::corrutineFinished);
    // The button goes mid-press: its routine dies, the flag with it.
    w.e.destroy(&b->object());
    w.h.frames(1);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    // And a scene change clears whatever was left.
    ButtonWorld::corrutineFinished = false;
    Teleporter::teleportActive = true;
    w.e.setBuildList({{"Next", [](eng::Engine& e) { e.create("nothing"); }}});
    w.e.loadSceneNow(0);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    EXPECT_FALSE(Teleporter::teleportActive);
}

struct TeleportWorld : BehaviourWorld {
    Teleporter *a = nullptr, *b = nullptr;
    eng::Object* visitor = nullptr;
    TeleportWorld() {
        auto pad = [&](const char* name, Vec3 at) {
            eng::Object* o = e.create(name);
            o->setPosition(at);
            auto* c = o->add<eng::BoxCollider2D>();
            c->setSize({1, 1});
            c->setTrigger(true);
            return o->add<Teleporter>();
        };
        a = pad("A", {-3, 0, 0});
        b = pad("B", {3, 2, 0});
        a->Destination = b;
        b->Destination = a;
        visitor = e.create("visitor");
        visitor->setPosition({-3, 1.2f, 0.5f});
        visitor->setLocalScale(0.6f);
        auto* rb = visitor->add<eng::Rigidbody2D>();
        rb->setGravityScale(0);
        visitor->add<eng::CircleCollider2D>()->setRadius(0.3f);
        rb->setVelocity({0, -6});
        h.frames(1);
    }
};

TEST(Teleporter, AVisitorArrivesBesideTheDestinationAtItsOwnSize) {
    TeleportWorld w;
    w.h.seconds(0.45);
    w.visitor->get<eng::Rigidbody2D>()->setVelocity({0, 0});
    EXPECT_TRUE(Teleporter::teleportActive);
    w.h.seconds(1.2);
    EXPECT_NEAR(w.visitor->position().x, 3.5f, 0.05f);
    EXPECT_NEAR(w.visitor->position().y, 2.5f, 0.05f);
    EXPECT_FLOAT_EQ(w.visitor->position().z, 0.5f);
    EXPECT_NEAR(w.visitor->localScale().x, 0.6f, 1e-3f);
    w.h.seconds(1.5);
    EXPECT_FALSE(Teleporter::teleportActive);
}

TEST(Teleporter, ATeleporterDestroyedMidTeleportLeavesOthersWorking) {
    TeleportWorld w;
    w.h.seconds(0.45);
    ASSERT_TRUE(Teleporter::teleportActive);
    w.e.destroy(&w.a->object());
    w.h.frames(1);
    EXPECT_FALSE(Teleporter::teleportActive);
}

TEST(Rocket, ReportsBonusesByNameAndObstaclesByTag) {
    BehaviourWorld w;
    eng::Object* r = w.e.create("rocket");
    auto* rb = r->add<eng::Rigidbody2D>();
    rb->setGravityScale(0);
    auto* c = r->add<eng::CircleCollider2D>();
    c->setRadius(0.3f);
    c->setTrigger(true);
    auto* rocket = r->add<Rocket>();
    int bonus = 0, crash = 0;
    rocket->addDoBonus([&] { ++bonus; });
    rocket->addDoCollision([&] { ++crash; });
    auto thing = [&](const char* name, const char* tag, float x) {
        eng::Object* o = w.e.create(name);
        o->tag = tag;
        o->setPosition({x, 0, 0});
        o->add<eng::BoxCollider2D>()->setSize({0.5f, 0.5f});
    };
    thing("Bonus", "Untagged", 1);
    thing("rock", "Obstacle", 2);
    thing("cloud", "Untagged", 3);
    rb->setVelocity({4, 0});
    w.h.seconds(1);
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(crash, 1);
}

TEST(FeetSoundControl, AnInitialWaitPlaysOnceEachTimeItIsEnabled) {
    BehaviourWorld w;
    eng::Object* o = w.e.create("feet");
    auto* src = o->add<eng::AudioSource>();
    src->playOnAwake = false;
    src->clip = w.e.system<eng::Audio>().load("Sounds/tap");
    auto* feet = o->add<FeetSoundControl>();
    feet->waitInitial = true;
    feet->waitTime = 0.5f;
    w.h.seconds(0.4);
    EXPECT_EQ(w.clips("tap"), 0);
    w.h.seconds(0.2);
    EXPECT_EQ(w.clips("tap"), 1);
    w.h.seconds(1);
    EXPECT_EQ(w.clips("tap"), 1);
    o->setActive(false);
    o->setActive(true);
    w.h.seconds(0.6);
    EXPECT_EQ(w.clips("tap"), 2);
    // Without the initial wait it steps on while enabled, and stops when disabled.
    feet->waitInitial = false;
    o->setActive(false);
    o->setActive(true);
    w.h.seconds(1.1);
    EXPECT_EQ(w.clips("tap"), 5);
    o->setActive(false);
    w.h.seconds(1);
    EXPECT_EQ(w.clips("tap"), 5);
}

TEST(EyeConstraint, EyesLeanTowardTheTargetAtMostTheirRadius) {
    BehaviourWorld w;
    w.e.beginBuild();  // as a scene builds it: the character loads with its data path set
    eng::Object* ch = w.e.create("character");
    auto* sa = ch->add<eng::SkeletonAnimation>();
    sa->dataPath = "Characters/Hamster/hamster";
    ch->add<eng::SkeletonUtility>();
    eng::Object* left = w.e.create("eye-left", ch);
    left->setLocalPosition({-0.5f, 0, 0});
    eng::Object* right = w.e.create("eye-right", ch);
    right->setLocalPosition({0.5f, 0, 0});
    auto* eyes = ch->add<Helpers::FixedSkeletonUtilityEyeConstraint>();
    eyes->eyes = {left, right};
    eyes->radius = 0.5f;
    eng::Object* target = w.e.create("target");
    target->setPosition({0.2f, 0, 0});
    eyes->target = target;
    w.e.endBuild();
    w.h.seconds(0.5);
    ASSERT_EQ(ch->get<eng::SkeletonUtility>()->constraintCount(), 1);
    EXPECT_NEAR(left->position().x, -0.5f + 0.2f * 0.5f, 1e-3f);
    EXPECT_NEAR(right->position().x, 0.5f + 0.2f * 0.5f, 1e-3f);
    target->setPosition({0, -8, 0});
    w.h.frames(1);
    // Gliding, not jumping: at most speed x frame time a frame.
    EXPECT_GT(left->position().y, -0.5f);
    w.h.seconds(0.5);
    EXPECT_NEAR(left->position().x, -0.5f, 1e-3f);
    EXPECT_NEAR(left->position().y, -0.5f, 1e-3f);
    // Without a target they keep looking at its last place.
    eyes->target = nullptr;
    w.e.destroy(target);
    w.h.seconds(0.3);
    EXPECT_NEAR(left->position().y, -0.5f, 1e-3f);
}

TEST(RopePhysics, HoldsALineBetweenItsEnds) {
    BehaviourWorld w;
    eng::Object* base = w.e.create("base");
    base->setPosition({-1, 2, 0});
    eng::Object* lure = w.e.create("lure");
    lure->setPosition({1, -2, 5});
    eng::Object* o = w.e.create("rope");
    o->add<eng::LineRenderer>();
    auto* rope = o->add<RopePhysics>();
    rope->Base = base;
    rope->Lure = lure;
    w.h.frames(2);
    auto* line = o->get<eng::LineRenderer>();
    EXPECT_EQ(line->getPosition(0), (Vec3{-1, 2, -2}));
    EXPECT_EQ(line->getPosition(1), (Vec3{1, -2, -2}));
    lure->setPosition({3, 0, 0});
    w.h.frames(1);
    EXPECT_EQ(line->getPosition(1), (Vec3{3, 0, -2}));
}

}  // namespace
