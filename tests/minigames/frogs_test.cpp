#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/camera.h"
#include "minigames/frogs/frogs.h"
#include "minigames/frogs/frogs_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

struct FrogPond {
    mutable testkit::Headless h;
    FrogController* child = nullptr;
    FrogController* computer = nullptr;
    AI_Frog* ai = nullptr;
    AI_Frog* childDizziness = nullptr;
    FlysPoolController* pool = nullptr;

    explicit FrogPond(bool quiet = true) {
        h.engine().setBuildList({{"FrogsLandscape", frogs::buildFrogsScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        child = h.engine().find("frog-child")->get<FrogController>();
        computer = h.engine().find("frog-computer")->get<FrogController>();
        ai = h.engine().find("AI_Frog")->get<AI_Frog>();
        childDizziness = h.engine().find("frog-child-dizziness")->get<AI_Frog>();
        pool = h.engine().findComponent<FlysPoolController>();
        if (quiet) {
            // Only the fireflies a test places, and no shots of the computer's own.
            pool->setEnabled(false);
            for (auto& f : pool->fireFlies) f->object().setActive(false);
            ai->active = false;
            ai->stopRoutines("GrabingFlies");
        }
    }
    double dt() const { return h.engine().frameTime(); }
    std::pair<float, float> screen(Vec2 w) const {
        eng::Camera* cam = eng::Camera::main(h.engine());
        Vec3 s = cam->worldToScreen({w.x, w.y, 0});
        return {s.x / float(h.engine().screenWidth()), 1.0f - s.y / float(h.engine().screenHeight())};
    }
    void tap(Vec2 w) {
        auto [x, y] = screen(w);
        h.touchDown(7, x, y);
        h.frames(1);
        h.touchUp(7, x, y);
    }
    // A firefly hovering at a point, as one the computer chose.
    FireFlyController* hoverAt(Vec2 p, int i = 0) {
        FireFlyController* f = pool->fireFlies[size_t(i)].get();
        f->object().setActive(true);
        f->object().setPosition({p.x, p.y, -0.5f});
        f->initialPos = f->endPos = {p.x, p.y, -0.5f};
        f->TimeToMove = 100;
        f->Grap = false;
        f->StarMove();
        f->stoped = true;
        return f;
    }
    int clips(const std::string& path, const std::string& object = "") const {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip"))
            n += r.value("clip", "") == path && (object.empty() || r.value("object", "") == object);
        return n;
    }
    std::vector<double> clipTimes(const std::string& path, const std::string& object) const {
        std::vector<double> t;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "") == path && r.value("object", "") == object) t.push_back(r.value("t", 0.0));
        return t;
    }
    Vec2 face(FrogController* f) const { return f->object().position().xy() + Vec2{0, 2.0f}; }
    std::string anim(FrogController* f) const { return f->spineFrog->currentAnimationName(0); }
    double until(const std::function<bool()>& c, double limit) {
        double t = 0;
        while (!c() && t < limit) {
            h.frames(1);
            t += dt();
        }
        return t;
    }
};

const Vec2 kSky{-1.0f, 2.5f};

}  // namespace

TEST(Frogs, ATapShootsTheChildsFrogAndATapOverTheHomeButtonDoesNot) {
    FrogPond p;
    p.h.touchDown(7, 0.07f, 0.25f);  // the home button's corner
    p.h.frames(1);
    p.h.touchUp(7, 0.07f, 0.25f);
    p.h.frames(2);
    EXPECT_FALSE(p.child->Attacking);
    EXPECT_EQ(p.clips("Sounds/shoot"), 0);
    p.tap(kSky);
    EXPECT_TRUE(p.child->Attacking);
    EXPECT_EQ(p.anim(p.child), "mouth-open");
    EXPECT_EQ(p.clips("Sounds/shoot", "frog-child"), 1);
    p.h.frames(12);
    EXPECT_NEAR(p.child->tip().x, kSky.x, 0.05f);
    EXPECT_NEAR(p.child->tip().y, kSky.y, 0.05f);
    p.h.seconds(0.5);
    EXPECT_FALSE(p.child->Attacking);
    EXPECT_EQ(p.anim(p.child), "normal");
}

