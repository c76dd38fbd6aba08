#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "minigames/fishing/fishing.h"
#include "minigames/fishing/fishing_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

struct Pond {
    testkit::Headless h;
    MgFishingGameController* gc = nullptr;
    PoolingFishes* pool = nullptr;
    StickFishController* stick = nullptr;
    BasketController* basket = nullptr;
    const Vec2 grip{2, 2};  // where the finger holds the rod, from the hook
    Vec2 finger{};

    explicit Pond(bool quiet = true, uint32_t seed = 1) : h(options(seed)) {
        h.engine().setBuildList({{"FishingLandscape", fishing::buildFishingScene}});
        h.engine().loadSceneNow(0);
        gc = h.engine().findComponent<MgFishingGameController>();
        pool = h.engine().findComponent<PoolingFishes>();
        stick = h.engine().findComponent<StickFishController>();
        basket = stick->basket.get();
        if (quiet) pool->TimeToActiveFishJump = 1000;
        h.frames(2);
    }
    static testkit::HeadlessOptions options(uint32_t seed) {
        testkit::HeadlessOptions o;
        o.seed = seed;
        return o;
    }
    FishController& fish(int i) { return *pool->gameObjectsFishes[size_t(i)]; }
    Vec3 rod() { return stick->object().position(); }
    void grab() {
        finger = rod().xy() + grip;
        stick->onTouchBegan(0, finger);
        h.frames(1);
    }
    void hookTo(Vec3 at) {
        finger = at.xy() + grip;
        stick->onTouchPressed(0, finger);
        h.frames(1);
    }
    void hold(double s) {
        for (int i = 0; i < int(s * 60); ++i) {
            stick->onTouchPressed(0, finger);
            h.frames(1);
        }
    }
    void release() {
        stick->onTouchEnded(0, finger);
        h.frames(1);
    }
    // A fish jumps and the hook waits over it until it bites.
    void catchFish(int i, bool keepHolding = false) {
        fish(i).ScaleAndActive();
        h.seconds(fish(i).timeToScale + 0.05);
        grab();
        hookTo(fish(i).object().position());
        for (int k = 0; k < 60 && !fish(i).Fished; ++k) hold(1.0 / 60);
        ASSERT_TRUE(fish(i).Fished);
        if (!keepHolding) release();
    }
    int activeFish() {
        int n = 0;
        for (auto& f : pool->gameObjectsFishes) n += f->object().activeSelf();
        return n;
    }
    // Waits until the rod is back and free.
    void waitRodBack() {
        for (int i = 0; i < 600 && !(stick->CanMove && !stick->moving && !stick->Throw); ++i) h.frames(1);
    }
};

}  // namespace

TEST(Fishing, TheFirstJumpComesAfterThePauseAndWithOneFishThereIsNoDecoy) {
    Pond p(false);
    int happy = 0;
    auto anyJumping = [&] {
        for (auto& f : p.pool->gameObjectsFishes)
            if (f->spineFish->currentAnimationName(0) == "happy-face") return true;
        return false;
    };
    p.h.seconds(p.pool->TimeToActiveFishJump - 0.1);
    EXPECT_FALSE(anyJumping());
    p.h.seconds(0.2);
    EXPECT_TRUE(anyJumping());
    // One fish left: many jumps, never a second fish at the same time.
    for (int i = 1; i < 6; ++i) p.fish(i).object().setActive(false);
    p.pool->TimeToActiveFishJump = 0.5f;
    for (int s = 0; s < 600; ++s) {
        p.h.frames(5);
        int up = 0;
        for (int i = 1; i < 6; ++i) up += p.fish(i).object().activeSelf();
        happy += p.fish(0).spineFish->currentAnimationName(0) == "happy-face";
        ASSERT_EQ(up, 0);
    }
    EXPECT_GT(happy, 0);
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, AFishCanBeGrabbedOnlyWhileItIsUp) {
    Pond p;
    FishController& f = p.fish(1);
    // Resting: the hook over it does nothing.
    p.grab();
    p.hookTo(f.object().position());
    p.hold(1);
    EXPECT_FALSE(f.Fished);
    EXPECT_EQ(f.CountTime, 0);
    // Up: it bites after timeToGrab.
    f.ScaleAndActive();
    p.hold(f.timeToScale + 0.1 + f.timeToGrab + 0.1);
    EXPECT_TRUE(f.Fished);
    EXPECT_EQ(&f.object().parent()->get<StickFishController>()->object(), &p.stick->object()) << "on the hook";
}

TEST(Fishing, AHookThatLeavesEarlyStartsAgainFromZeroWithTheRingBackAtFull) {
    Pond p;
    FishController& f = p.fish(1);
    f.ScaleAndActive();
    p.h.seconds(f.timeToScale + 0.05);
    p.grab();
    p.hookTo(f.object().position());
    p.hold(0.1);
    EXPECT_GT(f.CountTime, 0);
    EXPECT_TRUE(p.stick->spriteFeedback->activeSelf());
    EXPECT_LT(p.stick->spriteFeedback->localScale().x, 2.5f);
    p.hookTo(f.object().position() + Vec3{0, 3.5f, 0});
    p.hold(0.1);
    EXPECT_EQ(f.CountTime, 0);
    EXPECT_FALSE(f.CanPlayerFished);
    EXPECT_FALSE(p.stick->spriteFeedback->activeSelf());
    EXPECT_FLOAT_EQ(p.stick->spriteFeedback->localScale().x, 2.5f);
}

