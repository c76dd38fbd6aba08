#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "presentation/animation_components.h"
#include "support/headless.h"

namespace {

struct Anim : ::testing::Test {
    testkit::Headless h{{.fps = 50}};  // 0.02 s frames: durations land on whole frames
    eng::Object* thing(const std::string& name, eng::Vec3 at = {}) {
        eng::Object* o = h.engine().create(name);
        o->setPosition(at);
        return o;
    }
    void TearDown() override { EXPECT_EQ(h.errors(), ""); }
};

// ---- AnimateGameObject ----

TEST_F(Anim, ScaleOnceLoopsOrForEver) {
    struct Case {
        const char* name;
        bool repeat, infinite;
        int loops;
        float at3s;        // scale after 3 s (duration 1, restart loops)
        bool stillGoing;
    };
    std::vector<Case> cases = {
        {"once", false, false, 2, 1.5f, false},
        {"two loops", true, false, 2, 1.5f, false},
        {"for ever, loops ignored", true, true, 2, -1, true},
    };
    for (auto& c : cases) {
        eng::Object* o = thing(c.name);
        auto* a = o->add<AnimateGameObject>();
        a->typeAnimation = AnimateGameObject::Scale;
        a->duration = 1;
        a->ease = eng::Ease::Linear;
        a->repeat = c.repeat;
        a->infinite = c.infinite;
        a->loops = c.loops;
        h.frames(1);
        EXPECT_EQ(a->tweener.id(), std::string("general_") + c.name);
        h.seconds(1.5);
        // Half way through the second loop of a restart loop: back near 1.25; once: finished at 1.5.
        if (c.repeat) {
            EXPECT_NEAR(o->localScale().x, 1.25f, 0.02f) << c.name;
        } else {
            EXPECT_FLOAT_EQ(o->localScale().x, 1.5f) << c.name;
        }
        h.seconds(1.5);
        if (c.at3s > 0) {
            EXPECT_NEAR(o->localScale().x, c.at3s, 1e-4) << c.name;
        }
        EXPECT_EQ(a->tweener.isPlaying(), c.stillGoing) << c.name;
    }
}

TEST_F(Anim, RotationAddsTheRangeInvertedOrNot) {
    for (bool inverted : {false, true}) {
        eng::Object* o = thing(inverted ? "inv" : "fwd");
        auto* a = o->add<AnimateGameObject>();
        a->typeAnimation = AnimateGameObject::Rotation;
        a->duration = 0.5f;
        a->rotationRange = 30;
        a->invertedInit = inverted;
        h.frames(1);
        h.seconds(0.6);
        EXPECT_NEAR(eng::deltaAngle(0, o->euler().z), inverted ? -30 : 30, 1e-3) << inverted;
    }
}

TEST_F(Anim, TransitionHalfStrokeThenPausedLoopThatPlayRestarts) {
    eng::Object* o = thing("duck", {1, 0, 0});
    auto* a = o->add<AnimateGameObject>();
    a->typeAnimation = AnimateGameObject::Transition;
    a->duration = 1;
    a->transitionRange = 4;
    a->ease = eng::Ease::Linear;
    a->repeat = true;
    a->infinite = true;
    a->loopType = eng::LoopType::Yoyo;
    a->playInit = false;
    a->delay = 0.5f;
    h.frames(1);
    EXPECT_FALSE(a->tweener);  // nothing stored until the half stroke ends
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, 3, 1e-4);  // p + R / 2, at once despite playInit and delay
    ASSERT_TRUE(a->tweener);
    EXPECT_TRUE(a->tweener.isPaused());
    h.seconds(2);
    EXPECT_NEAR(o->position().x, 3, 1e-4);
    a->Play();
    h.seconds(0.5);  // the delay
    EXPECT_NEAR(o->position().x, 3, 0.05f);
    h.seconds(1);
    EXPECT_NEAR(o->position().x, -1, 0.05f);  // p - R / 2
    h.seconds(1);
    EXPECT_NEAR(o->position().x, 3, 0.05f);  // and back
    a->Pause();
    float x = o->position().x;
    h.seconds(1);
    EXPECT_FLOAT_EQ(o->position().x, x);
}

