#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "minigames/dino/dino.h"
#include "minigames/dino/dino_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

// An empty scene to leave to.
void buildEmpty(eng::Engine& e) { e.create("nothing"); }

struct DinoGame {
    testkit::Headless h;
    GameControllerDinoMeteorite* gc = nullptr;

    explicit DinoGame(uint32_t seed = 1) : h(options(seed)) {
        h.engine().setBuildList({{"DinoMeteoriteLandscape", dino::buildDinoScene}, {"Empty", buildEmpty}});
        h.engine().loadSceneNow(0);
        gc = h.engine().findComponent<GameControllerDinoMeteorite>();
        // Meteorites come only when a test drops them.
        gc->MinSpawnTime = gc->MaxSpawnTime = 10000;
        h.frames(2);
        clearSky();
    }
    static testkit::HeadlessOptions options(uint32_t seed) {
        testkit::HeadlessOptions o;
        o.seed = seed;
        return o;
    }
    Dino& dino() { return *gc->currentDino; }
    float x() { return dino().object().position().x; }
    std::string anim() { return dino().spineDino->currentAnimationName(0); }
    void clearSky() {
        for (eng::Object* m : gc->meteoriteParent->children()) m->setActive(false);
        for (auto& s : gc->ShadowsPooling) s->object().setActive(false);
    }
    // A meteorite from the pool (or a new one) put at a point, as the generator would.
    Meteorite& drop(Vec3 at) {
        Meteorite* m = nullptr;
        for (auto& c : gc->Meteorites)
            if (c && !c->object().activeSelf()) m = c.get();
        if (!m) {
            m = h.engine().instantiate(*gc->meteorite, gc->meteoriteParent.get())->get<Meteorite>();
            gc->Meteorites.emplace_back(m);
        }
        m->object().setPosition(at);
        m->object().setActive(true);
        m->explosion = gc->explosion;
        m->explosionParticles = gc->explosionParticles;
        m->shadow = nullptr;
        return *m;
    }
    // Drops a meteorite on the dino once its protection is over; returns after the hit's first frame.
    void hitDino() {
        for (int i = 0; i < 600 && !(gc->currentDino && dino().CanGetDMG && dino().alive); ++i) h.frames(1);
        ASSERT_TRUE(dino().CanGetDMG);
        Vec3 p = dino().object().position();
        drop({p.x, p.y + 1.2f, 0});
        for (int i = 0; i < 10 && dino().alive; ++i) h.frames(1);
        ASSERT_FALSE(dino().alive);
    }
    // Waits for the dino to be back after a hit (protected again).
    void waitBack() {
        for (int i = 0; i < 600 && !(gc->currentDino && dino().alive); ++i) h.frames(1);
    }
    int heartsShown() {
        int n = 0;
        for (auto& l : gc->lives) n += l->activeSelf();
        return n;
    }
};

}  // namespace

TEST(Dino, SceneStartsWithADinoThreeHeartsAndFallingMeteorites) {
    testkit::Headless h;
    h.engine().setBuildList({{"DinoMeteoriteLandscape", dino::buildDinoScene}});
    h.engine().loadSceneNow(0);
    h.seconds(4);
    auto* gc = h.engine().findComponent<GameControllerDinoMeteorite>();
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(gc->currentDino);
    EXPECT_EQ(gc->dinoParent->childCount(), 1);
    EXPECT_FLOAT_EQ(gc->currentDino->object().position().y, -4.59f);
    EXPECT_EQ(gc->liveCounter, 3);
    EXPECT_GE(gc->Meteorites.size(), 2u);
    EXPECT_GE(gc->dino.size(), 3u);
    EXPECT_EQ(h.errors(), "");
}