TEST(Frogs, ASecondTapIsQueuedFromATenthIntoThePullBackAndAThirdIsIgnored) {
    FrogPond p;
    p.tap(kSky);
    double t = p.dt();
    // Shooting (0.2 s) and the first tenth of the pull-back: taps are not queued.
    while (t < 0.29) {
        p.tap({2, 3});
        t += p.dt();
        EXPECT_FALSE(p.child->chain) << t;
    }
    double waited = p.until([&] { return p.child->CanChain; }, 1);
    EXPECT_LE(t + waited, 0.2 + 0.1 + 3 * p.dt());
    p.tap({3, 1});
    EXPECT_TRUE(p.child->chain);
    EXPECT_NEAR(p.child->ChainPos.x, 3, 0.02f);
    p.tap({-3, 0});  // a third tap changes nothing
    EXPECT_NEAR(p.child->ChainPos.x, 3, 0.02f);
    // The queued shot runs right after this one.
    p.until([&] { return !p.child->chain; }, 1);
    EXPECT_TRUE(p.child->Attacking);
    p.h.frames(12);
    EXPECT_NEAR(p.child->tip().x, 3, 0.05f);
    EXPECT_NEAR(p.child->tip().y, 1, 0.05f);
    EXPECT_EQ(p.clips("Sounds/shoot", "frog-child"), 2);
}

TEST(Frogs, AfterACatchAPullBackTapIsDroppedAndOneInTheLastThirdOfEatingIsCarriedOut) {
    FrogPond p;
    FireFlyController* f = p.hoverAt(kSky);
    p.tap(kSky);
    p.until([&] { return p.child->CanChain; }, 1);
    EXPECT_TRUE(f->Grap);
    EXPECT_TRUE(p.child->eating);
    p.tap({3, 3});
    EXPECT_TRUE(p.child->chain);
    p.until([&] { return !p.child->line->object().activeSelf(); }, 1);
    p.h.frames(1);
    EXPECT_FALSE(p.child->chain) << "dropped by the catch";
    EXPECT_EQ(p.anim(p.child), "eating");
    EXPECT_EQ(p.clips("Sounds/munch", "frog-child"), 1);
    EXPECT_EQ(p.clips("Sounds/collect", "frog-child"), 1);
    p.h.seconds(0.5);
    // The firefly went into the mouth within TimeMovingGrap and was hidden for reuse.
    EXPECT_FALSE(f->object().activeSelf());
    EXPECT_FALSE(f->Grap);
    EXPECT_NEAR(f->object().position().x, p.child->PosLine->position().x, 1e-3f);
    p.tap({3, 3});
    EXPECT_FALSE(p.child->chain) << "not in the first 0.7 s of eating";
    p.h.seconds(0.25);
    p.tap({-2, 1});
    EXPECT_TRUE(p.child->chain);
    p.h.seconds(0.3);
    EXPECT_TRUE(p.child->Attacking);
    EXPECT_EQ(p.anim(p.child), "mouth-open");
    p.h.frames(3);
    EXPECT_LT(p.child->tip().x, p.child->object().position().x + 4.5f);
    EXPECT_EQ(p.clips("Sounds/shoot", "frog-child"), 2);
}

TEST(Frogs, ATipOnTheOtherFrogAndAFireflySlapsAndCatches) {
    FrogPond p;
    Vec2 at = p.face(p.computer);
    FireFlyController* f = p.hoverAt(at);
    p.tap(at);
    p.h.seconds(0.25);
    EXPECT_TRUE(p.computer->mareado);
    EXPECT_TRUE(p.ai->mareado);
    EXPECT_EQ(p.anim(p.computer), "confused");
    EXPECT_TRUE(f->Grap || !f->object().activeSelf());
    EXPECT_TRUE(p.child->eating);
    EXPECT_EQ(p.clips("Sounds/splat", "frog-computer"), 1);
    EXPECT_EQ(p.clips("Sounds/splash"), 0) << "struck: the water is not splashed";
    EXPECT_EQ(p.clips("Sounds/Frogs/wobble"), 1);
}

TEST(Frogs, AFrogSlappedWhileDizzySoundsAgainWithoutANewSpell) {
    FrogPond p;
    p.tap(p.face(p.computer));
    p.until([&] { return p.ai->mareado; }, 1);
    double start = p.h.engine().time().unscaledTime;
    p.h.seconds(1.2);
    p.tap(p.face(p.computer));
    p.h.seconds(0.5);
    EXPECT_TRUE(p.ai->mareado);
    EXPECT_EQ(p.clips("Sounds/splat", "frog-computer"), 2);
    EXPECT_EQ(p.clips("Sounds/Frogs/wobble"), 1);
    // The spell ends timeMareado after the first slap.
    p.until([&] { return !p.ai->mareado; }, 3);
    EXPECT_NEAR(p.h.engine().time().unscaledTime - start, p.ai->timeMareado, 0.05);
    EXPECT_FALSE(p.computer->mareado);
    EXPECT_EQ(p.anim(p.computer), "normal");
}