TEST_F(Anim, TransitionInvertedLocalAndVertical) {
    eng::Object* parent = thing("parent", {10, 10, 0});
    eng::Object* o = h.engine().create("child", parent);
    o->setLocalPosition({0, 1, 0});
    auto* a = o->add<AnimateGameObject>();
    a->typeAnimation = AnimateGameObject::Transition;
    a->transitionOrientation = AnimateGameObject::Y;
    a->localAnimation = true;
    a->invertedInit = true;
    a->duration = 1;
    a->transitionRange = 2;
    float lowest = 1e9f;
    for (int i = 0; i < 100; ++i) {
        h.frames(1);
        lowest = std::min(lowest, o->localPosition().y);
    }
    EXPECT_NEAR(lowest, 0, 1e-4);                // 1 - R / 2 first
    EXPECT_NEAR(o->localPosition().y, 2, 1e-4);  // then + R, once (no repeat)
    EXPECT_FALSE(a->tweener.isPlaying());
    EXPECT_FLOAT_EQ(o->localPosition().x, 0);
}

TEST_F(Anim, RemovedDuringItsHalfStrokeBuildsNothingLater) {
    eng::Object* o = thing("boat");
    auto* a = o->add<AnimateGameObject>();
    a->typeAnimation = AnimateGameObject::Transition;
    a->duration = 1;
    a->transitionRange = 2;
    h.frames(1);
    h.engine().destroy(a);
    h.seconds(1);
    float x = o->position().x;
    h.seconds(1);
    EXPECT_FLOAT_EQ(o->position().x, x);
}

TEST_F(Anim, PlayAndPauseWithoutATweenDoNothing) {
    auto* a = thing("idle")->add<AnimateGameObject>();
    a->Play();
    a->Pause();
    auto* u = thing("idle-ui")->add<AnimateUI>();
    u->play();
    u->stop();
    h.frames(2);
}

// ---- AnimateUI ----

TEST_F(Anim, EntranceFromTheLeftAndItsReplay) {
    eng::Object* o = thing("panel", {200, 300, 0});
    auto* a = o->add<AnimateUI>();
    a->typeAnimation = AnimateUI::Entrance;
    a->entranceDirection = AnimateUI::Left;
    a->entranceOrientation = AnimateUI::In;
    a->duration = 0.5f;
    a->playInit = true;
    a->ease = eng::Ease::Linear;
    h.frames(1);
    EXPECT_EQ(a->tweener.id(), "general_ui_panel");
    EXPECT_NEAR(o->position().x, 200 - 1280 + 1280 * 0.04f, 1e-2);  // one screen width to the left, one frame in
    h.seconds(0.6);
    EXPECT_NEAR(o->position().x, 200, 1e-3);
    EXPECT_TRUE(a->runAgain);
    o->setActive(false);
    o->setActive(true);
    EXPECT_NEAR(o->position().x, 200 - 1280, 1e-3);
    EXPECT_FALSE(a->runAgain);
    h.seconds(0.6);
    EXPECT_NEAR(o->position().x, 200, 1e-3);
}

TEST_F(Anim, EntranceOutLeavesOffScreenAndIsBuiltPausedByDefault) {
    eng::Object* o = thing("banner", {200, 300, 0});
    auto* a = o->add<AnimateUI>();
    a->entranceDirection = AnimateUI::Top;
    a->entranceOrientation = AnimateUI::Out;
    a->duration = 0.5f;
    h.frames(1);
    h.seconds(1);
    EXPECT_EQ(o->position(), (eng::Vec3{200, 300, 0}));  // playInit is false at creation
    a->play();
    h.seconds(0.6);
    EXPECT_NEAR(o->position().y, 300 + 720, 1e-3);
}

