#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "minigames/constellations/constellations.h"
#include "minigames/constellations/constellations_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

struct Sky {
    mutable testkit::Headless h;
    GameControllerConstellations* game = nullptr;
    ConstelationLine* line = nullptr;

    explicit Sky(uint32_t seed = 1) : h({.seed = seed}) {
        h.engine().setBuildList({{"ConstellationsLandscape", constellations::buildConstellationsScene}});
        h.engine().loadSceneNow(0);
        h.frames(1);
        game = h.engine().findComponent<GameControllerConstellations>();
        line = h.engine().findComponent<ConstelationLine>();
    }
    // Runs until the stars are up and the line takes touches; the seconds it took.
    double untilReady(double limit = 10) {
        double t = 0;
        while (!line->work && t < limit) {
            h.frames(1);
            t += h.engine().frameTime();
        }
        return t;
    }
    Star& star(int i) { return *game->stars[size_t(i)]; }
    Vec2 at(int i) { return star(i).object().position().xy(); }
    // Screen fractions (from the top left) of a world point.
    std::pair<float, float> screen(Vec2 w) const {
        eng::Camera* cam = eng::Camera::main(h.engine());
        Vec3 s = cam->worldToScreen({w.x, w.y, 0});
        return {s.x / float(h.engine().screenWidth()), 1.0f - s.y / float(h.engine().screenHeight())};
    }
    void down(Vec2 w, int finger = 0) {
        auto [x, y] = screen(w);
        h.touchDown(finger, x, y);
        h.frames(2);  // a touch is pressed from its second frame
    }
    void move(Vec2 w, int finger = 0) {
        auto [x, y] = screen(w);
        h.touchMove(finger, x, y);
        h.frames(1);
    }
    void up(Vec2 w, int finger = 0) {
        auto [x, y] = screen(w);
        h.touchUp(finger, x, y);
        h.frames(1);
    }
    // A point of the sky on no star.
    Vec2 emptySky() {
        for (float x = -6; x < 7; x += 0.5f)
            for (float y = -1; y < 3.5f; y += 0.5f) {
                bool clear = true;
                for (auto& s : game->stars)
                    if (s->object().activeSelf() && Vec2::distance(s->object().position().xy(), {x, y}) < 1.3f) clear = false;
                if (clear) return {x, y};
            }
        return {0, 0};
    }
    std::string label(int i) { return star(i).txt->text(); }
    int clips(const std::string& path) const {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    // Joins the first n stars in order with one finger and lifts it.
    void joinAll() {
        down(at(0));
        for (int i = 1; i < game->starsNumber; ++i) move(at(i));
        up(at(game->starsNumber - 1));
    }
};

}  // namespace

TEST(Constellations, NoTouchIsTakenWhileTheStarsAppear) {
    Sky s;
    while (!s.star(0).object().activeSelf()) s.h.frames(1);
    ASSERT_FALSE(s.line->work);
    s.down(s.at(0));
    s.h.frames(3);
    EXPECT_EQ(s.line->comeIndex, -1);
    EXPECT_FALSE(s.star(0).linked);
    EXPECT_EQ(s.clips("Sounds/chime"), 0);
    s.up(s.at(0));
    s.untilReady();
    EXPECT_TRUE(s.line->work);
}

TEST(Constellations, JoiningRefusesTheEndStarAndANeighbourButReachesAnEarlierStarAgain) {
    Sky s;
    s.untilReady();
    s.down(s.at(0));
    EXPECT_EQ(s.line->comeIndex, 0);
    EXPECT_EQ(s.label(0), "1");
    s.move(s.at(1));
    EXPECT_EQ(s.line->comeIndex, 1);
    EXPECT_EQ(s.label(1), "2");
    s.h.frames(5);  // staying on the end star adds nothing
    s.move(s.at(0));  // a direct neighbour of the end star
    EXPECT_EQ(s.line->comeIndex, 1);
    EXPECT_EQ(s.line->StarsNumb, 3);
    s.move(s.at(2));
    EXPECT_EQ(s.line->comeIndex, 2);
    s.move(s.at(0));  // joined to 1, not to 2: reached again, with a new number
    EXPECT_EQ(s.line->comeIndex, 0);
    EXPECT_EQ(s.star(0).linkNumb, "4");
    EXPECT_EQ(s.line->positions.size(), 5u);  // four stars and the loose end
    EXPECT_TRUE(s.star(0).hasLink(1));
    EXPECT_TRUE(s.star(0).hasLink(2));
    EXPECT_EQ(s.clips("Sounds/chime"), 4);
    s.h.seconds(0.7);
    EXPECT_EQ(s.label(0), "4");
}

