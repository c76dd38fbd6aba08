#include "minigames/frogs/frogs_scene.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/frogs/frogs.h"
#include "shell/minigame_scene.h"

namespace frogs {

namespace {

using eng::Color;
using eng::Vec3;

constexpr float kFrogY = -3.75f;   // feet on the lily pads
constexpr float kFrogX = 5.7f;
constexpr float kFrogScale = 0.62f;
constexpr float kMouthY = kFrogY + 1.95f * kFrogScale;

eng::AudioSource* source(eng::Object* o, const char* clip, float volume = 1) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->volume = volume;
    if (clip) s->clip = o->engine().system<eng::Audio>().load(clip);
    return s;
}

eng::ParticleSystem* burst(eng::Engine& e, const std::string& name, void (*preset)(eng::ParticleSystem&), int count,
                           Color lo, Color hi) {
    eng::Object* o = e.create(name);
    auto* ps = o->add<eng::ParticleSystem>();
    preset(*ps);
    ps->main.looping = false;
    ps->main.playOnAwake = false;
    ps->main.duration = 0.3f;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {eng::Burst{0, count, 1, 0.5f}};
    ps->main.startColor = eng::RangeColor(lo, hi);
    ps->setSortingLayerName("Default");
    ps->setSortingOrder(40);
    return ps;
}

FrogController* makeFrog(eng::Engine& e, const char* name, float x, bool facesLeft, const char* skin) {
    auto& audio = e.system<eng::Audio>();
    eng::Object* frog = e.create(name);
    frog->tag = "Enemies";
    frog->setPosition({x, kFrogY, 0});
    frog->setLocalScale({facesLeft ? -kFrogScale : kFrogScale, kFrogScale, 1});
    auto* skel = frog->add<eng::SkeletonAnimation>();
    skel->dataPath = "Characters/Frog/frog";
    skel->initialSkin = skin;
    skel->animationName = "normal";
    skel->setSortingOrder(20);
    auto* body = frog->add<eng::BoxCollider2D>();
    body->setSize({3.4f, 4.2f});
    body->setOffset({0, 2.0f});
    body->setTrigger(true);
    source(frog, nullptr, 0.9f);
    eng::Object* mouth = e.create(std::string(name) + "-mouth");
    mouth->setPosition({x, kMouthY, -1});
    auto* f = frog->add<FrogController>();
    f->PosLine = mouth;
    f->initialWitdh = 0.32f;
    f->endWitdh = 0.22f;
    f->SortingLayer = 19;  // behind the frog: out of its mouth
    f->audioclipLengua = audio.load("Sounds/shoot");
    f->audiocliphitFireFLy = audio.load("Sounds/collect");
    f->audioclipEating = audio.load("Sounds/munch");
    f->audiclipClap = audio.load("Sounds/splat");
    eng::Object* wobble = e.create(std::string(name) + "-wobble");
    f->wiggle = source(wobble, "Sounds/Frogs/wobble", 0.8f);
    f->particleEat = burst(e, std::string(name) + "-eat", eng::particles::sparkles, 10, Color::rgba8(230, 255, 120),
                           Color::rgba8(255, 255, 220));
    f->particleEat->object().setPosition({x, kMouthY, -2});
    f->particleClap = burst(e, std::string(name) + "-clap", eng::particles::sparkles, 14, Color::rgba8(255, 220, 90),
                            Color::rgba8(255, 150, 120));
    return f;
}

AI_Frog* makeDizziness(eng::Engine& e, const char* name, FrogController* frog, float x) {
    eng::Object* o = e.create(name);
    auto* ai = o->add<AI_Frog>();
    ai->frogCntrl = frog;
    ai->timeToStartGrab = 3.5f;
    ai->timeMareado = 2.5f;
    eng::Object* stars = e.create(std::string(name) + "-stars");
    stars->setPosition({x, kFrogY + 2.9f, -2});
    auto* ps = stars->add<eng::ParticleSystem>();
    eng::particles::sparkles(*ps);
    ps->main.playOnAwake = false;
    ps->main.startSpeed = {0.2f, 0.6f};
    ps->main.startSize = {0.25f, 0.4f};
    ps->shape.shape = eng::EmitShape::Circle;
    ps->shape.radius = 0.7f;
    ps->shape.emitFromEdge = true;
    ps->emission.rateOverTime = 10;
    ps->setSortingOrder(41);
    stars->setActive(false);
    ai->particleMareado = ps;
    frog->aiFrog = ai;
    return ai;
}

}  // namespace

void buildFrogsScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(20, 26, 74));
    eng::Object* bg = e.create("background");
    bg->setPosition({0, 0, 5});
    auto* bgSr = bg->add<eng::SpriteRenderer>();
    bgSr->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/frogs-pond-night"));
    bgSr->setSortingLayerName("Background");
    if (bgSr->sprite().valid()) {
        eng::Vec2 size = bgSr->drawnSize();
        bg->setLocalScale(std::max(19.6f / std::max(size.x, 0.01f), 11.0f / std::max(size.y, 0.01f)));
    }

    // The water, below the far shore.
    eng::Object* water = e.create("water");
    water->tag = "Item";
    water->setPosition({0, -3.3f, 0});
    auto* wc = water->add<eng::BoxCollider2D>();
    wc->setSize({22, 4.6f});
    wc->setTrigger(true);
    source(water, "Sounds/splash", 0.8f);
    auto* splash = water->add<WaterSplashController>();
    eng::Object* splashFx = e.create("splash");
    auto* sps = splashFx->add<eng::ParticleSystem>();
    eng::particles::splash(*sps);
    sps->main.playOnAwake = false;
    sps->setSortingOrder(35);
    splash->particleSplash = sps;

    FrogController* child = makeFrog(e, "frog-child", -kFrogX, false, "green");
    FrogController* computer = makeFrog(e, "frog-computer", kFrogX, true, "blue");

    // Fireflies: a template and the side points they fly between.
    eng::Object* fly = e.createTemplate("firefly");
    fly->setPosition({0, 0, -0.5f});
    eng::Object* flyPic = e.create("picture", fly);
    flyPic->setLocalScale(0.75f);
    auto* flySr = flyPic->add<eng::SpriteRenderer>();
    flySr->setSprite(eng::Sprite::load(e, "Pictures/Frogs/firefly"));
    flySr->setSortingOrder(25);
    auto* flyCol = fly->add<eng::CircleCollider2D>();
    flyCol->setRadius(0.6f);
    flyCol->setTrigger(true);
    fly->add<FireFlyController>()->TimeMovingGrap = 0.3f;

    eng::Object* poolObj = e.create("fireflies");
    poolObj->setPosition({0, 2, -0.5f});
    auto* pool = poolObj->add<FlysPoolController>();
    pool->prefabFireFly = fly;
    const float ys[] = {-0.2f, 1.2f, 2.5f, 3.7f};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 4; ++i) {
            eng::Object* p = e.create(std::string(side ? "right-" : "left-") + std::to_string(i));
            p->setPosition({side ? 10.6f : -10.6f, ys[i], -0.5f});
            (side ? pool->transformsRigths : pool->transformsLefts).emplace_back(p);
        }
    const Vec3 starts[] = {{-3.5f, 1.5f, -0.5f}, {1.0f, 3.0f, -0.5f}, {5.5f, 0.8f, -0.5f}};
    for (int i = 0; i < 3; ++i) {
        eng::Object* p = e.create("firefly-start-" + std::to_string(i));
        p->setPosition(starts[i]);
        pool->initialPositions.emplace_back(p);
    }
    pool->maxFireFliesInGame = 7;
    pool->timeSpawning = 1.3f;
    pool->timeToMoveMin = 5;
    pool->timeToMoveMax = 8;

    // Each frog's dizzy spells; only the computer's frog aims at fireflies.
    AI_Frog* ai = makeDizziness(e, "AI_Frog", computer, kFrogX);
    ai->flies = pool;
    makeDizziness(e, "frog-child-dizziness", child, -kFrogX);

    eng::Object* gameObject = e.create("GameControllerFrogs");
    gameObject->add<GameControllerFrogs>();
    source(gameObject, nullptr);
    auto* input = gameObject->add<InputTouchMgFrogs>();
    input->frogCharacter = child;

    makeMinigameInterface(e);
}

}  // namespace frogs
