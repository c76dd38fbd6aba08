#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/render/camera.h"
#include "minigames/ducks/ducks.h"
#include "minigames/ducks/ducks_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

struct Stall {
    testkit::Headless h;
    GameControllerMgDuckShooter* gc = nullptr;

    explicit Stall(uint32_t seed = 1, bool quiet = true) : h(options(seed)) {
        h.engine().setBuildList({{"DuckShooterLandscape", ducks::buildDuckShooterScene}});
        h.engine().loadSceneNow(0);
        gc = h.engine().findComponent<GameControllerMgDuckShooter>();
        h.frames(2);
        if (quiet) {
            // Only the ducks a test places.
            gc->stopRoutines("generateDucks");
            for (eng::Object* d : gc->duckParent->children()) h.engine().destroy(d);
            h.frames(1);
        }
        waitReady();
    }
    static testkit::HeadlessOptions options(uint32_t seed) {
        testkit::HeadlessOptions o;
        o.seed = seed;
        return o;
    }
    bool ready() { return gc->CanThrow && gc->touchHandler->enabled() && gc->currentTomato; }
    void waitReady() {
        for (int i = 0; i < 120 && !ready(); ++i) h.frames(1);
    }
    // A duck made as the generator makes one; it stands still at `at` once placed.
    Duck& addDuck(Vec3 at, bool still = true) {
        eng::Object* o = h.engine().instantiate(*gc->duck, gc->duckParent.get());
        Duck* d = o->get<Duck>();
        d->gc = gc;
        d->splashParticles = gc->splashParticles;
        d->kingParticles = gc->kingParticles;
        d->kingHit = gc->KingDuckHit;
        d->x1 = gc->x1;
        d->x2 = gc->x2;
        d->y1 = gc->y1;
        d->y2 = gc->y2;
        d->y3 = gc->y3;
        if (still) d->xSpeed = d->ySpeed = d->xSpeedKing = d->ySpeedKing = 0;
        h.frames(1);
        if (still) o->setPosition(at);
        return *d;
    }
    int activeSplats() {
        int n = 0;
        for (auto& s : gc->SplashEffectsPooling) n += s->activeSelf();
        return n;
    }
    int clips(const std::string& path) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    bool hit(const Duck& d) { return d.object().child(2)->activeSelf() && !d.move; }
};

}  // namespace