TEST(Fishing, TheRingNeverTurnsInsideOutWithALongGrabTime) {
    Pond p;
    FishController& f = p.fish(1);
    f.timeToGrab = 0.6f;
    f.ScaleAndActive();
    p.h.seconds(f.timeToScale + 0.05);
    p.grab();
    p.hookTo(f.object().position());
    for (int i = 0; i < 40 && !f.Fished; ++i) {
        p.hold(1.0 / 60);
        if (p.stick->spriteFeedback->activeSelf()) {
            ASSERT_GE(p.stick->spriteFeedback->localScale().x, 0);
        }
    }
    EXPECT_TRUE(f.Fished);
}

TEST(Fishing, ACatchWithNoFingerDownIsCarriedToTheBasketAndTheRodComesBack) {
    Pond p;
    p.catchFish(2, true);
    // The finger lifts at once: the rod carries the fish by itself.
    p.release();
    EXPECT_TRUE(p.stick->moving);
    eng::Ref<eng::Object> fishObj(&p.fish(2).object());
    p.waitRodBack();
    EXPECT_FALSE(p.fish(2).object().activeSelf()) << "dropped into the basket";
    EXPECT_EQ(p.pool->LittleFishes.size(), 1u);
    EXPECT_NEAR(p.rod().x, p.stick->PosToRecoverStick->position().x, 1e-3);
    p.h.seconds(2);
    EXPECT_FALSE(p.basket->object().activeSelf()) << "the basket went away";
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, ACatchWithAFingerDownWaitsForTheLiftOrTheFinishZone) {
    Pond p;
    p.catchFish(0, true);
    EXPECT_TRUE(p.stick->HasFish);
    EXPECT_FALSE(p.stick->moving);
    p.hold(1);
    EXPECT_FALSE(p.stick->moving) << "the child carries it";
    EXPECT_TRUE(p.basket->object().activeSelf()) << "the basket came";
    // Into the finish zone near the basket: the rod takes over.
    Vec3 zone = p.h.engine().find("finish-zone")->position();
    for (int i = 0; i < 30 && !p.stick->moving; ++i) p.hookTo(zone);
    EXPECT_TRUE(p.stick->moving);
    p.release();
    p.waitRodBack();
    EXPECT_EQ(p.pool->LittleFishes.size(), 1u);
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, TheOtherFishStopMidJumpOutOfReachWhenOneIsCaught) {
    Pond p;
    FishController& other = p.fish(3);
    other.ScaleAndActive();
    p.h.seconds(other.timeToScale + 0.1);
    ASSERT_TRUE(other.colliderFish->enabled());
    p.catchFish(1, true);
    EXPECT_FALSE(other.colliderFish->enabled()) << "a resting fish cannot be caught";
    EXPECT_EQ(other.spineFish->sortingOrder(), 19);
    EXPECT_FLOAT_EQ(other.object().localScale().x, 0.75f);
    EXPECT_EQ(other.spineFish->currentAnimationName(0), "worried-face");
}

TEST(Fishing, OnlyAHookedFishDropsIntoTheBasket) {
    Pond p;
    FishController& f = p.fish(0);
    f.ScaleAndActive();
    p.h.seconds(f.timeToScale + 0.1);
    // The basket comes over a fish that is up but not hooked.
    p.basket->object().setActive(true);
    p.basket->object().setPosition(f.object().position() - Vec3{0, 0.55f, 0});
    p.h.frames(5);
    EXPECT_TRUE(f.object().activeSelf());
    EXPECT_FALSE(f.Fished);
    EXPECT_TRUE(p.pool->LittleFishes.empty());
}

TEST(Fishing, TheBasketOfTheNextCatchWaitsForItsOwnFish) {
    Pond p;
    p.catchFish(0);
    // While the basket goes away, the next fish is caught.
    for (int i = 0; i < 300 && p.basket->Hasfish == false; ++i) p.h.frames(1);
    p.waitRodBack();
    p.catchFish(1, true);
    EXPECT_TRUE(p.basket->object().activeSelf());
    p.hold(1.2);
    EXPECT_TRUE(p.basket->object().activeSelf()) << "it stays until the fish comes";
    p.release();
    p.waitRodBack();
    EXPECT_EQ(p.pool->LittleFishes.size(), 2u);
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, TheLastFishBringsANewSetOneEveryThreeTenthsAfterAPause) {
    Pond p;
    for (int i = 0; i < 5; ++i) p.fish(i).object().setActive(false);
    p.catchFish(5);
    // Waits for the drop, then the set comes back.
    for (int i = 0; i < 600 && p.activeFish() > 0; ++i) p.h.frames(1);
    ASSERT_EQ(p.activeFish(), 0) << "the last fish dropped";
    for (int i = 0; i < 600 && p.activeFish() == 0; ++i) p.h.frames(1);
    double first = p.h.engine().time().time;
    EXPECT_EQ(p.activeFish(), 1);
    std::vector<double> times{first};
    for (int i = 0; i < 600 && p.activeFish() < 6; ++i) {
        int before = p.activeFish();
        p.h.frames(1);
        if (p.activeFish() > before) times.push_back(p.h.engine().time().time);
    }
    ASSERT_EQ(times.size(), 6u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.3, 0.02);
    p.h.seconds(1);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.fish(i).object().localScale().x, 0.75f, 1e-3);
}