TEST(Constellations, ASecondFingerIsIgnoredUntilTheFirstLifts) {
    Sky s;
    s.untilReady();
    s.down(s.at(0), 0);
    s.down(s.at(1), 1);
    s.h.frames(3);
    EXPECT_EQ(s.line->comeIndex, 0);
    EXPECT_FALSE(s.star(1).linked);
    s.up(s.at(0), 0);
    s.h.frames(1);  // the second finger, still on star 1, now draws on from star 0
    EXPECT_EQ(s.line->comeIndex, 1);
    EXPECT_TRUE(s.star(1).hasLink(0));
}

TEST(Constellations, LiftingBetweenStarsSnapsTheLooseEndBack) {
    Sky s;
    s.untilReady();
    s.down(s.at(0));
    s.move(s.at(1));
    Vec2 sky = s.emptySky();
    s.move(sky);
    EXPECT_NEAR(s.line->positions.back().x, sky.x, 0.02f);
    EXPECT_NEAR(s.line->positions.back().y, sky.y, 0.02f);
    EXPECT_EQ(s.line->line->sortingLayerName(), "Defaul");
    s.up(sky);
    EXPECT_NEAR(s.line->positions.back().x, s.at(1).x, 1e-4f);
    EXPECT_NEAR(s.line->positions.back().y, s.at(1).y, 1e-4f);
    EXPECT_TRUE(s.line->work);
    // The next finger goes on from the last star.
    s.down(s.at(2));
    EXPECT_TRUE(s.star(2).hasLink(1));
}

TEST(Constellations, PopsRiseByAQuarterAndChimesByATenth) {
    // A seed whose first puzzle has six stars.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        Sky s(seed);
        if (s.game->starsNumber != 6) continue;
        std::vector<float> pops, chimes;
        int seen = 0;
        while (!s.line->work) {
            s.h.frames(1);
            int now = s.clips("Sounds/pop");
            if (now > seen) pops.push_back(s.game->audioSourceStars->pitch);
            seen = now;
        }
        EXPECT_EQ(pops, (std::vector<float>{1, 1.25f, 1.5f, 1.75f, 2, 2.25f}));
        seen = 0;
        for (int i = 0; i < 6; ++i) {
            i == 0 ? s.down(s.at(0)) : s.move(s.at(i));
            int now = s.clips("Sounds/chime");
            if (now > seen) chimes.push_back(s.line->audioSource->pitch);
            seen = now;
        }
        ASSERT_EQ(chimes.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(chimes[i], 0.8f + 0.1f * float(i), 1e-5f);
        return;
    }
    FAIL() << "no seed gave six stars";
}

TEST(Constellations, ALabelAboveFourAndAHalfShowsAtFour) {
    Sky s;
    s.untilReady();
    s.star(0).object().setPosition({-4, 3.9f, -5});
    s.h.frames(1);
    s.down(s.at(0));
    s.h.frames(1);
    EXPECT_FLOAT_EQ(s.star(0).txt->object().position().y, 4.0f);
    EXPECT_TRUE(s.star(0).txt->object().activeSelf());
    s.move(s.at(1));
    EXPECT_LT(s.star(1).txt->object().position().y, 4.5f);
    EXPECT_GT(s.star(1).txt->object().position().y, s.at(1).y);
}

TEST(Constellations, AWholeRoundBurstsJumpsFadesAndPosesANewSet) {
    Sky s;
    s.untilReady();
    s.joinAll();
    EXPECT_FALSE(s.line->work);
    EXPECT_TRUE(s.line->doAnimation);
    EXPECT_EQ(s.clips("Sounds/firework"), 1);
    EXPECT_GT(s.game->particlesParent->childCount(), 0);
    for (auto& b : s.game->bunnyCntl->spinesBunnies) EXPECT_EQ(b->currentAnimationName(0), "jump");
    // The line fades in half a second, then the next puzzle starts.
    double fade = 0;
    while (s.line->doAnimation && fade < 2) {
        s.h.frames(1);
        fade += s.h.engine().frameTime();
    }
    EXPECT_NEAR(fade, 0.5, 0.05);
    EXPECT_EQ(s.line->line->sortingLayerName(), "Back");
    EXPECT_EQ(s.line->positions.size(), 2u);
    s.h.seconds(0.2);
    EXPECT_EQ(s.game->particlesParent->childCount(), 0) << "bursts last 0.6 s";
    s.h.seconds(1.0);  // the bunnies jump for 1.6 s
    for (auto& b : s.game->bunnyCntl->spinesBunnies) EXPECT_EQ(b->currentAnimationName(0), "idle");
    s.untilReady();
    EXPECT_GE(s.game->starsNumber, 4);
    EXPECT_LE(s.game->starsNumber, 6);
    for (int i = 0; i < s.game->starsNumber; ++i) {
        EXPECT_TRUE(s.star(i).object().activeSelf());
        EXPECT_FALSE(s.star(i).linked);
    }
    // And it plays again.
    s.joinAll();
    EXPECT_TRUE(s.line->doAnimation);
    EXPECT_EQ(s.clips("Sounds/firework"), 2);
    EXPECT_EQ(s.h.log().count(eng::LogLevel::Warning), 0) << "no sorting-layer warning";
    EXPECT_EQ(s.h.errors(), "");
}

