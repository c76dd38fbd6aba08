#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "minigames/hamster/hamster.h"
#include "minigames/hamster/hamster_scene.h"
#include "support/headless.h"

namespace {

struct Wheel {
    mutable testkit::Headless h;
    GameControllerRunnerHamster* game = nullptr;

    explicit Wheel(int fps = 60) : h({.fps = fps}) {
        h.engine().setBuildList({{"RunnerHamsterLandscape", hamster::buildRunnerHamsterScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        game = h.engine().findComponent<GameControllerRunnerHamster>();
    }
    float dt() const { return float(h.engine().frameTime()); }
    void press() { h.touchDown(0, 0.3f, 0.6f); }
    void lift() { h.touchUp(0, 0.3f, 0.6f); }
    // Holds (pressed already) until the energy reaches t.
    void holdUntil(float t) {
        for (int i = 0; i < 100000 && game->touchTime < t && game->canTouch; ++i) h.frames(1);
    }
    int clips(const std::string& path) const {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    std::vector<double> clipTimes(const std::string& path) const {
        std::vector<double> t;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "") == path) t.push_back(r.value("t", 0.0));
        return t;
    }
    float fill() const { return game->fillTransform->localScale().y; }
    std::string bulb() const { return game->bulbAnimation->currentAnimationName(0); }
    std::string hamster() const { return game->hamsterAnimation->currentAnimationName(0); }
    // Runs until touches are taken again; the seconds it took.
    double untilSettled(double limit) {
        double t = 0;
        while (!game->canTouch && t < limit) {
            h.frames(1);
            t += dt();
        }
        return t;
    }
};

float angleDiff(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

}  // namespace

TEST(Hamster, StartsRestingWithTheBulbOffAndAnEmptyBar) {
    Wheel w;
    ASSERT_NE(w.game, nullptr);
    EXPECT_EQ(w.game->speedLevel, 0);
    EXPECT_TRUE(w.game->canTouch);
    EXPECT_FLOAT_EQ(w.game->fillMaxScaleY, 4.0f);
    EXPECT_FLOAT_EQ(w.fill(), 0.0f);
    EXPECT_EQ(w.bulb(), "idle-off");
    EXPECT_EQ(w.hamster(), "idle-dizzy");
    EXPECT_EQ(w.h.errors(), "");
}

TEST(Hamster, ATapFromEmptySetsLevelOneAndTheHamsterStopsAtOnce) {
    Wheel w;
    w.press();
    w.h.frames(1);
    EXPECT_EQ(w.game->speedLevel, 1);
    EXPECT_TRUE(w.game->isTouch);
    EXPECT_EQ(w.hamster(), "idle-running-1");
    EXPECT_TRUE(w.game->wheelAudioSource->isPlaying());
    w.lift();
    w.h.frames(2);
    EXPECT_FALSE(w.game->isTouch);
    EXPECT_EQ(w.game->speedLevel, 1);
    EXPECT_EQ(w.hamster(), "idle-dizzy");
    EXPECT_FALSE(w.game->wheelAudioSource->isPlaying());
    float angle = w.game->wheelAngle();
    w.h.seconds(1);
    EXPECT_FLOAT_EQ(w.game->wheelAngle(), angle);
    EXPECT_EQ(w.game->speedLevel, 1);
}

TEST(Hamster, HoldingFromEmptyClimbsEveryTwoSecondsAndFillsTheBarInSix) {
    Wheel w;
    w.press();
    w.h.frames(1);
    float at2 = -1, at3 = -1;
    float lastFill = 0;
    while (w.game->touchTime < 6.5f) {
        int before = w.game->speedLevel;
        w.h.frames(1);
        if (before == 1 && w.game->speedLevel == 2) at2 = w.game->touchTime;
        if (before == 2 && w.game->speedLevel == 3) at3 = w.game->touchTime;
        if (w.game->touchTime < 6) lastFill = w.fill();
    }
    EXPECT_NEAR(at2, 2.0f, w.dt());
    EXPECT_GE(at2, 2.0f - 1e-4f);
    EXPECT_NEAR(at3, 4.0f, w.dt());
    // At 6 s the wheel turns at 700 degrees per second.
    float a = w.game->wheelAngle();
    w.h.frames(1);
    EXPECT_NEAR(angleDiff(w.game->wheelAngle(), a), 700 * w.dt(), 0.01f);
    // Full at 6 s, then left as it is.
    EXPECT_NEAR(lastFill, 4.0f, 4.0f * w.dt() / 6 + 1e-3f);
    EXPECT_FLOAT_EQ(w.fill(), lastFill);
    EXPECT_EQ(w.game->speedLevel, 3);
    EXPECT_EQ(w.hamster(), "idle-running-3");
}

TEST(Hamster, ReleaseAtLevelTwoStepsDownAndTheWheelTurnsUntilEmpty) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(3.0f);
    ASSERT_EQ(w.game->speedLevel, 2);
    w.lift();
    w.h.frames(1);
    bool sawOne = false;
    while (w.game->touchTime > 0) {
        float a = w.game->wheelAngle();
        w.h.frames(1);
        if (w.game->touchTime >= 2.0f) {
            EXPECT_EQ(w.game->speedLevel, 2) << w.game->touchTime;
        }
        if (w.game->touchTime < 2.0f && w.game->touchTime > 0) {
            EXPECT_EQ(w.game->speedLevel, 1) << w.game->touchTime;
            sawOne = true;
        }
        if (w.game->touchTime > 0) {
            EXPECT_GT(angleDiff(w.game->wheelAngle(), a), 0.5f) << "the wheel keeps turning";
        }
    }
    EXPECT_TRUE(sawOne);
    w.h.frames(2);
    EXPECT_FALSE(w.game->isTouch);
    float a = w.game->wheelAngle();
    w.h.frames(10);
    EXPECT_FLOAT_EQ(w.game->wheelAngle(), a);
}

TEST(Hamster, APressDuringADrainResumesFromTheEnergyLeft) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(3.5f);
    w.lift();
    w.h.seconds(0.5);
    float left = w.game->touchTime;
    ASSERT_GT(left, 2.5f);
    ASSERT_LT(left, 3.1f);
    w.press();
    w.h.frames(1);
    EXPECT_EQ(w.game->speedLevel, 1);
    EXPECT_NEAR(w.game->touchTime, left, 1e-4f);
    w.h.frames(1);
    EXPECT_EQ(w.game->speedLevel, 2);  // one level a frame up to the energy's
    EXPECT_GT(w.game->touchTime, left);
}

TEST(Hamster, HoldingPastTwelveSecondsAtTopSpeedThrowsWithoutARelease) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(11.9f);
    EXPECT_TRUE(w.game->canTouch);
    w.holdUntil(12.1f);
    EXPECT_TRUE(w.game->isSpinning);
    EXPECT_FALSE(w.game->canTouch);
    EXPECT_EQ(w.game->hamsterAnimation->object().parent(), w.game->wheel.get());
    EXPECT_EQ(w.hamster(), "idle-dizzy");
    EXPECT_EQ(w.clips("Sounds/Hamster/dizzy-0") + w.clips("Sounds/Hamster/dizzy-1"), 1);
}

