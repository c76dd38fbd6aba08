#include "minigames/fishing/fishing_scene.h"

#include <algorithm>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/fishing/fishing.h"
#include "minigames/scene_parts.h"
#include "shell/minigame_scene.h"

namespace fishing {

namespace {

using minigames::sprite;

using eng::Color;
using eng::Vec2;
using eng::Vec3;

eng::Object* marker(eng::Engine& e, const char* name, Vec3 pos, eng::Object* parent) {
    eng::Object* o = e.create(name, parent);
    o->setPosition(pos);
    return o;
}

eng::AudioSource* source(eng::Engine& e, eng::Object* o, const char* clip, float volume = 1) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip ? e.system<eng::Audio>().load(clip) : nullptr;
    s->volume = volume;
    return s;
}

eng::ParticleSystem* effect(eng::Engine& e, const char* name, eng::Object* parent, void (*kind)(eng::ParticleSystem&), int order) {
    eng::Object* o = e.create(name, parent);
    auto* ps = o->add<eng::ParticleSystem>();
    kind(*ps);
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->setSortingOrder(order);
    return ps;
}

eng::Collider2D* triggerCircle(eng::Engine& e, const char* name, const char* tag, eng::Object* parent, Vec3 at, float r) {
    eng::Object* o = e.create(name, parent);
    o->tag = tag;
    o->setLocalPosition(at);
    auto* c = o->add<eng::CircleCollider2D>();
    c->setRadius(r);
    c->setTrigger(true);
    return c;
}

// Where the fish rest in the pond, and where the rod and the basket go.
const Vec3 kSlots[] = {{-4.6f, -1.5f, 0}, {-1.2f, -1.1f, 0}, {2.3f, -1.5f, 0}, {-3.0f, -3.6f, 0}, {0.7f, -3.5f, 0}, {4.3f, -3.2f, 0}};
constexpr Vec3 kRodRest{6.5f, -0.7f, 0};
constexpr Vec3 kBasketIn{-7.0f, -3.1f, 0}, kBasketOut{-12.5f, -3.1f, 0};
constexpr float kDropY = 0.55f;  // the drop trigger above the basket's middle

}  // namespace

void buildFishingScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(0x8f, 0xd6, 0xff));
    auto& audio = e.system<eng::Audio>();

    // The picture fills the 16:9 view, the ground below it on taller screens.
    minigames::backdrop(e, {.name = "pond", .picture = "Pictures/Backgrounds/pond", .z = 10.0f, .cover = {19.2f, 10.8f},
                        .ground = Color::rgba8(0x7d, 0xd3, 0x5c), .groundY = -8.0f, .groundHeight = 5.6f,
                        .groundName = "ground-fill"});

    eng::Object* game = e.create("MgFishingGameController");
    source(e, game, nullptr);
    game->add<MgFishingGameController>();

    // The water's ripples sway back and forth.
    eng::Object* water = sprite(e, "Water", "Pictures/Fishing/water", {0.3f, -2.6f, 5}, 1.0f, 2, game);
    eng::Object* waterEnd = marker(e, "WaterMoveLeft", {-0.5f, -2.6f, 5}, game);

    // Shared effects.
    auto* splash = effect(e, "particleSplash", game, eng::particles::splash, 30);
    auto* spawnFx = effect(e, "particleSpawn", game, eng::particles::splash, 18);
    spawnFx->main.startSize = {0.1f, 0.25f};
    auto* fishedFx = effect(e, "particleFished", game, eng::particles::sparkles, 31);
    fishedFx->main.duration = 0.3f;
    fishedFx->emission.rateOverTime = 0;
    fishedFx->emission.bursts = {{0, 16, 1, 0.5f}};

    eng::Object* fishParent = e.create("Fishes", game);
    auto* pool = game->add<PoolingFishes>();
    pool->Water = water;
    pool->WaterMoveLeft = waterEnd;
    pool->TimeToActiveFishJump = 2.0f;
    pool->MaxFishInBasket = 5;
    pool->littlefishesFix = -0.1f;

    // The small fish that stays in the basket.
    eng::Object* little = e.createTemplate("little-fish");
    auto* littleSkel = little->add<eng::SkeletonAnimation>();
    littleSkel->dataPath = "Characters/Fish/fish";
    littleSkel->initialSkin = "Bop";
    littleSkel->animationName = "idle";
    littleSkel->setSortingOrder(23);
    little->setLocalScale(0.42f);

    // The rod: hook at its origin, line up to the tip, pole down to the handle, reel near the handle.
    eng::Object* rod = e.create("Stick", game);
    rod->setPosition(kRodRest);
    auto* rodBody = rod->add<eng::Rigidbody2D>();
    rodBody->setBodyType(eng::BodyType2D::Kinematic);
    auto* grabArea = rod->add<eng::BoxCollider2D>();
    grabArea->setTrigger(true);
    grabArea->setOffset({1.2f, 1.6f});
    grabArea->setSize({3.0f, 3.6f});
    sprite(e, "line", "Pictures/Fishing/line", {0, 1.6f, 0.1f}, 1.0f, 25, rod)->setLocalScale(Vec3{1, 1.07f, 1});
    sprite(e, "pole", "Pictures/Fishing/rod", {1.45f, 1.45f, 0.1f}, 1.0f, 26, rod);
    sprite(e, "hook", "Pictures/Fishing/hook", {0, -0.05f, 0}, 1.0f, 27, rod);
    eng::Collider2D* hook = triggerCircle(e, "hook-area", "Item", rod, {0, -0.1f, 0}, 0.5f);
    hook->setEnabled(false);  // on only while a finger holds the rod
    eng::Collider2D* close = triggerCircle(e, "close-area", "Player", rod, {0, -0.1f, 0}, 1.2f);
    eng::Object* ring = sprite(e, "ring", "Pictures/Fishing/ring", {0, -0.1f, -0.1f}, 2.5f, 28, rod);
    ring->setActive(false);
    eng::Object* reelObj = sprite(e, "reel", "Pictures/Fishing/reel", {2.35f, 0.35f, 0}, 0.9f, 27, rod);
    auto* reelBody = reelObj->add<eng::Rigidbody2D>();
    reelBody->setGravityScale(0);
    reelBody->setAngularDrag(2);
    auto* hinge = reelObj->add<eng::HingeJoint2D>();
    hinge->setConnectedBody(rodBody);
    auto* stick = rod->add<StickFishController>();
    stick->dragType = DragGameObject::Delta;
    stick->colGrab = hook;
    stick->colClose = close;
    stick->spriteFeedback = ring;
    stick->particleFished = fishedFx;
    stick->jointReel = hinge;
    stick->audioReel = source(e, rod, "Sounds/Fishing/reel", 0.6f);
    stick->audioReel->loop = true;
    eng::Object* stickVoice = e.create("audioStick", rod);
    stick->audioStick = source(e, stickVoice, "Sounds/collect", 0.8f);
    stick->pooling = pool;
    stick->timeToMove = 0.6f;
    stick->PosToRecoverStick = marker(e, "PosToRecoverStick", kRodRest, game);
    // The hooked fish hangs 0.4 below the hook: that puts it in the middle of the drop trigger.
    stick->PosToMoveStick = marker(e, "PosToMoveStick", {kBasketIn.x, kBasketIn.y + kDropY + 0.4f, 0}, game);

    // The basket and the zone near it where a carried fish is let go.
    eng::Object* basketObj = sprite(e, "Basket", "Pictures/Fishing/basket", kBasketOut, 1.0f, 24, game);
    source(e, basketObj, "Sounds/correct", 0.7f);
    eng::Object* drop = e.create("drop", basketObj);
    drop->tag = "Enemies";
    drop->setLocalPosition({0, kDropY, 0});
    auto* dropBox = drop->add<eng::BoxCollider2D>();
    dropBox->setSize({2.2f, 1.3f});
    dropBox->setTrigger(true);
    auto* basket = basketObj->add<BasketController>();
    basket->initialPosMove = marker(e, "initialPosMove", kBasketOut, game);
    basket->posToMove = marker(e, "posToMove", kBasketIn, game);
    basket->timeToMove = 0.6f;
    basket->particleHasFish = effect(e, "particleHasFish", basketObj, eng::particles::sparkles, 30);
    basket->particleHasFish->main.duration = 0.4f;
    basket->particleHasFish->object().setLocalPosition({0, 1.0f, 0});
    basketObj->setActive(false);
    stick->basket = basket;
    eng::Object* finish = e.create("finish-zone", game);
    finish->tag = "Finish";
    finish->setPosition({kBasketIn.x - 0.8f, kBasketIn.y + 1.1f, 0});
    auto* finishBox = finish->add<eng::BoxCollider2D>();
    finishBox->setSize({2.4f, 2.6f});
    finishBox->setTrigger(true);

    // The fish, each over its shadow in the water.
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        eng::Object* shadow = sprite(e, "shadow-" + std::to_string(i), "Pictures/Particles/dot", kSlots[i] + Vec3{0, -0.45f, 0}, 1.0f, 3, game);
        shadow->setLocalScale(Vec3{2.8f, 0.8f, 1});
        shadow->get<eng::SpriteRenderer>()->setColor(Color(0.05f, 0.2f, 0.4f, 0.35f));
        eng::Object* slot = e.create("slot", shadow);
        slot->setPosition(kSlots[i]);
        if (kSlots[i].x > 0) slot->setLocalEuler({0, 180, 0});
        pool->FishPositions.emplace_back(slot);

        eng::Object* f = e.create("fish-" + std::to_string(i), fishParent);
        f->setPosition(kSlots[i]);
        f->setRotation(slot->rotation());
        f->setLocalScale(0.75f);
        auto* skel = f->add<eng::SkeletonAnimation>();
        skel->dataPath = "Characters/Fish/fish";
        skel->initialSkin = "Bop";
        skel->animationName = "idle";
        skel->setSortingOrder(19);
        source(e, f, "Sounds/pop");
        auto* col = f->add<eng::CircleCollider2D>();
        col->setRadius(0.9f);
        col->setTrigger(true);
        auto* fc = f->add<FishController>();
        fc->timeToGrab = 0.25f;
        fc->timeToScale = 0.4f;
        fc->ScaleTarget = 1.15f;
        fc->timeToWaitGrab = 1.3f;
        fc->stick = stick;
        fc->Pooling = pool;
        fc->littleFish = little;
        fc->timeToScaleAndDrop = 0.35f;
        fc->particleSplash = splash;
        fc->particleSpawn = spawnFx;
        fc->SpawnSound = audio.load("Sounds/pop");
        fc->SplashSound = audio.load("Sounds/splash");
        fc->JumpSound = audio.load("Sounds/bubble");
        fc->transParent = fishParent;
        fc->objectShadow = shadow;
        pool->gameObjectsFishes.emplace_back(fc);
        stick->Fishes.emplace_back(fc);
    }

    // Taps on the water that miss the rod.
    eng::Object* ripplesObj = e.create("PondRipples", game);
    auto* ripples = ripplesObj->add<PondRipples>();
    ripples->ripple = effect(e, "ripple", ripplesObj, eng::particles::splash, 18);
    ripples->ripple->main.startSize = {0.12f, 0.3f};
    ripples->audio = source(e, ripplesObj, "Sounds/bubble", 0.5f);
    eng::Object* dry = e.create("dry", ripplesObj);
    ripples->audioDry = source(e, dry, "Sounds/tap-soft", 0.6f);
    ripples->rod = rod;
    ripples->waterTop = -0.2f;

    makeMinigameInterface(e);
}

}  // namespace fishing
