#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "minigames/pendulum/pendulum.h"
#include "minigames/pendulum/pendulum_scene.h"
#include "support/headless.h"

using eng::Vec3;

namespace {

struct Cradle {
    testkit::Headless h;
    GameControllerPendulum* game = nullptr;

    Cradle() {
        h.engine().setBuildList({{"PendulumLandscape", pendulum::buildPendulumScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        game = h.engine().findComponent<GameControllerPendulum>();
    }
    Ball& ball(int i) { return *game->balls[size_t(i)]; }
    float vx(int i) { return ball(i).rb->velocity().x; }
    int clips(const std::string& path) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    // Pulls ball i sideways along its circle by `dx` and lets it go.
    void pullAndRelease(int i, float dx) {
        Ball& b = ball(i);
        b.pointerDown();
        Vec3 anchor = b.otherRb->object().position();
        Vec3 p = b.position() + Vec3{dx, 0, 0};
        Vec3 dir = (p - anchor).normalized();
        b.place(anchor + dir * b.initDist);
        h.frames(1);
        b.pointerUp();
    }
};

}  // namespace

TEST(Pendulum, SceneStartsWithFiveBallsInOneGroupAndNoKnockAtRest) {
    Cradle c;
    ASSERT_NE(c.game, nullptr);
    ASSERT_EQ(c.game->balls.size(), 5u);
    ASSERT_EQ(c.game->lines.size(), 5u);
    c.h.seconds(3);
    ASSERT_EQ(c.game->collisionGroups.size(), 1u);
    EXPECT_EQ(c.game->collisionGroups[0], (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(c.h.engine().find("crash-particles"), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.ball(i).ballState, GameControllerPendulum::BallState::Idle);
    EXPECT_EQ(c.h.errors(), "");
}

TEST(Pendulum, HandOverFollowsTheSidesOfTheMerge) {
    struct Case {
        std::vector<std::vector<int>> before;
        std::vector<float> v;         // horizontal speeds before the knock
        std::vector<float> expected;  // after
    };
    // 0.8 loss; |v| < 2.5 halved again.
    const float fast = 10, slow = 2;
    const std::vector<Case> cases = {
        // one ball (A) meets four (B): ball 0 gets B's speed, only the far ball gets A's.
        // (B's mean 0.45 x 0.8 = 0.36, halved: 0.18)
        {{{0}, {1, 2, 3, 4}}, {fast, 0.5f, 0.6f, 0.7f, 0}, {0.18f, 0.5f, 0.6f, 0.7f, fast * 0.8f}},
        // two equal sides of two (ball 4 apart) swap speeds.
        {{{0, 1}, {2, 3}, {4}}, {fast, fast, -fast, -fast, 0}, {-fast * 0.8f, -fast * 0.8f, fast * 0.8f, fast * 0.8f, 0}},
        // three of A meet two of B: both of B get A's speed, the first two of A get B's, the third keeps its own.
        {{{0, 1, 2}, {3, 4}}, {fast, fast, fast, 0, 0}, {0, 0, fast, fast * 0.8f, fast * 0.8f}},
        // a slow knock is halved again after the loss.
        {{{0}, {1, 2, 3, 4}}, {slow, 0, 0, 0, 0}, {0, 0, 0, 0, slow * 0.8f * 0.5f}},
        // exactly 2.5 after the loss is not halved.
        {{{0}, {1, 2, 3, 4}}, {3.125f, 0, 0, 0, 0}, {0, 0, 0, 0, 2.5f}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        Cradle c;
        auto& cs = cases[k];
        // Only the speeds in the table move: keep everything else still.
        for (int i = 0; i < 5; ++i) c.ball(i).rb->setVelocity({cs.v[size_t(i)], 0});
        c.game->collisionGroups = cs.before;
        c.game->newGroups = {{}};
        for (auto& g : cs.before)
            for (int i : g)
                if (g != cs.before.back() || cs.before.size() == 2 || i != 4) c.game->newGroups[0].push_back(i);
        if (cs.before.size() == 3) c.game->newGroups.push_back({4});
        c.game->CheckCollisions();
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(c.vx(i), cs.expected[size_t(i)], 1e-4) << "case " << k << " ball " << i;
        EXPECT_EQ(c.game->collisionGroups, c.game->newGroups);
    }
}

TEST(Pendulum, GrabAndReleasePlayMotionSound) {
    Cradle c;
    c.ball(1).pointerDown();
    c.h.frames(1);
    EXPECT_EQ(c.clips("Sounds/swish"), 1);
    EXPECT_EQ(c.ball(1).ballState, GameControllerPendulum::BallState::Motion);
    EXPECT_FLOAT_EQ(c.ball(1).rb->gravityScale(), 0);
    c.ball(1).pointerUp();
    c.h.frames(1);
    EXPECT_EQ(c.clips("Sounds/swish"), 2);
    EXPECT_FLOAT_EQ(c.ball(1).rb->gravityScale(), GameControllerPendulum::GRAVITY_MUL);
}

TEST(Pendulum, PulledEndBallSendsTheFarBallOutAndTheRowSettles) {
    Cradle c;
    float restX4 = c.ball(4).position().x;
    c.pullAndRelease(0, -2.0f);
    float farthest = restX4;
    bool crash = false;
    for (int f = 0; f < 120; ++f) {
        c.h.frames(1);
        farthest = std::max(farthest, c.ball(4).position().x);
        crash = crash || c.h.engine().find("crash-particles") != nullptr;
    }
    EXPECT_GT(farthest, restX4 + 0.5f) << "the far ball flies out";
    EXPECT_TRUE(crash) << "a hard knock shows its effect";
    EXPECT_GE(c.clips("Sounds/thud") + c.clips("Sounds/splat"), 1) << "crash sounds of the knocked balls";
    c.h.seconds(40);
    for (int i = 0; i < 5; ++i) EXPECT_LT(std::fabs(c.vx(i)), 0.3f) << "ball " << i << " still swinging";
    EXPECT_EQ(c.h.errors(), "");
}

TEST(Pendulum, AmbientClipEveryNineSecondsNeverTheSameTwice) {
    Cradle c;
    c.h.seconds(8.9);
    EXPECT_TRUE(c.h.trace().recordsOf("clip").empty());
    c.h.seconds(9.3);  // two routines (creation and first frame) tick side by side
    std::vector<std::string> picks;
    for (auto& r : c.h.trace().recordsOf("clip"))
        if (r.value("object", "") == "GameControllerPendulum") picks.push_back(r.value("clip", ""));
    ASSERT_EQ(picks.size(), 4u);
    for (size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]);
}

TEST(Pendulum, OverlapsAreSetApartAtRestSpacing) {
    Cradle c;
    // Ball 2 pushed close to ball 1: ball 1, measured against ball 2, moves away to the rest spacing
    // at ball 2's height.
    Vec3 p1 = c.ball(1).position();
    Vec3 p2{p1.x + 0.3f, p1.y + 0.2f, 0};
    c.ball(2).place(p2);
    c.game->AvoidOverlaps();
    EXPECT_NEAR(c.ball(1).position().x, p2.x - c.game->DISTANCE_BETWEEN_BALLS, 1e-5);
    EXPECT_NEAR(c.ball(1).position().y, p2.y, 1e-5);
    EXPECT_NEAR(c.ball(2).position().x, p2.x, 1e-5);
}

TEST(Pendulum, DragTooFarIsPutBackAndRandomDragsKeepEveryBallOnItsString) {
    Cradle c;
    Ball& b = c.ball(0);
    b.pointerDown();
    Vec3 before = b.position();
    c.game->mouseDeltaWorld = {-0.2f, 0};
    for (int f = 0; f < 40; ++f) {
        b.pointerDrag();
        c.h.frames(1);
        c.game->mouseDeltaWorld = {-0.2f, 0};
    }
    float ax = b.otherRb->object().localPosition().x;
    EXPECT_LT(std::fabs(std::fabs(ax) - std::fabs(b.object().localPosition().x)), 2.9f + 0.3f);
    EXPECT_LT(b.position().x, before.x);
    b.pointerUp();

    // A minute of wild dragging of random balls.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.6f, 0.6f);
    Ball* held = nullptr;
    for (int f = 0; f < 60 * 60; ++f) {
        if (f % 45 == 0) {
            if (held) held->pointerUp();
            held = (f / 45) % 3 == 2 ? nullptr : &c.ball(int(rng() % 5));
            if (held) held->pointerDown();
        }
        if (held) {
            c.game->mouseDeltaWorld = {d(rng), d(rng)};
            held->pointerDrag();
        }
        c.h.frames(1);
        for (int i = 0; i < 5; ++i) {
            Ball& x = c.ball(i);
            float len = Vec3::distance(x.position(), x.otherRb->object().position());
            ASSERT_NEAR(len, x.initDist, 0.15f) << "ball " << i << " frame " << f;
            ASSERT_LT(std::fabs(x.position().x), 8.0f);
        }
    }
    EXPECT_EQ(c.h.errors(), "");
}

TEST(Pendulum, FingerOnABallGrabsDragsAndReleasesIt) {
    Cradle c;
    eng::Camera* cam = eng::Camera::main(c.h.engine());
    ASSERT_NE(cam, nullptr);
    Vec3 s = cam->worldToScreen(c.ball(4).position());
    float fx = s.x / float(c.h.engine().screenWidth()), fy = 1.0f - s.y / float(c.h.engine().screenHeight());
    c.h.touchDown(0, fx, fy);
    c.h.frames(2);
    // The press itself moves nothing, wherever the pointer was before.
    EXPECT_NEAR(c.ball(4).position().x, 2 * 1.47f, 0.05f);
    EXPECT_EQ(c.ball(4).ballState, GameControllerPendulum::BallState::Motion);
    EXPECT_EQ(c.ball(4).rb->constraints(), eng::FreezeAll);
    float x0 = c.ball(4).position().x;
    for (int i = 1; i <= 10; ++i) {
        c.h.touchMove(0, fx + 0.01f * float(i), fy);
        c.h.frames(1);
    }
    EXPECT_GT(c.ball(4).position().x, x0 + 0.3f);
    c.h.touchUp(0, fx + 0.1f, fy);
    c.h.frames(2);
    EXPECT_EQ(c.ball(4).rb->constraints(), eng::FreezeRotation);
    c.h.seconds(1);
    EXPECT_NE(c.h.engine().find("crash-particles"), nullptr);
}