TEST(Frogs, ATapOnTheChildsOwnFrogDazesNobody) {
    FrogPond p;
    p.tap(p.face(p.child));
    p.h.seconds(0.6);
    EXPECT_FALSE(p.child->mareado);
    EXPECT_FALSE(p.childDizziness->mareado);
    EXPECT_FALSE(p.computer->mareado);
    EXPECT_EQ(p.clips("Sounds/splat"), 0);
    EXPECT_EQ(p.anim(p.child), "normal");
}

TEST(Frogs, TheChildsFrogSlappedByTheComputerRecoversAfterItsSpell) {
    FrogPond p;
    Vec2 at = p.face(p.child);
    p.computer->GenLine({at.x, at.y, -0.3f});
    p.h.seconds(0.25);
    EXPECT_TRUE(p.child->mareado);
    EXPECT_TRUE(p.childDizziness->mareado);
    EXPECT_FALSE(p.ai->mareado) << "the computer's frog is not the dazed one";
    EXPECT_EQ(p.anim(p.child), "confused");
    // Dizzy, its catches are silent.
    FireFlyController* f = p.hoverAt(kSky);
    p.tap(kSky);
    p.h.seconds(0.3);
    EXPECT_TRUE(f->Grap || !f->object().activeSelf());
    EXPECT_EQ(p.clips("Sounds/collect", "frog-child"), 0);
    p.h.seconds(2.5 - 0.55 + 0.35);
    EXPECT_FALSE(p.child->mareado);
    EXPECT_FALSE(p.childDizziness->mareado);
    EXPECT_EQ(p.anim(p.child), "normal");
}

TEST(Frogs, TheComputerAimsOnlyBetweenFourAndFifteenAndItsFireflyHoversUntilTaken) {
    FrogPond p;
    FireFlyController* near = p.hoverAt({3.5f, 2}, 0);
    near->stoped = false;  // flying, very slowly
    FireFlyController* far = p.hoverAt({6.0f, 2.5f}, 1);
    far->stoped = false;
    p.ai->active = true;
    p.ai->StarGrab = 0.5f;
    p.ai->startRoutine(p.ai->GrabingFlies(), "GrabingFlies");
    p.until([&] { return far->stoped; }, 1);
    ASSERT_TRUE(far->stoped);
    EXPECT_FALSE(near->stoped);
    Vec3 held = far->object().position();
    p.h.frames(5);
    EXPECT_EQ(far->object().position(), held);
    p.h.seconds(0.3);
    EXPECT_TRUE(far->Grap || !far->object().activeSelf());
    EXPECT_TRUE(near->object().activeSelf());
    EXPECT_FALSE(near->Grap);
    EXPECT_EQ(p.clips("Sounds/collect", "frog-computer"), 1);
}

TEST(Frogs, AfterASpellTheComputerWaitsTheRestOfItsPause) {
    FrogPond p;
    p.ai->active = true;
    p.ai->StarGrab = 100;
    p.ai->startRoutine(p.ai->GrabingFlies(), "GrabingFlies");
    p.tap(p.face(p.computer));
    p.until([&] { return p.ai->mareado; }, 1);
    p.until([&] { return !p.ai->mareado; }, 4);
    double spellEnd = p.h.engine().time().unscaledTime;
    FireFlyController* f = p.hoverAt({6.0f, 2.5f});
    f->stoped = false;
    p.until([&] { return p.clips("Sounds/shoot", "frog-computer") > 0; }, 3);
    auto shots = p.clipTimes("Sounds/shoot", "frog-computer");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NEAR(shots[0] - spellEnd, p.ai->timeToStartGrab - p.ai->timeMareado, 0.05);
}

TEST(Frogs, FirefliesKeepComingForFiveMinutesAndCaughtOnesAreReused) {
    FrogPond p(false);
    int catches = 0;
    int maxActive = 0;
    for (int s = 0; s < 300; ++s) {
        if (s % 3 == 0) p.tap({float(s % 11) - 5.0f, float(s % 5)});
        p.h.seconds(1);
        int active = 0;
        for (auto& f : p.pool->fireFlies) active += f->object().activeSelf();
        maxActive = std::max(maxActive, active);
        if (s > 10) {
            EXPECT_GT(active, 0) << "second " << s;
        }
    }
    catches = p.clips("Sounds/munch");
    EXPECT_GT(catches, 5);
    EXPECT_LE(maxActive, p.pool->maxFireFliesInGame);
    EXPECT_EQ(p.h.errors(), "");
}