TEST(Dino, FingerSideRunsTheDinoAndTheMiddleStopsItWithoutIdle) {
    DinoGame g;
    float x0 = g.x();
    g.h.touchDown(0, 0.2f, 0.5f);
    g.h.seconds(0.5);
    EXPECT_LT(g.x(), x0 - 1.0f);
    EXPECT_EQ(g.anim(), "dino-" + g.dino().id + "-run");
    EXPECT_NEAR(g.dino().object().localEuler().y, 0, 1e-3);
    g.h.touchMove(0, 0.8f, 0.5f);
    g.h.seconds(0.5);
    EXPECT_NEAR(std::fabs(g.dino().object().localEuler().y), 180, 1e-2) << "faces right";

    // Exactly on x = 0: it stops, still in its run pose.
    g.h.touchUp(0, 0.8f, 0.5f);
    g.h.frames(1);
    g.gc->onTouchBegan(0, {2, 0});
    g.h.frames(5);
    g.gc->OnTouchPressed(0, {0, 0});
    float held = g.x();
    g.h.frames(10);
    EXPECT_FALSE(g.dino().canMove);
    EXPECT_FLOAT_EQ(g.x(), held);
    EXPECT_EQ(g.anim(), "dino-" + g.dino().id + "-run");
    // Lifting: idle.
    g.gc->onTouchEnded(0, {0, 0});
    EXPECT_EQ(g.anim(), "dino-" + g.dino().id + "-idle");
    EXPECT_EQ(g.h.errors(), "");
}

TEST(Dino, RunningPlaysFootstepsAndDust) {
    DinoGame g;
    size_t before = g.h.trace().recordsOf("clip").size();
    g.gc->onTouchBegan(0, {-2, 0});
    for (int i = 0; i < 60; ++i) {
        g.gc->OnTouchPressed(0, {-2, 0});
        g.h.frames(1);
    }
    int steps = 0;
    auto clips = g.h.trace().recordsOf("clip");
    for (size_t i = before; i < clips.size(); ++i) steps += clips[i].value("clip", "") == "Sounds/Dino/step";
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(g.dino().particleDust->isPlaying());
}

TEST(Dino, AWallStopsTheDinoAndMovingAwayFreesThatSide) {
    DinoGame g;
    auto hold = [&](Vec2 p, double s) {
        for (int i = 0; i < int(s * 60); ++i) {
            g.gc->OnTouchPressed(0, p);
            g.h.frames(1);
        }
    };
    hold({3, 0}, 4);
    EXPECT_FALSE(g.dino().right);
    EXPECT_EQ(g.anim(), "dino-" + g.dino().id + "-idle");
    float atWall = g.x();
    EXPECT_GT(atWall, 6.0f);
    EXPECT_LT(atWall, 9.0f);
    hold({3, 0}, 1);
    EXPECT_FLOAT_EQ(g.x(), atWall) << "holding towards the wall does nothing";
    hold({-3, 0}, 0.5);
    EXPECT_LT(g.x(), atWall - 1);
    EXPECT_TRUE(g.dino().right);
    hold({3, 0}, 0.3);
    EXPECT_GT(g.x(), atWall - 1) << "free to go right again";
}

TEST(Dino, BackFromAHitInsideAWallsAreaItStillStopsAtThatWall) {
    DinoGame g;
    for (int i = 0; i < 300; ++i) {
        g.gc->OnTouchPressed(0, {3, 0});
        g.h.frames(1);
    }
    ASSERT_FALSE(g.dino().right);
    float atWall = g.x();
    g.gc->onTouchEnded(0, {3, 0});
    g.hitDino();
    g.waitBack();
    g.h.frames(3);
    for (int i = 0; i < 60; ++i) {
        g.gc->OnTouchPressed(0, {3, 0});
        g.h.frames(1);
    }
    EXPECT_FALSE(g.dino().right);
    EXPECT_NEAR(g.x(), atWall, 1e-4);
    EXPECT_EQ(g.h.errors(), "");
}