TEST(Hamster, TheBulbLightsWithinHalfAUnitOfFullAndTheGlowNeedsTwo) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(2.9f);
    EXPECT_FALSE(w.game->particleEnergyGlow->isPlaying());
    w.holdUntil(3.05f);
    EXPECT_TRUE(w.game->particleEnergyGlow->isPlaying());
    EXPECT_TRUE(w.game->audioElectic->isPlaying());
    w.holdUntil(5.2f);
    EXPECT_EQ(w.bulb(), "idle-off");
    w.holdUntil(5.26f);
    EXPECT_EQ(w.bulb(), "idle-on");
    EXPECT_GE(w.fill(), 3.5f);
    EXPECT_EQ(w.clips("Sounds/Hamster/bulb-on"), 1);
    EXPECT_TRUE(w.game->particleLigth->isEmitting());
    // A release at top speed throws; the energy drains and the bulb goes out below the line.
    w.lift();
    for (int i = 0; i < 600 && w.fill() >= 3.5f; ++i) {
        EXPECT_EQ(w.bulb(), "idle-on");
        w.h.frames(1);
    }
    EXPECT_LT(w.fill(), 3.5f);
    EXPECT_EQ(w.bulb(), "idle-off");
    EXPECT_EQ(w.clips("Sounds/Hamster/bulb-off"), 1);
    EXPECT_FALSE(w.game->particleLigth->isEmitting());
}