TEST_F(Anim, UiRotationIgnoresInvertedInit) {
    eng::Object* o = thing("sun");
    auto* a = o->add<AnimateUI>();
    a->typeAnimation = AnimateUI::Rotation;
    a->rotationRange = 40;
    a->invertedInit = true;
    a->duration = 0.2f;
    a->playInit = true;
    h.frames(1);
    h.seconds(0.3);
    EXPECT_NEAR(eng::deltaAngle(0, o->euler().z), 40, 1e-3);
}

TEST_F(Anim, TransitionMirrorsAtEveryTurn) {
    eng::Object* o = thing("fish");
    auto* a = o->add<AnimateUI>();
    a->typeAnimation = AnimateUI::Transition;
    a->transitionBackEffect = true;
    a->transitionRange = 100;
    a->duration = 1;
    a->repeat = true;
    a->infinite = true;
    a->loopType = eng::LoopType::Yoyo;
    a->playInit = true;
    a->ease = eng::Ease::Linear;
    h.frames(1);
    EXPECT_NEAR(eng::deltaAngle(0, o->localEuler().y), 0, 1e-3);
    h.seconds(0.52);  // the half stroke ended: the first flip
    EXPECT_NEAR(std::fabs(eng::deltaAngle(0, o->localEuler().y)), 180, 1e-3);
    h.seconds(1);  // one loop later
    EXPECT_NEAR(eng::deltaAngle(0, o->localEuler().y), 0, 1e-3);
    h.seconds(1);
    EXPECT_NEAR(std::fabs(eng::deltaAngle(0, o->localEuler().y)), 180, 1e-3);
    EXPECT_NEAR(eng::deltaAngle(0, o->localEuler().x), 0, 1e-3);  // the other angles stay
}

// ---- ModalAnimation ----

TEST_F(Anim, ModalSlidesInOutAndInAgain) {
    eng::Object* o = thing("modal", {100, 50, 0});
    auto* m = o->add<ModalAnimation>();
    m->enterDirection = ModalAnimation::Top;
    m->exitDirection = ModalAnimation::Right;
    m->enterDuration = 0.4f;
    m->exitDuration = 0.4f;
    m->enterSound = eng::AudioClip::tone("in", 500, 0.3f);
    m->delay = 0.2f;
    int closed = 0;
    m->onCompleteExit.add([&] { ++closed; });
    h.frames(1);
    ASSERT_TRUE(m->enterAudio);
    EXPECT_FALSE(m->exitAudio);
    EXPECT_TRUE(m->enterAudio->isPlaying());  // at once, not after the delay
    EXPECT_EQ(m->transformPositionOrigin, (eng::Vec2{100, 50}));
    EXPECT_NEAR(o->position().y, 50 + 720, 1e-3);
    h.seconds(0.7);
    EXPECT_NEAR(o->position().y, 50, 1e-3);
    EXPECT_TRUE(m->runAgain);
    m->hide();
    h.seconds(0.2);
    EXPECT_GT(o->position().x, 100);
    h.seconds(0.3);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->position().xy(), (eng::Vec2{100, 50}));
    o->setActive(true);
    EXPECT_NEAR(o->position().y, 50 + 720, 1e-3);
    h.seconds(0.7);
    EXPECT_NEAR(o->position().y, 50, 1e-3);
}