TEST(Fishing, FiveInTheBasketKeepsSixSmallFishEachNearerThanTheLast) {
    Pond p;
    std::vector<eng::Object*> made;
    for (int i = 0; i < 7; ++i) {
        eng::Object* o = p.h.engine().create("little");
        made.push_back(o);
        p.pool->AddLittleFish(o);
    }
    p.h.frames(1);
    EXPECT_EQ(p.pool->LittleFishes.size(), 7u - 0u - 1u);
    EXPECT_EQ(p.pool->LittleFishes.front().get(), made[1]) << "the oldest went";
    // Real catches place each small fish 0.01 nearer.
    Pond q;
    float z0 = q.pool->littlefishesFix;
    q.catchFish(0);
    q.waitRodBack();
    q.catchFish(1);
    q.waitRodBack();
    ASSERT_EQ(q.pool->LittleFishes.size(), 2u);
    EXPECT_NEAR(q.pool->LittleFishes[0]->localPosition().z, z0, 1e-4);
    EXPECT_NEAR(q.pool->LittleFishes[1]->localPosition().z, z0 - 0.01f, 1e-4);
}

TEST(Fishing, ARestartPutsEverythingBack) {
    Pond p;
    p.catchFish(0);
    p.waitRodBack();
    p.gc->Restart();
    p.h.frames(2);
    EXPECT_TRUE(p.pool->LittleFishes.empty());
    EXPECT_EQ(p.activeFish(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p.fish(i).object().localScale().x, 0.75f, 1e-3);
        EXPECT_NEAR(p.fish(i).object().position().x, p.pool->FishPositions[size_t(i)]->position().x, 1e-3);
        EXPECT_FALSE(p.fish(i).Fished);
    }
    EXPECT_NEAR(p.rod().x, p.stick->PosToRecoverStick->position().x, 1e-3);
    EXPECT_FALSE(p.basket->object().activeSelf());
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, AMinuteOfRandomDragsLandsEveryCaughtFishInTheBasket) {
    Pond p(false, 3);
    p.pool->TimeToActiveFishJump = 0.8f;
    float z0 = p.pool->littlefishesFix;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-8, 8), y(-4.5f, 2);
    std::vector<bool> was(6, false);
    int catches = 0;
    bool held = false;
    Vec3 target{};
    for (int f = 0; f < 60 * 60; ++f) {
        if (f % 40 == 0) {
            if (held) p.release();
            held = rng() % 3 != 0;
            if (held) p.grab();
            // Often over a fish, as a child aims.
            target = rng() % 2 ? p.fish(int(rng() % 6)).object().position() : Vec3{x(rng), y(rng), 0};
        }
        if (held) p.hookTo(target + Vec3{0.02f * float(f % 3), 0, 0});
        else p.h.frames(1);
        for (int i = 0; i < 6; ++i) {
            bool now = p.fish(i).Fished;
            catches += now && !was[size_t(i)];
            was[size_t(i)] = now;
        }
    }
    if (held) p.release();
    p.pool->TimeToActiveFishJump = 1000;
    p.h.seconds(4);
    int drops = int(std::lround((z0 - p.pool->littlefishesFix) / 0.01f));
    EXPECT_GT(catches, 0);
    EXPECT_EQ(drops, catches) << "every caught fish reached the basket";
    EXPECT_TRUE(p.stick->CanMove) << "the rod is free again";
    EXPECT_FALSE(p.stick->moving);
    EXPECT_EQ(p.h.errors(), "");
}

TEST(Fishing, ATapThatMissesTheRodRipplesOnTheWaterAndTapsSoftlyAbove) {
    Pond p;
    auto count = [&](const char* clip) {
        int n = 0;
        for (auto& r : p.h.trace().recordsOf("clip")) n += r.value("clip", "") == clip;
        return n;
    };
    auto* ripples = p.h.engine().findComponent<PondRipples>();
    ASSERT_NE(ripples, nullptr);
    ripples->onTouchBegan(0, {-2, -4.6f});
    p.h.frames(1);
    EXPECT_EQ(count("Sounds/bubble"), 1);
    EXPECT_TRUE(ripples->ripple->isPlaying());
    ripples->onTouchBegan(0, {-2, 3.5f});
    p.h.frames(1);
    EXPECT_EQ(count("Sounds/tap-soft"), 1);
    // On the rod: the rod's own business.
    ripples->onTouchBegan(0, p.rod().xy() + p.grip);
    p.h.frames(1);
    EXPECT_EQ(count("Sounds/bubble") + count("Sounds/tap-soft"), 2);
}