TEST(DuckShooter, ATomatoRollsInAndDucksComeAlongTheLanes) {
    Stall s(1, false);
    ASSERT_NE(s.gc, nullptr);
    ASSERT_TRUE(s.ready());
    EXPECT_NEAR(s.gc->currentTomato->position().x, 0, 1e-4);
    int active = 0;
    for (auto& t : s.gc->tomatosObjects) active += t->activeSelf();
    EXPECT_EQ(active, 1);
    EXPECT_GE(s.clips("Sounds/Ducks/roll"), 1);
    s.h.seconds(8);
    EXPECT_GE(s.gc->duckParent->childCount(), 2);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(DuckShooter, TapsOnTheCounterAndTapsWhileATomatoFliesThrowNothing) {
    Stall s;
    eng::Object* ready = s.gc->currentTomato.get();
    // On the counter line and below it: the tomato only wobbles, with a soft sound.
    for (float y : {-1.6f, -3.0f}) {
        s.gc->onTouchBegan(0, {2, y});
        s.h.seconds(0.4);
        EXPECT_TRUE(s.gc->CanThrow);
        EXPECT_EQ(s.gc->currentTomato.get(), ready);
        EXPECT_NEAR(ready->position().y, -2.9f, 1e-4);
        EXPECT_NEAR(ready->localScale().x, 1, 1e-4);
    }
    EXPECT_EQ(s.clips("Sounds/tap-soft"), 2);
    EXPECT_EQ(s.clips("Sounds/whoosh"), 0);

    // A throw, and taps during its flight.
    s.gc->onTouchBegan(0, {-3, 2.5f});
    EXPECT_FALSE(s.gc->CanThrow);
    s.h.frames(3);
    s.gc->onTouchBegan(0, {4, 1});
    s.h.frames(3);
    s.gc->onTouchBegan(0, {4, 1});
    EXPECT_EQ(s.clips("Sounds/whoosh"), 1);
    s.h.seconds(0.3);
    EXPECT_EQ(s.activeSplats(), 1) << "the one throw missed";
    EXPECT_FALSE(ready->activeSelf());
    EXPECT_FALSE(s.gc->touchHandler->enabled()) << "off while the next tomato rolls in";
    s.waitReady();
    EXPECT_TRUE(s.ready());
    EXPECT_NE(s.gc->currentTomato.get(), ready);
}

TEST(DuckShooter, ARealTapAboveTheCounterThrowsTheTomatoThere) {
    Stall s;
    eng::Camera* cam = eng::Camera::main(s.h.engine());
    Vec3 sp = cam->worldToScreen({3, 2, 0});
    float fx = sp.x / float(s.h.engine().screenWidth()), fy = 1.0f - sp.y / float(s.h.engine().screenHeight());
    eng::Object* t = s.gc->currentTomato.get();
    s.h.tap(fx, fy);
    s.h.seconds(0.3);
    EXPECT_FALSE(t->activeSelf());
    ASSERT_EQ(s.activeSplats(), 1);
    for (auto& sp : s.gc->SplashEffectsPooling)
        if (sp->activeSelf()) {
            EXPECT_NEAR(sp->position().x, 3, 0.05f);
            EXPECT_NEAR(sp->position().y, 2, 0.05f);
            EXPECT_NEAR(sp->position().z, 5, 0.05f);
        }
}

TEST(DuckShooter, ATomatoThatHitsADuckNeverMakesTheMissSplat) {
    Stall s;
    Duck& d = s.addDuck({3, 0.8f, 5});
    ASSERT_FALSE(d.isKing);
    eng::Object* thrown = s.gc->currentTomato.get();
    s.gc->onTouchBegan(0, {3, 0.8f});
    s.h.seconds(0.5);
    EXPECT_TRUE(s.hit(d));
    EXPECT_FALSE(thrown->activeSelf());
    EXPECT_EQ(s.activeSplats(), 1);
    EXPECT_EQ(s.clips("Sounds/splat"), 1) << "the hit's splat only";
    EXPECT_EQ(s.clips("Sounds/Ducks/quack"), 1);
    eng::Ref<eng::Object> duckObj(&d.object());
    s.h.seconds(0.5);
    EXPECT_TRUE(duckObj) << "still flipping";
    s.h.seconds(0.5);
    EXPECT_FALSE(duckObj) << "gone 0.9 s after the hit";
    EXPECT_EQ(s.h.errors(), "");
}

TEST(DuckShooter, TwoOverlappingDucksAndOneTomatoOneFallsAndPlayGoesOn) {
    Stall s;
    Duck& a = s.addDuck({-2, 0.8f, 5});
    Duck& b = s.addDuck({-2, 0.8f, 5});
    eng::Object* thrown = s.gc->currentTomato.get();
    s.gc->onTouchBegan(0, {-2, 0.8f});
    s.h.seconds(0.4);
    EXPECT_NE(s.hit(a), s.hit(b)) << "one tomato knocks over one duck";
    Duck& standing = s.hit(a) ? b : a;
    EXPECT_FALSE(thrown->activeSelf()) << "the thrown tomato is not brought back";
    s.waitReady();
    ASSERT_TRUE(s.ready());
    EXPECT_NE(s.gc->currentTomato.get(), thrown);
    int active = 0;
    for (auto& t : s.gc->tomatosObjects) active += t->activeSelf();
    EXPECT_EQ(active, 1);
    // The next tomato flies and knocks over the other duck; then the one after that is ready too.
    s.gc->onTouchBegan(0, {-2, 0.8f});
    s.h.seconds(0.4);
    EXPECT_TRUE(s.hit(standing));
    s.waitReady();
    EXPECT_TRUE(s.ready());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(DuckShooter, AboutOneDuckInEightIsAKingAnnouncedFromItsSide) {
    Stall s(5);
    int kings = 0, total = 400;
    for (int i = 0; i < total; ++i) {
        Duck& d = s.addDuck({}, false);
        if (d.isKing) {
            ++kings;
            EXPECT_FLOAT_EQ(s.gc->NewSpecialDuck->panStereo, d.spawnRight ? 0.75f : -0.75f);
            EXPECT_TRUE(s.gc->NewSpecialDuck->isPlaying());
            EXPECT_TRUE(d.object().child(1)->activeSelf());
            EXPECT_FALSE(d.object().child(0)->activeSelf());
        } else {
            EXPECT_TRUE(d.object().child(0)->activeSelf());
        }
        s.h.engine().destroy(&d.object());
    }
    EXPECT_GT(kings, total / 8 - 20);
    EXPECT_LT(kings, total / 8 + 20);
}

TEST(DuckShooter, HittingTheKingSetsOffTheLights) {
    Stall s;
    Duck* king = nullptr;
    for (int i = 0; i < 200 && !king; ++i) {
        Duck& d = s.addDuck({1, 2, 5});
        if (d.isKing) king = &d;
        else s.h.engine().destroy(&d.object());
    }
    ASSERT_NE(king, nullptr);
    s.h.frames(1);
    s.gc->onTouchBegan(0, {1, 2});
    s.h.seconds(0.35);
    EXPECT_TRUE(s.hit(*king));
    EXPECT_FLOAT_EQ(s.gc->FakeLigths->main.simulationSpeed, 5);
    EXPECT_EQ(s.clips("Sounds/magic"), 1);
    EXPECT_EQ(s.clips("Sounds/success"), 1);
    s.h.seconds(2);
    EXPECT_FLOAT_EQ(s.gc->FakeLigths->main.simulationSpeed, 1);
}

TEST(DuckShooter, LanesDrawAtFourSixAndEightAndTheMiddleLaneServesWithoutAFrontLane) {
    for (bool withFront : {true, false}) {
        Stall s(3);
        float front = s.gc->y3->position().y;
        if (!withFront) s.gc->y3 = nullptr;
        std::map<float, std::set<int>> ordersByLane;
        for (int i = 0; i < 60; ++i) {
            Duck& d = s.addDuck({}, false);
            int order = d.object().child(0)->get<eng::SpriteRenderer>()->sortingOrder();
            EXPECT_EQ(d.object().child(2)->get<eng::SpriteRenderer>()->sortingOrder(), order);
            ordersByLane[d.limitY->position().y].insert(order);
            EXPECT_NEAR(d.object().position().y, d.limitY->position().y, 0.05f);
            EXPECT_FLOAT_EQ(d.object().position().z, 5);
            s.h.engine().destroy(&d.object());
        }
        std::map<float, std::set<int>> expected = {{s.gc->y1->position().y, {4}}, {s.gc->y2->position().y, {6}}};
        if (withFront) expected[front] = {8};
        EXPECT_EQ(ordersByLane, expected) << (withFront ? "three lanes" : "no front lane");
    }
}

TEST(DuckShooter, DucksLeavePastTheFarEndAndStayBounded) {
    Stall s(9, false);
    int most = 0;
    for (int sec = 0; sec < 120; ++sec) {
        s.h.seconds(1);
        most = std::max(most, s.gc->duckParent->childCount());
        for (eng::Object* o : s.gc->duckParent->children())
            ASSERT_LT(std::fabs(o->position().x), 9.5f) << "a duck went past the end of its lane";
    }
    EXPECT_LE(most, 16);
    EXPECT_GE(most, 3);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(DuckShooter, AThrowWithNoFreeSplatShowsNoneAndPlayGoesOn) {
    Stall s;
    for (auto& sp : s.gc->SplashEffectsPooling) {
        sp->get<TomatoSplash>()->TimeinScene = 100;
        sp->setActive(true);
    }
    std::vector<Vec3> before;
    for (auto& sp : s.gc->SplashEffectsPooling) before.push_back(sp->position());
    eng::Object* thrown = s.gc->currentTomato.get();
    s.gc->onTouchBegan(0, {0, 3});
    s.h.seconds(0.4);
    EXPECT_FALSE(thrown->activeSelf());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(s.gc->SplashEffectsPooling[i]->position(), before[i]);
    s.waitReady();
    EXPECT_TRUE(s.ready());
    EXPECT_EQ(s.h.errors(), "");
}

TEST(DuckShooter, ExitClearsDucksTomatoesAndSplats) {
    Stall s(2, false);
    s.h.seconds(4);
    s.gc->onTouchBegan(0, {0, 3});
    s.h.seconds(0.3);
    ASSERT_GE(s.gc->duckParent->childCount(), 1);
    ASSERT_GE(s.activeSplats(), 1);
    s.gc->Exit();
    s.h.frames(1);
    EXPECT_FALSE(s.gc->object().activeSelf());
    EXPECT_EQ(s.gc->duckParent->childCount(), 0);
    for (auto& t : s.gc->tomatosObjects) EXPECT_FALSE(t->activeSelf());
    EXPECT_EQ(s.activeSplats(), 0);
    EXPECT_FALSE(s.gc->currentTomato);
    EXPECT_EQ(s.gc->AnimatedClouds->position(), Vec3(0, 0, 0));
    s.h.seconds(3);
    EXPECT_EQ(s.gc->duckParent->childCount(), 0) << "no more ducks come";
    EXPECT_EQ(s.h.errors(), "");
}
