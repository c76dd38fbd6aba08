#include <gtest/gtest.h>

#include <set>

#include "engine/render/camera.h"
#include "minigames/knockknock/knockknock.h"
#include "minigames/knockknock/knockknock_scene.h"
#include "support/headless.h"

using eng::Vec3;

namespace {

struct Door {
    testkit::Headless h;
    DoorController* door = nullptr;
    TimbreController* bell = nullptr;

    explicit Door(uint32_t seed = 1) : h(options(seed)) {
        h.engine().setBuildList({{"KnockKnockLandscape", knockknock::buildKnockKnockScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        door = h.engine().findComponent<DoorController>();
        bell = h.engine().findComponent<TimbreController>();
    }
    static testkit::HeadlessOptions options(uint32_t seed) {
        testkit::HeadlessOptions o;
        o.seed = seed;
        return o;
    }
    // Runs an opening from its start to its end; returns the hamster shown.
    int open() {
        bell->Event();
        int shown = -1;
        for (int i = 0; i < 600 && bell->Eventing; ++i) {
            h.frames(1);
            for (size_t k = 0; k < bell->objectsHamsters.size(); ++k)
                if (bell->objectsHamsters[k]->object().activeSelf()) shown = int(k);
        }
        EXPECT_FALSE(bell->Eventing);
        return shown;
    }
    eng::Object& leaf() { return *bell->Door; }
    // Screen fractions of a world point.
    std::pair<float, float> screenOf(Vec3 w) {
        Vec3 s = eng::Camera::main(h.engine())->worldToScreen(w);
        return {s.x / float(h.engine().screenWidth()), 1.0f - s.y / float(h.engine().screenHeight())};
    }
};

}  // namespace

TEST(KnockKnock, TheFirstOpeningComesAfterThreeToFiveKnocksAndRingsInAnyMix) {
    std::set<int> counts;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        Door d(seed);
        int need = d.bell->RandomNumbTimbre;
        EXPECT_GE(need, 3);
        EXPECT_LE(need, 5);
        int taps = 0;
        while (!d.bell->Eventing && taps < 10) {
            if (taps % 2) d.bell->TouchTimbre();
            else d.door->KnockDoor();
            ++taps;
            d.h.seconds(0.5);
        }
        EXPECT_EQ(taps, need) << "seed " << seed;
        counts.insert(taps);
        EXPECT_EQ(d.h.errors(), "");
    }
    EXPECT_GE(counts.size(), 2u);
}

TEST(KnockKnock, TapsDuringAKnockOrARingAreDroppedOrQueuedOnce) {
    struct Case {
        std::vector<double> later;  // further taps, seconds after the first
        int counted;
    };
    const std::vector<Case> cases = {
        {{}, 1},           // one tap, one knock
        {{0.05}, 1},       // in the first 0.1 s: dropped
        {{0.15}, 2},       // later in the knock: queued, knocked right after
        {{0.15, 0.2}, 2},  // one queued at most
    };
    for (bool onBell : {false, true}) {
        for (const Case& c : cases) {
            Door d;
            d.bell->RandomNumbTimbre = 99;
            auto tap = [&] { onBell ? d.bell->TouchTimbre() : d.door->KnockDoor(); };
            tap();
            double at = 0;
            for (double t : c.later) {
                d.h.seconds(t - at);
                at = t;
                tap();
            }
            d.h.seconds(1.5);
            EXPECT_EQ(d.bell->bellCount, c.counted) << (onBell ? "bell" : "door") << " with " << c.later.size() << " more taps";
            EXPECT_TRUE(onBell ? d.bell->CanTouch : d.door->CanKnock);
        }
    }
}

TEST(KnockKnock, RealTapsOnTheDoorAndTheBellKnockAndRing) {
    Door d;
    d.bell->RandomNumbTimbre = 99;
    auto [dx, dy] = d.screenOf({0, -0.5f, 0});
    d.h.tap(dx, dy);
    d.h.seconds(0.5);
    auto [bx, by] = d.screenOf(d.bell->object().position());
    d.h.tap(bx, by);
    d.h.seconds(0.5);
    int knocks = 0, rings = 0;
    for (auto& r : d.h.trace().recordsOf("clip")) {
        knocks += r.value("clip", "") == "Sounds/knock";
        rings += r.value("clip", "") == "Sounds/doorbell";
    }
    EXPECT_EQ(knocks, 1);
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(d.bell->bellCount, 2);
}

TEST(KnockKnock, HamstersComeCalmFirstThenTheThreeAnnoyedOnesInAnyOrderThenTheCrossOnes) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        Door d(seed);
        EXPECT_EQ(d.open(), 0);
        std::set<int> annoyed;
        for (int level = 1; level <= 3; ++level) {
            int h = d.open();
            EXPECT_GE(h, 1);
            EXPECT_LE(h, 3);
            EXPECT_FALSE(annoyed.count(h)) << "level 3 shows the one not yet shown (seed " << seed << ")";
            annoyed.insert(h);
        }
        int cross = d.open();
        EXPECT_TRUE(cross == 4 || cross == 5) << "seed " << seed;
        EXPECT_EQ(d.h.errors(), "");
    }
}

