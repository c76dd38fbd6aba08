#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/camera.h"
#include "minigames/saucer/saucer.h"
#include "minigames/saucer/saucer_scene.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

struct Farm {
    mutable testkit::Headless h;
    GameControllerMgAlienScene* gc = nullptr;
    ParallaxComponent* px = nullptr;

    explicit Farm(uint32_t seed = 1) : h({.seed = seed}) {
        h.engine().setBuildList({{"AlienAbductionLandscape", saucer::buildAlienAbductionScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        gc = h.engine().findComponent<GameControllerMgAlienScene>();
        px = h.engine().findComponent<ParallaxComponent>();
    }
    std::pair<float, float> screen(Vec2 w) const {
        eng::Camera* cam = eng::Camera::main(h.engine());
        Vec3 s = cam->worldToScreen({w.x, w.y, 0});
        return {s.x / float(h.engine().screenWidth()), 1.0f - s.y / float(h.engine().screenHeight())};
    }
    // The animals on screen that are not on their way up, left to right.
    std::vector<Animal*> visible() const {
        std::vector<Animal*> out;
        for (Animal* a : h.engine().findComponents<Animal>()) {
            float x = a->object().position().x;
            if (std::fabs(x) < 8.5f && !gc->isAbducting(a)) out.push_back(a);
        }
        std::sort(out.begin(), out.end(), [](Animal* a, Animal* b) { return a->object().position().x < b->object().position().x; });
        return out;
    }
    // The point a finger on this animal touches: what the ray there finds.
    Vec2 centre(Animal* a) const { return a->object().position().xy() + Vec2{0, 0.8f}; }
    void press(Vec2 w, int frames = 3) {
        auto [x, y] = screen(w);
        h.touchDown(0, x, y);
        h.frames(frames);
        h.touchUp(0, x, y);
        h.frames(1);
    }
    int clips(const std::string& path) const {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    int animals() const { return int(h.engine().findComponents<Animal>().size()); }
    double until(const std::function<bool()>& c, double limit) {
        double t = 0;
        while (!c() && t < limit) {
            h.frames(1);
            t += h.engine().frameTime();
        }
        return t;
    }
};

}  // namespace

TEST(Saucer, HoldingOnAnAnimalBeamsItUpOnceAndTheLandscapeWaits) {
    Farm f;
    ASSERT_NE(f.gc, nullptr);
    ASSERT_NE(f.px, nullptr);
    EXPECT_TRUE(f.px->isMoving);
    auto v = f.visible();
    ASSERT_FALSE(v.empty());
    int before = f.animals();
    f.press(f.centre(v[0]), 20);  // held for a third of a second
    EXPECT_EQ(f.gc->abducingAnimals.size(), 1u);
    EXPECT_EQ(f.clips("Sounds/zap"), 1);
    EXPECT_FALSE(f.px->isMoving);
    EXPECT_EQ(f.gc->spineUFO->currentAnimationName(0), "abdution");
    EXPECT_EQ(f.gc->ufoAudioSource->clip, f.gc->ufoClips[1]);
    // Up in half a second and one more, then gone with a flash and a pop.
    f.until([&] { return f.gc->abducingAnimals.empty(); }, 3);
    EXPECT_EQ(f.animals(), before - 1);
    EXPECT_EQ(f.clips("Sounds/pop"), 1);
    EXPECT_TRUE(f.gc->particleGetAnimal->isPlaying());
    EXPECT_EQ(f.h.errors(), "");
}

TEST(Saucer, TwoAnimalsGoUpTogetherThenTheBoostStartsAndATouchStopsIt) {
    Farm f;
    auto v = f.visible();
    ASSERT_GE(v.size(), 2u);
    Animal* a = v.front();
    Animal* b = v.back();
    f.press(f.centre(a));
    ASSERT_EQ(f.gc->abducingAnimals.size(), 1u);
    f.h.seconds(0.4);
    f.press(f.centre(b));
    ASSERT_EQ(f.gc->abducingAnimals.size(), 2u);
    // The landscape waits for both.
    while (!f.gc->abducingAnimals.empty()) {
        EXPECT_FALSE(f.px->isMoving);
        f.h.frames(1);
    }
    f.h.frames(1);
    EXPECT_TRUE(f.px->isMoving);
    EXPECT_TRUE(f.px->isBoost);
    EXPECT_EQ(f.clips("Sounds/whoosh"), 1);
    EXPECT_EQ(f.gc->spineUFO->currentAnimationName(0), "idle");
    // A touch during the boost stops it.
    auto w = f.visible();
    ASSERT_FALSE(w.empty());
    f.press(f.centre(w[w.size() / 2]));
    EXPECT_FALSE(f.px->isBoost);
    f.until([&] { return f.gc->abducingAnimals.empty(); }, 3);
    f.h.seconds(1.2);
    EXPECT_FALSE(f.px->isBoost) << "a boost lasts one second";
    EXPECT_TRUE(f.px->isMoving);
}

TEST(Saucer, AGroundPieceThatComesRoundHasFourToSevenNewAnimals) {
    Farm f;
    eng::Object* parent = f.gc->spawnParents[0].get();
    std::vector<eng::Ref<eng::Object>> old(parent->children().begin(), parent->children().end());
    ASSERT_FALSE(old.empty());
    // Piece 0 goes round after 23.6 units at 2.8 a second.
    f.h.seconds(23.6 / 2.8 + 0.2);
    std::vector<eng::Object*> now(parent->children());
    EXPECT_GE(now.size(), 4u);
    EXPECT_LE(now.size(), 7u);
    for (auto& o : old) EXPECT_FALSE(o) << "the old animals are gone";
    // Drawn lower in front.
    for (size_t i = 1; i < now.size(); ++i) {
        auto* s = now[i]->get<eng::SkeletonAnimation>();
        ASSERT_NE(s, nullptr);
        for (size_t j = 0; j < now.size(); ++j) {
            if (now[j]->position().y > now[i]->position().y + 1e-4f) {
                EXPECT_LT(now[j]->get<eng::SkeletonAnimation>()->sortingOrder(), s->sortingOrder());
            }
        }
    }
    // Every animal is on its piece, never on the screen's edge when it comes.
    for (eng::Object* o : now) EXPECT_GT(o->position().x, 9.6f);
}

TEST(Saucer, AboutThreeInTenFaceTheOtherWay) {
    Farm f;
    int mirrored = 0, total = 0;
    for (int i = 0; i < 120; ++i) {
        f.gc->SpawnAnimals(i % 2);
        for (eng::Object* o : f.gc->spawnParents[size_t(i % 2)]->children()) {
            ++total;
            mirrored += o->localScale().x < 0;
            EXPECT_NEAR(std::fabs(o->lossyScale().x), 1.0f, 1e-4f);
            EXPECT_NEAR(o->lossyScale().y, 1.0f, 1e-4f);
        }
    }
    double share = double(mirrored) / total;
    EXPECT_NEAR(share, 0.3, 0.05) << mirrored << " of " << total;
}

TEST(Saucer, WithOneBeamEffectThreeAnimalsAllArriveFlashAndGo) {
    Farm f;
    f.gc->particleGravity.resize(1);
    auto v = f.visible();
    ASSERT_GE(v.size(), 3u);
    int before = f.animals();
    for (int i = 0; i < 3; ++i) {
        auto now = f.visible();
        ASSERT_FALSE(now.empty());
        f.press(f.centre(now[size_t(i) % now.size()]));
    }
    EXPECT_EQ(f.gc->abducingAnimals.size(), 3u);
    int beams = 0;
    for (auto& a : f.gc->abducingAnimals) {
        beams += bool(a->Particle);
        EXPECT_TRUE(a->GetAnimal);
        EXPECT_TRUE(a->ParentParticles);
    }
    EXPECT_EQ(beams, 1);
    f.until([&] { return f.gc->abducingAnimals.empty(); }, 4);
    EXPECT_TRUE(f.gc->abducingAnimals.empty());
    EXPECT_EQ(f.animals(), before - 3);
    EXPECT_EQ(f.clips("Sounds/pop"), 3);
    // The beam is home again.
    EXPECT_EQ(f.gc->particleGravity[0]->object().parent(), f.gc->ParentPooling.get());
    EXPECT_EQ(f.h.errors(), "");
}

TEST(Saucer, APressOnNoAnimalSparklesSoftlyOncePerPress) {
    Farm f;
    Vec2 sky{5, 4.5f};
    auto [x, y] = f.screen(sky);
    f.h.touchDown(0, x, y);
    f.h.frames(20);
    EXPECT_EQ(f.clips("Sounds/tap-soft"), 1);
    f.h.touchUp(0, x, y);
    f.h.frames(1);
    f.press(sky);
    EXPECT_EQ(f.clips("Sounds/tap-soft"), 2);
    EXPECT_TRUE(f.gc->abducingAnimals.empty());
    EXPECT_TRUE(f.px->isMoving);
}

TEST(Saucer, AnimalsStayBoundedOverFiveMinutes) {
    Farm f;
    size_t objects = 0;
    for (int s = 0; s < 300; ++s) {
        if (s % 2 == 0) {
            auto v = f.visible();
            if (!v.empty()) f.press(f.centre(v[size_t(s) % v.size()]));
        }
        f.h.seconds(1);
        EXPECT_LE(f.animals(), 14) << "second " << s;
        if (s == 60) objects = f.h.engine().liveObjectCount();
    }
    EXPECT_LE(f.h.engine().liveObjectCount(), objects + 16);
    EXPECT_GT(f.clips("Sounds/pop"), 30);
    EXPECT_EQ(f.h.errors(), "");
}
