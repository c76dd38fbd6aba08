// The magic fingers game, played through its scene with scripted fingers.
#include <gtest/gtest.h>

#include <cmath>

#include "computer/fingerpaint/fingerpaint_scene.h"
#include "computer/fingerpaint/game_controller_particles.h"
#include "engine/audio/source.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "support/headless.h"

namespace {

using eng::Vec2;

struct FingerScene {
    testkit::Headless h{{.width = 960, .height = 540}};
    GameControllerParticles* game = nullptr;

    FingerScene() {
        h.engine().setBuildList({{fingerpaint::SCENE_NAME, fingerpaint::buildFingerPaintScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerParticles>();
        h.frames(2);
    }
    Vec2 screen(Vec2 w) {
        return h.engine().findComponent<eng::Camera>()->worldToScreen(eng::Vec3{w.x, w.y, 0}).xy();
    }
    void down(int f, Vec2 w) { h.input().touchDown(1000 + f, screen(w), f); }
    void move(int f, Vec2 w) { h.input().touchMove(1000 + f, screen(w)); }
    void up(int f, Vec2 w) { h.input().touchUp(1000 + f, screen(w)); }
    static Vec2 start(int f) { return {-3.0f + 0.9f * float(f % 6), -2.0f + 2.5f * float(f / 6)}; }
    ParticleFinger& follower(int i) { return *game->particleFingers.at(size_t(i)); }
    int liveParticles() {
        int n = 0;
        for (auto* ps : h.engine().findComponents<eng::ParticleSystem>()) n += ps->particleCount();
        return n;
    }
    // Fingers 0..count-1 go down and draw little circles for `frames` frames.
    void draw(int count, int frames) {
        for (int f = 0; f < count; ++f) down(f, start(f));
        h.frames(1);
        for (int i = 1; i <= frames; ++i) {
            for (int f = 0; f < count; ++f)
                move(f, start(f) + Vec2{0.5f * std::cos(float(i) * 0.2f), 0.5f * std::sin(float(i) * 0.2f)});
            h.frames(1);
        }
    }
};

TEST(FingerPaint, TwelveFingersAtOnceEachLeaveATrailAndHum) {
    FingerScene s;
    ASSERT_EQ(s.game->particleFingers.size(), 12u);
    s.draw(12, 30);
    for (int f = 0; f < 12; ++f) {
        EXPECT_TRUE(s.follower(f).emitting()) << f;
        EXPECT_GT(s.follower(f).particles[0]->particleCount(), 0) << f;
        EXPECT_GT(s.follower(f).audioSource->volume, 0.9f) << f;
        EXPECT_TRUE(s.follower(f).audioSource->isPlaying()) << f;
    }
    EXPECT_EQ(s.h.errors(), "");
}

TEST(FingerPaint, AThirteenthFingerLeavesNoTrail) {
    FingerScene s;
    // Finger 12 alone: nobody follows it.
    s.down(12, {0, 0});
    s.h.frames(1);
    for (int i = 1; i <= 20; ++i) {
        s.move(12, {0.1f * float(i), 0});
        s.h.frames(1);
    }
    EXPECT_EQ(s.liveParticles(), 0);
    for (int f = 0; f < 12; ++f) EXPECT_FLOAT_EQ(s.follower(f).audioSource->volume, 0.0f);
}

TEST(FingerPaint, AStillFingerIsSilentWithinAQuarterSecond) {
    FingerScene s;
    s.draw(1, 20);
    ASSERT_GT(s.follower(0).audioSource->volume, 0.5f);
    s.h.seconds(ParticleFinger::FADETIME + 0.02);  // held still
    EXPECT_FALSE(s.follower(0).emitting());
    EXPECT_FLOAT_EQ(s.follower(0).audioSource->volume, 0.0f);
}

TEST(FingerPaint, ALiftedOrCancelledFingerStopsItsTrail) {
    for (bool cancel : {false, true}) {
        FingerScene s;
        s.draw(2, 20);
        if (cancel) s.h.input().touchCancel(1000);
        else s.up(0, FingerScene::start(0));
        s.move(1, FingerScene::start(1) + Vec2{1, 1});
        s.h.frames(1);
        EXPECT_FALSE(s.follower(0).emitting()) << cancel;
        EXPECT_TRUE(s.follower(1).emitting()) << cancel;
        s.h.seconds(0.3);
        EXPECT_FLOAT_EQ(s.follower(0).audioSource->volume, 0.0f) << cancel;
    }
}

TEST(FingerPaint, ACrayonChangesEveryTrailAndItsSound) {
    FingerScene s;
    eng::Vec3 rest = s.game->crayons[3]->localPosition();
    Vec2 at = s.game->crayons[3]->position().xy();
    s.down(11, at);
    s.h.frames(1);
    s.up(11, at);
    s.h.seconds(0.25);
    EXPECT_GT(s.game->crayons[3]->localPosition().x, rest.x + 0.15f);  // pokes out, then back
    s.h.seconds(0.3);
    EXPECT_NEAR(s.game->crayons[3]->localPosition().x, rest.x, 1e-3f);
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(s.follower(f).actualParticle, 3);
        EXPECT_EQ(s.follower(f).audioSource->clip, s.follower(f).clips[3]);
    }
    // The three hums are shared between the six kinds.
    EXPECT_EQ(s.follower(0).clips[0], s.follower(0).clips[3]);
    EXPECT_NE(s.follower(0).clips[0], s.follower(0).clips[1]);
    s.draw(1, 20);
    EXPECT_GT(s.follower(0).particles[3]->particleCount(), 0);
    EXPECT_EQ(s.follower(0).particles[0]->particleCount(), 0);
}

TEST(FingerPaint, StarsTurnAlongTheMotionInDegrees) {
    EXPECT_FLOAT_EQ(ParticleFinger::FindDegree(0, 1), 0);
    EXPECT_FLOAT_EQ(ParticleFinger::FindDegree(1, 0), 90);
    EXPECT_FLOAT_EQ(ParticleFinger::FindDegree(0, -1), 180);
    EXPECT_FLOAT_EQ(ParticleFinger::FindDegree(-1, 0), 270);
    FingerScene s;
    s.down(0, {0, 0});
    s.h.frames(1);
    s.move(0, {-1, 0});  // lastPos - point = (1, 0): 90 degrees
    s.h.frames(1);
    EXPECT_FLOAT_EQ(s.follower(0).particles[0]->main.startRotation.min, 90);
}

}  // namespace