TEST(Dino, AMeteoriteDuringProtectionPassesThrough) {
    DinoGame g;
    ASSERT_FALSE(g.dino().CanGetDMG) << "a new dino is protected";
    Vec3 p = g.dino().object().position();
    Meteorite& m = g.drop({p.x, p.y + 1.5f, 0});
    g.h.frames(6);
    EXPECT_TRUE(g.dino().alive);
    EXPECT_TRUE(m.object().activeSelf()) << "still falling through the dino";
    g.h.seconds(0.6);
    EXPECT_FALSE(m.object().activeSelf()) << "burst on the ground";
    EXPECT_EQ(g.gc->liveCounter, 3);
}

TEST(Dino, CharactersComeInCyclesOfThreeAndANewCycleNeverStartsWithTheLast) {
    for (uint32_t seed : {1u, 2u, 3u, 7u, 11u, 42u, 99u, 2024u}) {
        DinoGame g(seed);
        std::vector<std::string> ids{g.dino().id};
        for (int k = 0; k < 6; ++k) {
            g.gc->newDino();
            g.h.seconds(0.6);
            ids.push_back(g.dino().id);
        }
        std::set<std::string> first(ids.begin(), ids.begin() + 3), second(ids.begin() + 3, ids.begin() + 6);
        EXPECT_EQ(first.size(), 3u) << "seed " << seed;
        EXPECT_EQ(second.size(), 3u) << "seed " << seed;
        EXPECT_NE(ids[3], ids[2]) << "seed " << seed;
        EXPECT_NE(ids[6], ids[5]) << "seed " << seed;
        EXPECT_EQ(g.gc->dinoParent->childCount(), 1) << "the old dinos are gone";
    }
}

TEST(Dino, HeartsGoFromLastToFirstAndANewDinoComesHalfASecondAfterThePuff) {
    DinoGame g;
    for (int hit = 0; hit < 2; ++hit) {
        g.hitDino();
        g.waitBack();
        EXPECT_EQ(g.heartsShown(), 2 - hit);
        for (int i = 0; i < 2 - hit; ++i) EXPECT_TRUE(g.gc->lives[size_t(i)]->activeSelf()) << "heart " << i;
        EXPECT_TRUE(g.gc->touchHandler->enabled());
    }
    eng::Ref<Dino> old = g.gc->currentDino;
    std::string oldId = old->id;
    g.hitDino();
    // Wait for the puff: the old dino goes.
    double puff = -1, fresh = -1;
    eng::Engine& e = g.h.engine();
    for (int i = 0; i < 600 && fresh < 0; ++i) {
        g.h.frames(1);
        if (puff < 0 && (!g.gc->currentDino || g.gc->currentDino->object().destroying())) puff = e.time().time;
        if (puff >= 0 && g.gc->currentDino && !old && !g.gc->currentDino->object().destroying())
            fresh = e.time().time;
    }
    ASSERT_GE(puff, 0);
    ASSERT_GE(fresh, 0) << "puff at " << puff << " now " << e.time().time << " lives " << g.gc->liveCounter;
    EXPECT_NEAR(fresh - puff, 0.5, 0.02);
    EXPECT_EQ(g.heartsShown(), 3);
    EXPECT_EQ(g.gc->liveCounter, 3);
    EXPECT_NE(g.dino().id, oldId);
    EXPECT_EQ(g.h.errors(), "");
}

TEST(Dino, TheHitFreezesForATenthOfARealSecondAndEndsAtScaleOne) {
    DinoGame g;
    g.hitDino();
    eng::Engine& e = g.h.engine();
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_FLOAT_EQ(g.gc->FeddbackRed->color().a, 0.1f);
    double start = e.time().unscaledTime - e.time().unscaledDeltaTime;
    while (e.time().timeScale == 0 && e.time().unscaledTime - start < 1) g.h.frames(1);
    EXPECT_NEAR(e.time().unscaledTime - start, 0.1, 1.5 / 60);
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_FLOAT_EQ(g.gc->FeddbackRed->color().a, 0);
}

