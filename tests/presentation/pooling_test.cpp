// Backdrops, pools, fireworks and self-removing effects.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/auto_destroy_audio.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "presentation/pooling.h"
#include "support/headless.h"

namespace {

using eng::Vec3;

// A square screen showing 10 x 10 world units around the origin.
struct World {
    testkit::Headless h{{.width = 500, .height = 500}};
    eng::Engine& e = h.engine();
    World() {
        eng::Object* cam = e.create("Main Camera");
        cam->tag = "MainCamera";
        cam->setPosition({0, 0, -10});
        cam->add<eng::Camera>()->setOrthographicSize(5);
    }
    eng::Object* picture(const std::string& name, int wPx, int hPx, Vec3 at = {}) {
        eng::Object* o = e.create(name);
        o->setPosition(at);
        o->add<eng::SpriteRenderer>()->setSprite(eng::Sprite::fromTexture(eng::Texture::create(wPx, hPx, eng::Color::white())));
        return o;
    }
};

struct BackdropCase {
    Helpers::Parallax::ParallaxOrientation orientation;
    bool reverse;
};

class Backdrop : public ::testing::TestWithParam<BackdropCase> {};

TEST_P(Backdrop, FourUnitTilesOnATenUnitScreenWrapBehindTheLast) {
    World w;
    auto [orientation, reverse] = GetParam();
    bool x = orientation == Helpers::Parallax::ParallaxOrientation::X;
    eng::Object* bg = w.picture("backdrop", x ? 400 : 100, x ? 100 : 400);
    auto* p = bg->add<Helpers::Parallax>();
    p->parallaxType = Helpers::Parallax::ParallaxType::complete;
    p->parallaxOrientation = orientation;
    p->reverse = reverse;
    p->velocity = 1;
    w.h.frames(1);
    ASSERT_EQ(p->quantity, 4);
    ASSERT_EQ(p->tiles.size(), 4u);
    auto at = [&](int i) { return x ? p->tiles[size_t(i)]->position().x : p->tiles[size_t(i)]->position().y; };
    float sign = reverse ? -1.0f : 1.0f;
    // First at the far edge plus half a tile, the others a tile apart towards the near edge.
    EXPECT_NEAR(at(0), sign * 7, 0.05f);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(at(i - 1) - at(i), sign * 4, 0.05f);
    EXPECT_EQ(p->tiles[0]->get<Helpers::Parallax>(), nullptr);
    EXPECT_FALSE(bg->get<eng::SpriteRenderer>()->enabled());
    // The last tile passes the near edge minus half a tile after 2 s and comes in behind the first.
    w.h.seconds(2.1);
    EXPECT_NEAR(at(3), at(0) + sign * 4, 0.05f);
    std::vector<float> v;
    for (int i = 0; i < 4; ++i) v.push_back(at(i));
    std::sort(v.begin(), v.end());
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(v[size_t(i)] - v[size_t(i - 1)], 4, 0.05f);
    EXPECT_EQ(p->getState(), Helpers::Parallax::MOVE);
}

INSTANTIATE_TEST_SUITE_P(Parallax, Backdrop,
                         ::testing::Values(BackdropCase{Helpers::Parallax::ParallaxOrientation::X, false},
                                           BackdropCase{Helpers::Parallax::ParallaxOrientation::X, true},
                                           BackdropCase{Helpers::Parallax::ParallaxOrientation::Y, false},
                                           BackdropCase{Helpers::Parallax::ParallaxOrientation::Y, true}));

TEST(Parallax, WithoutAutorestartTheFirstWrapStopsTheBackdrop) {
    World w;
    eng::Object* bg = w.picture("backdrop", 400, 100);
    auto* p = bg->add<Helpers::Parallax>();
    p->parallaxType = Helpers::Parallax::ParallaxType::complete;
    p->autorestart = false;
    w.h.seconds(2.2);
    EXPECT_EQ(p->getState(), Helpers::Parallax::STOP);
    float before = p->tiles[0]->position().x;
    w.h.seconds(1);
    EXPECT_FLOAT_EQ(p->tiles[0]->position().x, before);
    p->play();
    w.h.seconds(0.5);
    EXPECT_LT(p->tiles[0]->position().x, before - 0.4f);
}

TEST(Parallax, ASimpleBackdropWrapsToItsEntryAndOneWithNoSizeStaysUnset) {
    World w;
    eng::Object* bg = w.picture("cloud", 200, 100, {0, 2, 0});
    auto* p = bg->add<Helpers::Parallax>();
    p->velocity = 10;
    w.h.seconds(0.7);  // from 0 past -6 (the left edge minus half its width)
    EXPECT_GT(bg->position().x, 4.0f);  // back at the right, at 6 and moving on
    EXPECT_FLOAT_EQ(bg->position().y, 2);

    eng::Object* empty = w.e.create("empty");
    auto* none = empty->add<Helpers::Parallax>();
    none->parallaxType = Helpers::Parallax::ParallaxType::complete;
    w.h.frames(2);
    EXPECT_FALSE(none->ready());
    EXPECT_TRUE(none->tiles.empty());
    EXPECT_EQ(w.h.errors(), "");
}

struct PoolWorld : World {
    ObjectPooling* pool = nullptr;
    eng::Object* parent = nullptr;
    PoolWorld(int size, bool grow, int max) {
        eng::Object* prefab = e.createTemplate("coin");
        prefab->add<eng::SpriteRenderer>();
        parent = e.create("Pooled");
        pool = e.create("Pool")->add<ObjectPooling>();
        pool->objectParent = parent;
        pool->pools = {{"coin", prefab, size}};
        pool->CanSpawnNews = grow;
        pool->MaxSpawnersNews = max;
        h.frames(1);
    }
    eng::Object* take(const std::string& tag = "coin") {
        eng::Object* o = pool->GetObjPool(tag);
        if (o) o->setActive(true);
        return o;
    }
};

TEST(ObjectPooling, APoolOfThreeGrowsToFiveThenGivesNone) {
    PoolWorld w(3, true, 5);
    EXPECT_EQ(w.parent->childCount(), 3);
    std::vector<eng::Object*> got;
    for (int i = 0; i < 5; ++i) {
        got.push_back(w.take());
        ASSERT_NE(got.back(), nullptr) << i;
    }
    EXPECT_EQ(w.parent->childCount(), 5);
    EXPECT_EQ(w.take(), nullptr);
    // One back in the pool is handed out again.
    got[1]->setActive(false);
    EXPECT_EQ(w.pool->GetObjPool("coin"), got[1]);
    EXPECT_EQ(w.pool->poolTags, std::vector<std::string>{"coin"});
}

TEST(ObjectPooling, AnEmptyPoolGrowsFromItsTemplateAndSkipsObjectsThatWentAway) {
    PoolWorld w(0, true, 2);
    eng::Object* a = w.take();
    ASSERT_NE(a, nullptr);
    w.e.destroy(a);
    w.h.frames(1);
    eng::Object* b = w.take();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(w.take(), nullptr);
    EXPECT_EQ(w.take(), nullptr);
    EXPECT_EQ(w.h.errors(), "");
}

TEST(ObjectPooling, UnknownTagsNoTagsAndDestroyAll) {
    PoolWorld w(2, false, 0);
    EXPECT_EQ(w.pool->GetObjPool("star"), nullptr);
    EXPECT_NE(w.h.errors().find("Error pooling no continestar"), std::string::npos);
    EXPECT_NE(w.pool->GetAletoryObj(), nullptr);
    w.pool->DeactiveAll();
    w.pool->DestroyAll();
    w.h.frames(1);
    EXPECT_EQ(w.parent->childCount(), 0);
    EXPECT_TRUE(w.pool->poolDictionary.empty());
    EXPECT_EQ(w.pool->poolTags.size(), 1u);

    auto* empty = w.e.create("NoPools")->add<ObjectPooling>();
    w.h.frames(1);
    EXPECT_EQ(empty->GetAletoryObj(), nullptr);
}

struct FireworkWorld : World {
    SpawnObjects* spawner = nullptr;
    std::vector<eng::Ref<Firework>> launched;
    int destroyed = 0;
    FireworkWorld() {
        eng::Object* burst = e.createTemplate("burst");
        auto* ps = burst->add<eng::ParticleSystem>();
        eng::particles::confetti(*ps);
        ps->main.looping = false;
        ps->main.duration = 0.2f;
        ps->main.startLifetime = {0.3f, 0.4f};
        burst->add<Helpers::AutoDestroyParticleSystem>();
        eng::Object* fw = e.createTemplate("firework");
        fw->add<eng::SpriteRenderer>();
        fw->add<eng::AudioSource>()->playOnAwake = false;
        fw->add<AutoDestroyAudio>();
        fw->add<Firework>()->particleSystem = burst;

        eng::Object* layer = e.create("Canvas");
        layer->add<eng::RectTransform>();
        layer->add<eng::Canvas>();
        eng::Object* panel = e.create("Panel", layer);
        auto* rt = panel->add<eng::RectTransform>();
        rt->setAnchors({0.2f, 0.2f}, {0.8f, 0.8f});  // world -3..3
        rt->setSizeDelta({0, 0});
        spawner = e.create("Spawner")->add<SpawnObjects>();
        spawner->panelWrapper = rt;
        spawner->firework = fw;
        spawner->onLaunch = [this](Firework& f) {
            launched.emplace_back(&f);
            f.onDestroyCallback([this](Firework&) { ++destroyed; });
        };
        h.frames(1);
    }
};

TEST(Fireworks, SpawnLaunchesThreeAfterAPauseFromBelowThePanel) {
    FireworkWorld w;
    EXPECT_NEAR(w.spawner->minPosition.x, -3, 0.05f);
    EXPECT_NEAR(w.spawner->maxPosition.y, 3, 0.05f);
    w.spawner->Spawn(3);
    w.h.seconds(0.7);
    EXPECT_TRUE(w.launched.empty());
    w.h.seconds(0.1);
    EXPECT_EQ(w.launched.size(), 1u);
    EXPECT_NEAR(w.launched[0]->object().position().y, -4, 0.3f);  // launched a unit below, rising since
    w.h.seconds(0.6);
    EXPECT_EQ(w.launched.size(), 3u);
    for (auto& f : w.launched) {
        EXPECT_GE(f->object().position().x, -3.5f);  // launched over the panel, drifting on its tilt
        EXPECT_LE(f->object().position().x, 3.5f);
    }
    // Sounding alternates in order of launch.
    EXPECT_NE(w.launched[0]->sounded(), w.launched[1]->sounded());
    EXPECT_NE(w.launched[1]->sounded(), w.launched[2]->sounded());
    w.h.seconds(0.3);
    EXPECT_EQ(w.spawner->itemCounter, 0);
    w.spawner->Spawn(3);
    w.h.seconds(2);
    EXPECT_EQ(w.launched.size(), 6u);
}

TEST(Fireworks, OverlappingSpawnsLeaveTheCounterReadyForTheNext) {
    FireworkWorld w;
    w.spawner->Spawn(3);
    w.h.seconds(0.9);
    w.spawner->Spawn(3);
    w.h.seconds(3);
    size_t first = w.launched.size();
    EXPECT_GE(first, 3u);
    EXPECT_EQ(w.spawner->itemCounter, 0);
    w.spawner->Spawn(3);
    w.h.seconds(2);
    EXPECT_EQ(w.launched.size(), first + 3);
}

TEST(Fireworks, AFireworkRisesOnItsTiltBurstsOnceAndItsEffectRemovesItself) {
    FireworkWorld w;
    w.spawner->Spawn(1);
    w.h.seconds(0.8);
    ASSERT_EQ(w.launched.size(), 1u);
    Firework* f = w.launched[0].get();
    Vec3 p0 = f->object().position();
    w.h.seconds(0.5);
    Vec3 d = f->object().position() - p0;
    EXPECT_NEAR(d.length(), Firework::VELOCITY * 0.5f, 0.1f);
    // Moving along its tilt: x over y is tan(angle); the object leans the same way.
    EXPECT_NEAR(d.x / d.y, std::tan(f->angle * eng::kDeg2Rad), 0.01f);
    EXPECT_GE(f->angle, -10);
    EXPECT_LE(f->angle, 9);
    f->burst();
    f->burst();
    EXPECT_EQ(w.destroyed, 1);
    w.h.frames(1);
    EXPECT_FALSE(w.launched[0]);
    eng::Object* fx = w.e.find("burst");
    ASSERT_NE(fx, nullptr);
    w.h.seconds(1.5);
    EXPECT_EQ(w.e.find("burst"), nullptr);
}

TEST(Fireworks, AFireworkPastItsLimitGoesWithItsPlayer) {
    FireworkWorld w;
    w.spawner->Spawn(1);
    w.h.seconds(0.8);
    ASSERT_EQ(w.launched.size(), 1u);
    w.launched[0]->setLimitY(-3);
    w.h.seconds(0.5);
    EXPECT_FALSE(w.launched[0]);
    EXPECT_EQ(w.destroyed, 1);
    w.h.frames(2);
    EXPECT_EQ(w.e.find("none"), nullptr);  // the idle sound player went too
}

TEST(TakeOutGameObject, ParksAnObjectBeyondTheRightEdge) {
    World w;
    eng::Object* o = w.picture("cloud", 300, 100, {1, 2, 3});
    TakeOutGameObject::Right(o);
    EXPECT_NEAR(o->position().x, 5 + 3, 1e-3f);
    EXPECT_FLOAT_EQ(o->position().y, 2);
    EXPECT_FLOAT_EQ(o->position().z, 3);
}

}  // namespace
