#include "minigames/dino/dino_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/touch_handler.h"
#include "minigames/dino/dino.h"
#include "minigames/scene_parts.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace dino {

namespace {

using minigames::sprite;

using eng::Color;
using eng::Vec2;
using eng::Vec3;

constexpr float kGroundTop = -4.6f;

// A trigger area that only marks a place (ground, walls).
eng::Object* area(eng::Engine& e, const char* name, const char* tag, Vec3 pos, Vec2 size) {
    eng::Object* o = e.create(name);
    o->tag = tag;
    o->setPosition(pos);
    auto* box = o->add<eng::BoxCollider2D>();
    box->setSize(size);
    box->setTrigger(true);
    return o;
}

eng::AudioSource* source(eng::Engine& e, eng::Object* parent, const char* name, const char* clip, float volume) {
    eng::Object* o = e.create(name, parent);
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->clip = e.system<eng::Audio>().load(clip);
    s->volume = volume;
    return s;
}

// The falling rock tumbles.
class Spin : public eng::Copyable<Spin> {
public:
    float degreesPerSecond = -220;
    void update() override {
        eng::Vec3 r = object().localEuler();
        object().setLocalEuler({r.x, r.y, r.z + degreesPerSecond * engine().time().deltaTime});
    }
};

// The flames flicker.
class Flicker : public eng::Copyable<Flicker> {
public:
    void start() override { base_ = object().localScale(); }
    void update() override {
        float t = float(engine().time().time) * 22.0f;
        float k = 1.0f + 0.08f * std::sin(t) + 0.04f * std::sin(t * 2.3f);
        object().setLocalScale(Vec3{base_.x * k, base_.y * (2.0f - k), base_.z});
    }

private:
    Vec3 base_{1, 1, 1};
};

struct Character {
    const char* id;
    float speed;
};

eng::Object* makeDinoTemplate(eng::Engine& e, const Character& c) {
    auto& audio = e.system<eng::Audio>();
    eng::Object* t = e.createTemplate(std::string("dino-") + c.id);
    t->tag = "Player";
    t->setLocalScale(0.9f);
    auto* rb = t->add<eng::Rigidbody2D>();
    rb->setBodyType(eng::BodyType2D::Kinematic);
    auto* skel = t->add<eng::SkeletonAnimation>();
    skel->dataPath = std::string("Characters/Dino/") + c.id;
    skel->animationName = std::string("dino-") + c.id + "-idle";
    skel->setSortingOrder(10);
    auto* src = t->add<eng::AudioSource>();
    src->playOnAwake = false;
    src->volume = 0.8f;

    // The hit area sits on a child so that turning the dino round keeps it over the body.
    eng::Object* hitbox = e.create("hitbox", t);
    hitbox->setLocalPosition({0, 1.2f, 0});
    auto* box = hitbox->add<eng::BoxCollider2D>();
    box->setSize({1.6f, 2.2f});
    box->setTrigger(true);

    eng::Object* faintObj = e.create("faint", t);
    // The dino is squashed to 0.4 of its height while it lies fainted: the fainted pose keeps half of that.
    faintObj->setLocalScale(Vec3{1, 2.0f, 1});
    auto* faint = faintObj->add<eng::SkeletonAnimation>();
    faint->dataPath = skel->dataPath;
    faint->animationName = std::string("dino-") + c.id + "-faint";
    faint->setSortingOrder(10);
    faintObj->setActive(false);

    eng::Object* dustObj = e.create("dust", t);
    dustObj->setLocalPosition({0.2f, 0.1f, 0});
    auto* dust = dustObj->add<eng::ParticleSystem>();
    eng::particles::dust(*dust);
    dust->main.looping = false;
    dust->main.duration = 0.2f;
    dust->main.playOnAwake = false;
    dust->main.simulationSpace = eng::SimulationSpace::World;
    dust->emission.rateOverTime = 40;
    dust->setSortingOrder(9);

    auto* d = t->add<Dino>();
    d->id = c.id;
    d->speed = c.speed;
    d->spineDino = skel;
    d->spineDinoFaint = faint;
    d->particleDust = dust;
    d->audioDino = src;
    d->Col = box;
    for (const char* hurt : {"Sounds/Dino/hurt-0", "Sounds/Dino/hurt-1", "Sounds/Dino/hurt-2"}) d->ClipsHurt.push_back(audio.load(hurt));
    d->FootSteepClip = audio.load("Sounds/Dino/step");
    d->HitSound = audio.load("Sounds/thud");
    d->FaintSound = audio.load("Sounds/tick");
    d->InmunidadSound = audio.load("Sounds/sparkle");
    return t;
}

eng::Object* makeMeteoriteTemplate(eng::Engine& e) {
    eng::Object* t = e.createTemplate("meteorite");
    t->tag = "Enemies";
    auto* rb = t->add<eng::Rigidbody2D>();
    rb->setBodyType(eng::BodyType2D::Kinematic);
    auto* circle = t->add<eng::CircleCollider2D>();
    circle->setRadius(0.45f);
    circle->setTrigger(true);
    // Flames trail above the falling rock.
    eng::Object* fire = sprite(e, "fire", "Pictures/Things/fire", {0, 0.5f, 0.1f}, 0.72f, 11, t);
    fire->add<Flicker>();
    eng::Object* rock = sprite(e, "rock", "Pictures/Things/meteorite", {0, 0, 0}, 0.46f, 12, t);
    rock->get<eng::SpriteRenderer>()->setColor(Color::rgba8(255, 214, 180));
    rock->add<Spin>();
    auto* m = t->add<Meteorite>();
    m->speed = 5.5f;
    return t;
}

}  // namespace

void buildDinoScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(0x6c, 0xc6, 0xff));

    // The picture fills the 16:9 view, the ground below it on taller screens.
    minigames::backdrop(e, {.name = "background", .picture = "Pictures/Backgrounds/hills", .z = 5.0f, .cover = {21.0f, 12.0f},
                        .ground = Color::rgba8(0x56, 0xb0, 0x3f), .groundY = -8.5f, .groundHeight = 5.4f,
                        .groundName = "grass"});

    std::vector<eng::Ref<AnimateGameObject>> decorations;
    auto decorate = [&](eng::Object* o, AnimateGameObject::TypeAnimation type, float amount, float seconds) {
        auto* a = o->add<AnimateGameObject>();
        a->typeAnimation = type;
        a->duration = seconds;
        a->repeat = true;
        a->infinite = true;
        a->loopType = eng::LoopType::Yoyo;
        a->ease = eng::Ease::InOutSine;
        if (type == AnimateGameObject::Scale) a->scale = amount;
        else if (type == AnimateGameObject::Rotation) a->rotationRange = amount;
        else a->transitionRange = amount;
        decorations.emplace_back(a);
    };

    // The volcano on the far hill puffs smoke and breathes.
    eng::Object* volcano = sprite(e, "volcano", "Pictures/Things/volcano", {-5.6f, -0.9f, 4}, 1.5f, 1);
    decorate(volcano, AnimateGameObject::Scale, 1.56f, 1.4f);
    eng::Object* smokeObj = e.create("volcano-smoke");
    smokeObj->setPosition({-5.6f, 0.6f, 4});
    auto* smoke = smokeObj->add<eng::ParticleSystem>();
    eng::particles::smokePuff(*smoke);
    smoke->main.looping = true;
    smoke->main.duration = 2;
    smoke->main.startSpeed = {0.3f, 0.6f};
    smoke->main.startLifetime = {1.6f, 2.4f};
    smoke->main.startColor = eng::RangeColor(Color::rgba8(200, 200, 205, 170), Color::rgba8(235, 235, 240, 190));
    smoke->emission.bursts.clear();
    smoke->emission.rateOverTime = 3;
    smoke->shape.shape = eng::EmitShape::Cone;
    smoke->shape.angle = 15;
    smoke->shape.radius = 0.2f;
    smoke->setSortingOrder(1);

    // A tree and flowers that sway.
    eng::Object* tree = sprite(e, "tree", "Pictures/Things/tree", {6.6f, -2.4f, 3}, 1.2f, 2);
    decorate(tree, AnimateGameObject::Rotation, 4, 1.8f);
    for (float x : {-7.8f, -2.6f, 3.4f}) {
        eng::Object* f = sprite(e, "flower", "Pictures/Things/flower", {x, -4.7f, 2}, 0.35f, 3);
        decorate(f, AnimateGameObject::Rotation, 10, 1.1f + 0.2f * x * x / 20.0f);
    }

    // Clouds: two glide across and start over, one drifts and wraps round.
    eng::Object* cloudEnd = e.create("clouds-end");
    cloudEnd->setPosition({12, 0, 0});
    eng::Object* cloudStart = e.create("clouds-start");
    cloudStart->setPosition({-12, 0, 0});
    for (auto [x, y, s, t] : {std::tuple{-6.0f, 3.4f, 0.9f, 48.0f}, std::tuple{2.0f, 4.1f, 0.7f, 64.0f}}) {
        eng::Object* c = sprite(e, "cloud", "Pictures/Things/cloud", {x, y, 4}, s, 1);
        auto* anim = c->add<MgDino::CloudsAnim>();
        anim->PosToMoveX = cloudEnd;
        anim->TimeToMove = t;
    }
    {
        eng::Object* c = sprite(e, "cloud", "Pictures/Things/cloud", {5.0f, 2.7f, 4}, 0.6f, 1);
        auto* anim = c->add<CloudsAnim>();
        anim->PosClouds = cloudEnd;
        anim->InitialPosClouds = cloudStart;
        anim->SpeedMove = 0.35f;
    }

    // Ground that meteorites burst on, and the walls the dino stops at.
    area(e, "ground", "Respawn", {0, kGroundTop - 0.5f, 0}, {40, 1});
    area(e, "wall-left", "Finish", {-9.0f, 0, 0}, {0.6f, 30});
    area(e, "wall-right", "Finish", {9.0f, 0, 0}, {0.6f, 30});

    eng::Object* shadowY = e.create("ShadowPosY");
    shadowY->setPosition({0, kGroundTop - 0.12f, 0});
    std::vector<eng::Ref<ShadowFeedBack>> shadows;
    for (int i = 0; i < 6; ++i) {
        eng::Object* s = e.create("shadow-" + std::to_string(i));
        eng::Object* pic = sprite(e, "shadow-picture", "Pictures/Particles/dot", {0, 0, 0}, 1, 4, s);
        pic->setLocalScale(Vec3{2.6f, 0.7f, 1});
        pic->get<eng::SpriteRenderer>()->setColor(Color(0.16f, 0.1f, 0.05f, 0.4f));
        auto* fb = s->add<ShadowFeedBack>();
        fb->TimeToScale = 2.3f;
        shadows.emplace_back(fb);
        s->setActive(false);
    }

    eng::Object* pointObj = e.create("point");
    pointObj->setPosition({7.6f, 10, 0});

    eng::Object* poofObj = e.create("PoofParticle");
    auto* poof = poofObj->add<eng::ParticleSystem>();
    eng::particles::smokePuff(*poof);
    poof->main.playOnAwake = false;
    poof->main.startSize = {0.9f, 1.6f};
    poof->main.startSpeed = {1.2f, 2.6f};
    poof->emission.bursts = {{0, 22, 1, 0.5f}};
    poof->shape.shape = eng::EmitShape::Circle;
    poof->shape.radius = 0.6f;
    poof->setSortingOrder(20);

    eng::Object* boomObj = e.create("explosionParticles");
    auto* boom = boomObj->add<eng::ParticleSystem>();
    eng::particles::sparkles(*boom);
    boom->main.looping = false;
    boom->main.duration = 0.3f;
    boom->main.playOnAwake = false;
    boom->main.startSpeed = {2.5f, 5.5f};
    boom->main.startSize = {0.3f, 0.6f};
    boom->main.startColor = eng::RangeColor(Color::rgba8(255, 120, 40), Color::rgba8(255, 220, 80));
    boom->main.gravityModifier = 0.25f;
    boom->emission.rateOverTime = 0;
    boom->emission.bursts = {{0, 26, 1, 0.5f}};
    boom->shape.shape = eng::EmitShape::Circle;
    boom->shape.radius = 0.3f;
    boom->setSortingOrder(21);

    // The red flash covers the whole view.
    eng::Object* redObj = e.create("FeedbackRed");
    redObj->setPosition({0, 0, -1});
    redObj->setLocalScale(Vec3{30, 18, 1});
    auto* red = redObj->add<eng::SpriteRenderer>();
    red->setSprite(eng::shapes::roundedRectSprite(100, 100, 2));
    red->setColor(Color(1, 0, 0, 0));
    red->setSortingOrder(60);

    std::vector<eng::Ref<eng::Object>> hearts;
    for (int i = 0; i < 3; ++i) {
        eng::Object* h = sprite(e, "heart-" + std::to_string(i), "Pictures/Dino/heart", {1.25f * float(i - 1), 4.2f, 0}, 1, 40);
        hearts.emplace_back(h);
    }

    eng::Object* gameObject = e.create("GameControllerDinoMeteorite");
    eng::Object* dinoParent = e.create("Dinos", gameObject);
    eng::Object* meteoriteParent = e.create("Meteorites", gameObject);
    auto* voice = gameObject->add<eng::AudioSource>();
    voice->playOnAwake = false;
    auto* touch = gameObject->add<TouchHandler>();
    auto* gc = gameObject->add<GameControllerDinoMeteorite>();
    gc->orientation = GameControllerDinoMeteorite::Orientation::Landscape;
    gc->ShadowsPooling = shadows;
    gc->ShadowPosY = shadowY;
    gc->PoofParticle = poof;
    gc->AnimatedObjects = decorations;
    gc->FeddbackRed = red;
    gc->touchHandler = touch;
    for (Character c : {Character{"rex", 4.2f}, Character{"tops", 3.8f}, Character{"steggy", 4.0f}})
        gc->dino.emplace_back(makeDinoTemplate(e, c));
    gc->meteorite = makeMeteoriteTemplate(e);
    gc->dinoParent = dinoParent;
    gc->meteoriteParent = meteoriteParent;
    gc->point = pointObj;
    gc->explosionParticles = boom;
    gc->lives = hearts;
    gc->explosion = source(e, gameObject, "explosion", "Sounds/Dino/boom", 0.35f);
    gc->lostLive = source(e, gameObject, "lostLive", "Sounds/falling", 0.7f);
    gc->poofSound = source(e, gameObject, "poofSound", "Sounds/Dino/puff", 0.8f);
    gc->MinSpawnTime = 0.8f;
    gc->MaxSpawnTime = 1.8f;

    makeMinigameInterface(e);
}

}  // namespace dino