TEST(Constellations, EverySetIsPlacedWithinTwoSecondsApartAndInsideTheArea) {
    for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u}) {
        Sky s(seed);
        for (int round = 0; round < 2; ++round) {
            double t = 0;
            while (!s.game->placesReady && t < 5) {
                s.h.frames(1);
                t += s.h.engine().frameTime();
            }
            EXPECT_LE(t, 2.0) << "seed " << seed;
            auto& p = s.game->places;
            ASSERT_GE(p.size(), 4u);
            ASSERT_LE(p.size(), 6u);
            for (size_t i = 0; i < p.size(); ++i) {
                EXPECT_TRUE(s.game->colliderStarsArea->overlapPoint(p[i].xy())) << "seed " << seed;
                for (size_t j = 0; j < i; ++j) EXPECT_GT(Vec2::distance(p[i].xy(), p[j].xy()), 2.5f) << "seed " << seed;
                if (i + 1 < p.size()) {
                    EXPECT_GT(p[i].xy().length(), 2.5f) << "seed " << seed;
                }
            }
            s.untilReady();
            s.joinAll();
            s.h.seconds(0.6);
        }
    }
}

TEST(Constellations, ASkyTouchOnNoStarSparklesSoftlyAndChangesNothing) {
    Sky s;
    s.untilReady();
    Vec2 sky = s.emptySky();
    s.down(sky);
    s.h.frames(3);
    EXPECT_EQ(s.clips("Sounds/tap-soft"), 1);
    EXPECT_EQ(s.line->comeIndex, -1);
    EXPECT_EQ(s.line->fingerId, -1);
    s.up(sky);
    // On a star it is no dead end.
    s.down(s.at(0));
    EXPECT_EQ(s.clips("Sounds/tap-soft"), 1);
}

TEST(Constellations, ExitRemovesTheBurstsAndRestartPosesANewPuzzle) {
    Sky s;
    s.untilReady();
    s.joinAll();
    s.game->Exit();
    s.h.frames(1);
    EXPECT_EQ(s.game->particlesParent->childCount(), 0);
    s.game->Restart();
    EXPECT_FALSE(s.line->work);
    s.untilReady();
    EXPECT_TRUE(s.line->work);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(Constellations, ShootingStarsCrossTheSkyNowAndThenAndTwinklesPulse) {
    Sky s;
    auto* shooting = s.h.engine().findComponent<ShootingStars>();
    ASSERT_NE(shooting, nullptr);
    eng::Object* star = shooting->ShootingStar.get();
    int flights = 0;
    bool wasActive = false;
    float minX = 100, maxX = -100;
    for (int f = 0; f < 60 * 20; ++f) {
        s.h.frames(1);
        bool active = star->activeSelf();
        if (active && !wasActive) ++flights;
        if (active) {
            minX = std::min(minX, star->position().x);
            maxX = std::max(maxX, star->position().x);
            EXPECT_GE(star->position().y, shooting->RangeY1 - 1e-3f);
            EXPECT_LE(star->position().y, shooting->RangeY2 + 1e-3f);
        }
        wasActive = active;
    }
    EXPECT_GE(flights, 3);  // a pause of 1.5 to 5 s and a flight of 1.8 s
    EXPECT_LE(flights, 7);
    EXPECT_LT(minX, -9.6f);
    EXPECT_GT(maxX, 9.6f);
    auto* twinkles = s.h.engine().findComponent<StarsAnimationController>();
    ASSERT_NE(twinkles, nullptr);
    int pulsing = 0;
    for (auto& a : twinkles->starsAnimated) pulsing += a->tweener.isPlaying();
    EXPECT_EQ(pulsing, int(twinkles->starsAnimated.size()));
}
