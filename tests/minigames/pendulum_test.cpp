#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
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

namespace {

// Screen fractions (from the top left) of a ball's centre.
eng::Vec2 fractionOf(Cradle& c, int i) {
    eng::Camera* cam = eng::Camera::main(c.h.engine());
    Vec3 s = cam->worldToScreen(c.ball(i).position());
    return {s.x / float(c.h.engine().screenWidth()), 1.0f - s.y / float(c.h.engine().screenHeight())};
}

// Frames until no ball moves faster than a slow drift, counted from now; -1 if not within `limit`.
double secondsToRest(Cradle& c, double limit) {
    double still = -1;
    for (int f = 0; f < int(limit * 60); ++f) {
        c.h.frames(1);
        float fastest = 0;
        for (int i = 0; i < 5; ++i) fastest = std::max(fastest, std::fabs(c.vx(i)));
        if (fastest > 0.05f) still = -1;
        else if (still < 0) still = f / 60.0;
    }
    return still;
}

}  // namespace

TEST(Pendulum, EachFingerDragsItsOwnBallAndARestingFingerFreezesNothing) {
    Cradle c;
    eng::Vec2 a = fractionOf(c, 0), b = fractionOf(c, 4);
    Vec3 a0 = c.ball(0).position(), b0 = c.ball(4).position();
    c.h.touchDown(0, a.x, a.y);
    c.h.touchDown(1, b.x, b.y);
    c.h.touchDown(2, 0.5f, 0.9f);  // a third finger resting on the floor
    c.h.frames(1);
    for (int i = 1; i <= 12; ++i) {
        c.h.touchMove(0, a.x - 0.008f * float(i), a.y);  // left
        c.h.touchMove(1, b.x + 0.008f * float(i), b.y);  // right
        c.h.touchMove(2, 0.5f, 0.9f);
        c.h.frames(1);
    }
    EXPECT_LT(c.ball(0).position().x, a0.x - 0.5f) << "the first finger's ball follows it";
    EXPECT_GT(c.ball(4).position().x, b0.x + 0.5f) << "the second finger's ball follows it";
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(c.ball(i).position().x, (float(i) - 2) * 1.47f, 0.05f) << i;
    EXPECT_EQ(c.ball(0).heldBy(), 0);
    EXPECT_EQ(c.ball(4).heldBy(), 1);

    // The second finger lifts: its ball goes, the first still drags; a cancelled touch lets go too.
    c.h.touchUp(1, b.x + 0.1f, b.y);
    c.h.frames(1);
    EXPECT_FALSE(c.ball(4).heldBy().has_value());
    EXPECT_EQ(c.ball(4).rb->constraints(), eng::FreezeRotation);
    float x = c.ball(0).position().x;
    c.h.touchMove(0, a.x - 0.12f, a.y - 0.02f);
    c.h.frames(1);
    EXPECT_LT(c.ball(0).position().x, x - 0.1f);
    c.h.input().touchCancel(1000 + 0);  // the test kit's source of finger 0
    c.h.frames(1);
    EXPECT_FALSE(c.ball(0).heldBy().has_value());
    EXPECT_EQ(c.ball(0).rb->gravityScale(), GameControllerPendulum::GRAVITY_MUL);
    EXPECT_EQ(c.h.errors(), "");
}