TEST(Dino, ExitOrLeavingTheSceneDuringTheFreezePutsTheClockBack) {
    enum class Cut { Exit, DisableDino, DestroyDino, LeaveScene };
    for (Cut cut : {Cut::Exit, Cut::DisableDino, Cut::DestroyDino, Cut::LeaveScene}) {
        DinoGame g;
        g.hitDino();
        eng::Engine& e = g.h.engine();
        ASSERT_EQ(e.time().timeScale, 0);
        eng::SpriteRenderer* red = g.gc->FeddbackRed.get();
        switch (cut) {
            case Cut::Exit: g.gc->Exit(); break;
            case Cut::DisableDino: g.dino().object().setActive(false); break;
            case Cut::DestroyDino: e.destroy(&g.dino().object()); break;
            case Cut::LeaveScene: e.loadScene(1); break;
        }
        g.h.frames(2);
        EXPECT_EQ(e.time().timeScale, 1) << "cut " << int(cut);
        if (cut != Cut::LeaveScene) {
            EXPECT_FLOAT_EQ(red->color().a, 0) << "cut " << int(cut);
        }
        g.h.seconds(1);
        EXPECT_EQ(e.time().timeScale, 1) << "cut " << int(cut);
        EXPECT_EQ(g.h.errors(), "") << "cut " << int(cut);
    }
}

TEST(Dino, ExitStopsTheGameAndInitStartsItAgain) {
    DinoGame g;
    g.drop({2, 3, 0});
    g.gc->Exit();
    EXPECT_FALSE(g.gc->Playing);
    EXPECT_FALSE(g.gc->object().activeSelf());
    for (eng::Object* m : g.gc->meteoriteParent->children()) EXPECT_FALSE(m->activeSelf());
    EXPECT_TRUE(g.gc->DinosUsed.empty());
    g.h.seconds(1);
    g.gc->Init();
    g.h.seconds(1);
    EXPECT_TRUE(g.gc->Playing);
    EXPECT_TRUE(g.gc->object().activeInHierarchy());
    EXPECT_EQ(g.gc->dinoParent->childCount(), 1);
    EXPECT_EQ(g.h.errors(), "");
}

TEST(Dino, TouchesBetweenTwoDinosDoNothingAndLogNothing) {
    DinoGame g;
    for (int hit = 0; hit < 3; ++hit) {
        g.hitDino();
        if (hit < 2) g.waitBack();
    }
    // Through the faint and the gap before the next dino, a finger is down and moving.
    g.h.touchDown(0, 0.3f, 0.5f);
    eng::Ref<Dino> old = g.gc->currentDino;
    for (int i = 0; i < 240 && (old || !g.gc->currentDino); ++i) {
        g.h.touchMove(0, 0.3f + 0.001f * float(i % 5), 0.5f);
        g.h.frames(1);
    }
    for (int i = 0; i < 20; ++i) {
        g.h.touchMove(0, 0.3f + 0.001f * float(i % 5), 0.5f);
        g.h.frames(1);
    }
    g.h.touchUp(0, 0.3f, 0.5f);
    g.h.frames(2);
    EXPECT_EQ(g.h.errors(), "");
}

TEST(Dino, WithOneShadowAndAMeteoriteEveryFifthOfASecondEveryMeteoriteLandsAndIsReused) {
    DinoGame g;
    for (size_t i = 1; i < g.gc->ShadowsPooling.size(); ++i) g.gc->ShadowsPooling[i]->object().setActive(false);
    g.gc->ShadowsPooling.resize(1);
    g.gc->MinSpawnTime = g.gc->MaxSpawnTime = 0.2f;
    g.gc->stopRoutines("generateMeteorites");
    g.gc->startRoutine(g.gc->generateMeteorites(), "generateMeteorites");
    size_t most = 0;
    for (int s = 0; s < 300; ++s) {
        g.h.seconds(1);
        for (auto& m : g.gc->Meteorites)
            ASSERT_GT(m->object().position().y, -6.0f) << "a meteorite fell through the ground at second " << s;
        most = std::max(most, g.gc->Meteorites.size());
    }
    EXPECT_LE(most, 16u) << "the pool stays bounded";
    EXPECT_EQ(g.gc->Meteorites.size(), most);
    EXPECT_EQ(g.h.errors(), "");
}