TEST(KnockKnock, HamsterThreeOpensTheDoorHalfway) {
    Door d;
    d.bell->AngryLevel = 3;
    d.bell->AnimationUsed = {0, 1, 2};
    Vec3 start = d.leaf().localScale();
    d.bell->Event();
    d.h.seconds(1.0);
    EXPECT_TRUE(d.bell->objectsHamsters[3]->object().activeSelf());
    EXPECT_NEAR(d.leaf().localScale().x, start.x * 0.6f, 1e-3);
    EXPECT_NEAR(d.leaf().localPosition().x, -0.8f, 1e-3);
    while (d.bell->Eventing) d.h.frames(1);
    EXPECT_NEAR(d.leaf().localScale().x, start.x, 1e-3);
    EXPECT_NEAR(d.leaf().localPosition().x, 0, 1e-3);
    EXPECT_FALSE(d.bell->objectsHamsters[3]->object().activeSelf());
}

TEST(KnockKnock, HamsterFiveSplashesAndShakesThenItStartsOverAtThreeToFive) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Door d(seed);
        // As after many openings: the next count could be drawn up to nine.
        d.bell->AngryLevel = 5;
        d.bell->AnimationUsed = {0, 1, 2, 3, 4};
        d.bell->MaxBellCount = 10;
        d.bell->Event();
        EXPECT_EQ(d.bell->MaxBellCount, 11);
        d.h.seconds(1.3);
        EXPECT_TRUE(d.bell->objectsHamsters[5]->object().activeSelf());
        EXPECT_FALSE(d.bell->particleTomatoSplash->object().activeSelf());
        d.h.seconds(0.4);
        EXPECT_TRUE(d.bell->particleTomatoSplash->object().activeSelf());
        EXPECT_TRUE(eng::Camera::main(d.h.engine())->shaking());
        while (d.bell->Eventing) d.h.frames(1);
        EXPECT_FALSE(d.bell->particleTomatoSplash->object().activeSelf());
        EXPECT_EQ(d.bell->MaxBellCount, 6);
        EXPECT_TRUE(d.bell->AnimationUsed.empty());
        EXPECT_TRUE(d.bell->AngryLevel == 0 || d.bell->AngryLevel == 1);
        EXPECT_GE(d.bell->RandomNumbTimbre, 3) << "seed " << seed;
        EXPECT_LE(d.bell->RandomNumbTimbre, 5) << "seed " << seed;
        int splats = 0;
        for (auto& r : d.h.trace().recordsOf("clip")) splats += r.value("clip", "") == "Sounds/splat";
        EXPECT_EQ(splats, 1);
    }
}

TEST(KnockKnock, KnocksAndRingsDuringAnOpeningAreIgnored) {
    Door d;
    d.bell->Event();
    d.h.seconds(0.5);
    for (int i = 0; i < 5; ++i) {
        d.door->KnockDoor();
        d.bell->TouchTimbre();
        d.h.seconds(0.3);
    }
    EXPECT_EQ(d.bell->bellCount, 0);
    while (d.bell->Eventing) d.h.frames(1);
    d.h.frames(2);
    EXPECT_TRUE(d.door->CanKnock);
    EXPECT_TRUE(d.bell->CanTouch);
}

TEST(KnockKnock, DisablingTheBellHidesTheHamsterAndShutsTheDoor) {
    Door d;
    Vec3 start = d.leaf().localScale();
    d.bell->Event();
    d.h.seconds(0.6);
    d.bell->setEnabled(false);
    for (auto& h : d.bell->objectsHamsters) EXPECT_FALSE(h->object().activeSelf());
    EXPECT_EQ(d.leaf().localPosition(), Vec3(0, -0.84f, 0));
    EXPECT_EQ(d.leaf().localScale(), start);
    d.bell->setEnabled(true);
    EXPECT_FALSE(d.bell->Eventing);
    EXPECT_EQ(d.bell->bellCount, 0);
    d.h.seconds(3);
    EXPECT_EQ(d.h.errors(), "");
}

TEST(KnockKnock, ATapOnTheWallAnswersWithASoftTapAndCountsNothing) {
    Door d;
    auto [wx, wy] = d.screenOf({-6, 3, 0});
    d.h.tap(wx, wy);
    d.h.frames(2);
    int soft = 0, knocks = 0;
    for (auto& r : d.h.trace().recordsOf("clip")) {
        soft += r.value("clip", "") == "Sounds/tap-soft";
        knocks += r.value("clip", "") == "Sounds/knock";
    }
    EXPECT_EQ(soft, 1);
    EXPECT_EQ(knocks, 0);
    EXPECT_EQ(d.bell->bellCount, 0);
    // A tap on the door is no wall tap.
    auto [dx, dy] = d.screenOf({0, -0.5f, 0});
    d.h.tap(dx, dy);
    d.h.frames(2);
    soft = 0;
    for (auto& r : d.h.trace().recordsOf("clip")) soft += r.value("clip", "") == "Sounds/tap-soft";
    EXPECT_EQ(soft, 1);
}