TEST_F(Anim, ModalHideDuringTheEntranceJumpsHomeFirst) {
    eng::Object* o = thing("modal", {0, 0, 0});
    auto* m = o->add<ModalAnimation>();
    m->enterDirection = ModalAnimation::Bottom;
    m->exitDirection = ModalAnimation::Left;
    m->enterDuration = 1;
    m->exitDuration = 1;
    m->enterEase = m->exitEase = eng::Ease::Linear;
    h.frames(1);
    h.seconds(0.5);
    eng::Vec3 mid = o->position();
    EXPECT_LT(mid.y, -100);
    m->hide();
    EXPECT_EQ(o->position(), (eng::Vec3{0, 0, 0}));
    h.seconds(1.1);
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(Anim, ModalExitTargetComesFromThePositionAtHide) {
    eng::Object* o = thing("modal", {0, 0, 0});
    auto* m = o->add<ModalAnimation>();
    m->enterDirection = ModalAnimation::Bottom;
    m->exitDirection = ModalAnimation::Left;
    m->enterDuration = 1;
    m->exitDuration = 1;
    m->enterEase = m->exitEase = eng::Ease::Linear;
    h.frames(1);
    h.seconds(0.5);
    float yAtHide = o->position().y;
    m->hide();
    h.seconds(0.5);
    EXPECT_NEAR(o->position().x, -640, 15);
    EXPECT_NEAR(o->position().y, yAtHide * 0.5f, 15);
}

TEST_F(Anim, ModalDirectionsAndForceHide) {
    struct Case {
        ModalAnimation::AnimationDirection d;
        eng::Vec3 want;
    };
    for (auto c : {Case{ModalAnimation::Top, {1, 722, 3}}, Case{ModalAnimation::Right, {1281, 2, 3}},
                   Case{ModalAnimation::Bottom, {1, -718, 3}}, Case{ModalAnimation::Left, {-1279, 2, 3}}})
        EXPECT_EQ(ModalAnimation::getNewPosition(h.engine(), {1, 2, 3}, c.d), c.want);
    auto* m = thing("modal", {5, 5, 0})->add<ModalAnimation>();
    h.frames(2);
    int closed = 0;
    m->onCompleteExit.add([&] { ++closed; });
    m->forceHide();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(m->object().activeSelf());
    EXPECT_EQ(m->object().position(), (eng::Vec3{5, 5, 0}));
}

// ---- OpenPanel ----

TEST_F(Anim, OpenPanelShowsThePanelWithItsSound) {
    eng::Object* panel = thing("panel");
    panel->setActive(false);
    eng::Object* b = thing("open");
    auto* op = b->add<OpenPanel>();
    op->panel = panel;
    op->sound = eng::AudioClip::tone("open", 700, 0.2f);
    h.frames(1);
    ASSERT_TRUE(op->button);
    ASSERT_TRUE(op->audio);
    op->button->click();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(op->audio->isPlaying());
}

// ---- SenoidalAnimation ----

TEST_F(Anim, SineWobbleAroundTheStartingPlace) {
    eng::Object* o = thing("cloud", {2, 3, 0});
    auto* s = o->add<SenoidalAnimation>();
    s->factorOfX = 0.5f;
    s->velocityInX = 2;
    s->sinInY = true;
    s->factorOfY = 1;
    s->velocityInY = 1;
    s->sinInAngle = true;
    s->rps = 1;
    s->rangeOfAngle = 20;
    h.frames(25);  // 0.5 s of phase
    EXPECT_NEAR(s->progress, 0.5f, 1e-4);
    EXPECT_NEAR(o->position().x, 2 + 0.5f * std::sin(1.0f), 1e-4);
    EXPECT_NEAR(o->position().y, 3 + std::sin(0.5f), 1e-4);
    EXPECT_NEAR(eng::deltaAngle(0, o->euler().z), 10 * std::sin(0.5f), 1e-3);
    // Moved by someone else, it goes back to wobbling around where it began.
    o->setPosition({50, 50, 0});
    h.frames(1);
    EXPECT_NEAR(o->position().x, 2, 0.6f);
}

TEST_F(Anim, DistanceGatedWobbleIsStrictAndRestartsItsPhase) {
    eng::Object* o = thing("fly", {0, 0, 0});
    eng::Object* t = thing("frog", {5, 0, 0});
    auto* s = o->add<SenoidalAnimation>();
    s->activeWithDistance = true;
    s->target = t;
    s->startValueWithDistance = true;
    s->startValue = 0.25f;
    h.frames(10);
    EXPECT_EQ(o->position(), (eng::Vec3{0, 0, 0}));  // exactly 5 away: not near
    EXPECT_FLOAT_EQ(s->progress, 0);
    t->setPosition({4.9f, 0, 0});
    h.frames(1);
    EXPECT_TRUE(s->hasCome);
    EXPECT_NEAR(s->progress, 0.25f + 0.02f, 1e-5);
    h.frames(10);
    t->setPosition({8, 0, 0});
    h.frames(1);
    EXPECT_FALSE(s->hasCome);
    t->setPosition({1, 0, 0});
    h.frames(1);
    EXPECT_NEAR(s->progress, 0.27f, 1e-5);  // the phase restarted on arrival
}

// ---- ScrollZoom ----

struct List : Anim {
    ScrollZoom* zoom = nullptr;
    TouchHandler* th = nullptr;
    eng::RectTransform* content = nullptr;
    std::vector<eng::Object*> items;
    // A window 400 wide at the screen's centre over content 1600 wide holding items at `xs`.
    void make(std::vector<float> xs, float animTime = 0) {
        h.engine().beginBuild();
        eng::Object* canvas = h.engine().create("Canvas");
        canvas->add<eng::RectTransform>();
        canvas->add<eng::Canvas>()->setScaleMode(eng::ScaleMode::ConstantPixelSize);
        eng::Object* list = h.engine().create("list", canvas);
        list->add<eng::RectTransform>()->setSizeDelta({400, 200});
        eng::Object* c = h.engine().create("content", list);
        content = c->add<eng::RectTransform>();
        content->setSizeDelta({1600, 200});
        for (size_t i = 0; i < xs.size(); ++i) {
            eng::Object* it = h.engine().create("item" + std::to_string(i), c);
            it->add<eng::RectTransform>()->setSizeDelta({100, 100});
            it->get<eng::RectTransform>()->setAnchoredPosition({xs[i], 0});
            it->add<eng::Image>();
            items.push_back(it);
        }
        auto* sr = list->add<eng::ScrollRect>();
        sr->setContent(content);
        sr->setVertical(false);
        th = list->add<TouchHandler>();
        zoom = list->add<ScrollZoom>();
        zoom->animTime = animTime;
        zoom->zoomSize = 1.5f;
        h.engine().endBuild();
    }
    float itemScreenX(int i) { return items[size_t(i)]->position().x; }
};

TEST_F(List, CentresAndZoomsTheNearestItemAtCreation) {
    make({-250, 100, 400});
    EXPECT_EQ(zoom->panelSizes.size(), 3u);
    h.frames(2);
    float centre = zoom->windowCentre().x;
    EXPECT_NEAR(itemScreenX(1), centre, 1e-2);  // animTime 0: at once
    EXPECT_NEAR(items[1]->localScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(items[0]->localScale().x, 1, 1e-4);
}

TEST_F(List, ATieKeepsTheEarlierChild) {
    make({-150, 150});
    h.frames(2);
    EXPECT_NEAR(itemScreenX(0), zoom->windowCentre().x, 1e-2);
}

TEST_F(List, TouchEndSnapsTouchMoveOnlyZooms) {
    make({-300, 0, 300}, 0.1f);
    h.frames(10);
    // Scroll so that the third item is nearest, as a drag would.
    content->object().setPosition(content->object().position() + eng::Vec3{-220, 0, 0});
    th->touchMovedCallback(0, {});
    h.frames(5);
    EXPECT_NEAR(items[2]->localScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(items[0]->localScale().x, 1, 1e-4);
    EXPECT_GT(std::fabs(itemScreenX(2) - zoom->windowCentre().x), 10);  // not centred yet
    th->touchEndedCallback(0, {});
    h.seconds(0.2);
    EXPECT_NEAR(itemScreenX(2), zoom->windowCentre().x, 1e-2);
}

TEST_F(List, EmptyContentDoesNothing) {
    make({});
    h.frames(2);
    EXPECT_EQ(zoom->getCloseItem(), nullptr);
    zoom->defaultPosition();
    zoom->forceToCenterOnItem(nullptr);
}

}  // namespace