TEST(Hamster, VoicesOnceAtLevelTwoThenEveryTwoSecondsAtTopSpeed) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(11.5f);
    EXPECT_EQ(w.clips("Sounds/Hamster/voice-0"), 0);
    EXPECT_EQ(w.clips("Sounds/Hamster/voice-1"), 1);
    std::vector<double> top;
    for (int i = 2; i < 5; ++i)
        for (double t : w.clipTimes("Sounds/Hamster/voice-" + std::to_string(i))) top.push_back(t);
    std::sort(top.begin(), top.end());
    // Level 3 from about 4 s of energy (4.03 s into the run) to 11.5: at 0, 2, 4 and 6 seconds.
    ASSERT_EQ(top.size(), 4u);
    for (size_t i = 1; i < top.size(); ++i) EXPECT_NEAR(top[i] - top[i - 1], 2.0, 0.02);
}

TEST(Hamster, AThrowEndsExactlyAtItsStartAngleWithTouchesBack) {
    struct Case {
        int fps;
        float startAngle;  // < 0: where the run leaves it
    } cases[] = {{60, -1}, {8, -1}, {60, 359.8f}, {8, 359.8f}, {30, 0.5f}, {60, 181.0f}};
    for (auto& c : cases) {
        Wheel w(c.fps);
        w.press();
        w.h.frames(1);
        w.holdUntil(4.5f);
        ASSERT_EQ(w.game->speedLevel, 3);
        w.lift();
        if (c.startAngle >= 0) w.game->wheel->setLocalEuler({0, 0, c.startAngle});
        w.h.frames(1);
        ASSERT_TRUE(w.game->isSpinning) << c.fps;
        float start = std::fmod(w.game->spinInitialRotation.z + 360.0f, 360.0f);
        if (c.startAngle >= 0) {
            EXPECT_NEAR(start, c.startAngle, 1e-3f);
        }
        // Six seconds of slowing down and at most one settling turn at 100 degrees per second.
        double took = w.untilSettled(20);
        EXPECT_LE(took, 6 + 3.6 + 2.0 / c.fps) << c.fps << " fps from " << start;
        EXPECT_TRUE(w.game->canTouch);
        EXPECT_FALSE(w.game->isSpinning);
        EXPECT_EQ(w.game->speedLevel, 0);
        EXPECT_LT(angleDiff(w.game->wheelAngle(), start), 1e-3f) << c.fps << " fps";
        EXPECT_EQ(w.game->hamsterAnimation->object().parent(), w.game->hamsterParent.get());
        EXPECT_EQ(w.clips("Sounds/Hamster/dizzy-0") + w.clips("Sounds/Hamster/dizzy-1"), 1);
        // And the child plays again.
        w.press();
        w.h.frames(1);
        EXPECT_EQ(w.game->speedLevel, 1);
        EXPECT_EQ(w.h.errors(), "");
    }
}

TEST(Hamster, TapsDuringAThrowSqueakOneAtATimeAndChangeNothing) {
    Wheel w;
    w.press();
    w.h.frames(1);
    w.holdUntil(4.5f);
    w.lift();
    w.h.frames(2);
    ASSERT_TRUE(w.game->isSpinning);
    float energy = w.game->touchTime;
    for (int i = 0; i < 3; ++i) {
        w.press();
        w.h.frames(1);
        w.lift();
        w.h.frames(1);
    }
    EXPECT_EQ(w.clips("Sounds/Hamster/dizzy-tap"), 1);  // the squeak lasts longer than the taps
    EXPECT_TRUE(w.game->isSpinning);
    EXPECT_FALSE(w.game->canTouch);
    EXPECT_LT(w.game->touchTime, energy);
    w.h.seconds(0.5);
    w.press();
    w.h.frames(1);
    EXPECT_EQ(w.clips("Sounds/Hamster/dizzy-tap"), 2);
    w.lift();
    w.untilSettled(12);
    EXPECT_TRUE(w.game->canTouch);
}

TEST(Hamster, ExitPutsTheHamsterBackAndStopsTouches) {
    Wheel w;
    eng::Vec3 home = w.game->hamsterAnimation->object().position();
    w.press();
    w.h.frames(1);
    w.holdUntil(4.5f);
    w.lift();
    w.h.seconds(1);
    w.game->Exit();
    w.h.frames(1);
    EXPECT_FALSE(w.game->canTouch);
    EXPECT_EQ(w.game->hamsterAnimation->object().parent(), w.game->hamsterParent.get());
    eng::Vec3 p = w.game->hamsterAnimation->object().position();
    EXPECT_NEAR(p.x, home.x, 1e-4f);
    EXPECT_NEAR(p.y, home.y, 1e-4f);
}