TEST(Pendulum, BallsNeverShowInsideEachOtherUnderSeveralFingers) {
    Cradle c;
    const float drawnDiameter = 1.32f;  // the ball picture inside its 1.47 frame
    std::mt19937 rng(11);
    struct Finger {
        bool down = false;
        float x = 0, y = 0;
        int frames = 0;
    } fingers[3];
    int inside = 0;
    for (int f = 0; f < 60 * 60; ++f) {
        for (int k = 0; k < 3; ++k) {
            Finger& fg = fingers[k];
            if (!fg.down && rng() % 30 == 0) {
                eng::Vec2 p = fractionOf(c, int(rng() % 5));
                fg = {true, p.x, p.y, int(rng() % 90) + 5};
                c.h.touchDown(k, fg.x, fg.y);
            } else if (fg.down && --fg.frames <= 0) {
                fg.down = false;
                c.h.touchUp(k, fg.x, fg.y);
            } else if (fg.down) {
                fg.x = std::clamp(fg.x + float(int(rng() % 200) - 100) / 4000.0f, 0.05f, 0.95f);
                fg.y = std::clamp(fg.y + float(int(rng() % 200) - 100) / 4000.0f, 0.05f, 0.95f);
                c.h.touchMove(k, fg.x, fg.y);
            }
        }
        c.h.frames(1);
        for (int i = 0; i + 1 < 5; ++i)
            inside += Vec3::distance(c.ball(i).position(), c.ball(i + 1).position()) < drawnDiameter - 0.05f;
    }
    EXPECT_EQ(inside, 0) << "ball pairs drawn inside each other, in frames";
    EXPECT_EQ(c.h.errors(), "");
}

TEST(Pendulum, TheRowComesToRestSoonAfterAPull) {
    struct Case {
        int ball;
        float dx, dy;  // screen fractions the finger moves over half a second
    } cases[] = {{0, -0.12f, -0.08f}, {2, 0.10f, -0.15f}, {4, 0.12f, -0.08f}};
    for (const Case& k : cases) {
        Cradle c;
        eng::Vec2 p = fractionOf(c, k.ball);
        c.h.touchDown(0, p.x, p.y);
        c.h.frames(1);
        for (int i = 1; i <= 30; ++i) {
            c.h.touchMove(0, p.x + k.dx * float(i) / 30, p.y + k.dy * float(i) / 30);
            c.h.frames(1);
        }
        c.h.touchUp(0, p.x + k.dx, p.y + k.dy);
        double rest = secondsToRest(c, 40);
        EXPECT_GE(rest, 3.0) << "ball " << k.ball << ": the row swings a while";
        EXPECT_GT(rest, 0) << "ball " << k.ball << ": still swinging after 40 s";
        EXPECT_LE(rest, 22.0) << "ball " << k.ball;
    }
}

TEST(Pendulum, TheStageCoversTheViewOnEveryScreenShape) {
    for (auto [w, h] : {std::pair{1280, 720}, {1024, 768}, {1280, 1024}, {800, 1280}, {2560, 1080}}) {
        testkit::HeadlessOptions o;
        o.width = w;
        o.height = h;
        testkit::Headless hl(o);
        hl.engine().setBuildList({{"PendulumLandscape", pendulum::buildPendulumScene}});
        hl.engine().loadSceneNow(0);
        hl.frames(3);
        eng::Camera* cam = eng::Camera::main(hl.engine());
        eng::Object* bg = hl.engine().find("background");
        ASSERT_TRUE(cam && bg);
        auto* sr = bg->get<eng::SpriteRenderer>();
        eng::Vec2 half = sr->drawnSize() * bg->localScale().x * 0.5f;
        float vh = cam->orthographicSize(), vw = vh * cam->aspect();
        Vec3 at = bg->position() - cam->object().position();
        EXPECT_LE(at.x - half.x, -vw) << w << "x" << h;
        EXPECT_GE(at.x + half.x, vw) << w << "x" << h;
        EXPECT_LE(at.y - half.y, -vh) << w << "x" << h;
        EXPECT_GE(at.y + half.y, vh) << w << "x" << h;
    }
}

// A ball pulled out to the side swings behind the frame's posts, not in front of them.
TEST(Pendulum, TheRowSwingsBehindThePosts) {
    Cradle c;
    std::vector<int> posts;
    for (auto& o : c.h.engine().objects())
        if (o->name == "post")
            if (auto* sr = o->get<eng::SpriteRenderer>()) posts.push_back(sr->sortingOrder());
    ASSERT_EQ(posts.size(), 2u);
    for (int i = 0; i < 5; ++i)
        for (eng::Renderable* r : c.ball(i).object().getAllInChildren<eng::Renderable>())
            for (int p : posts) EXPECT_LT(r->sortingOrder(), p) << "ball " << i;
}
