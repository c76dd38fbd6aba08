#include "minigames/ducks/ducks_scene.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio.h"
#include "engine/physics/triggers3d.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/touch_handler.h"
#include "minigames/ducks/ducks.h"
#include "minigames/scene_parts.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace ducks {

namespace {

using minigames::sprite;

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Lane heights, back to front, and the counter's top edge in the stall picture.
constexpr float kLaneBack = 2.0f, kLaneMiddle = 0.8f, kLaneFront = -0.4f;
constexpr float kCounter = -1.6f;
constexpr float kTomatoY = -2.9f;

eng::Object* marker(eng::Engine& e, const char* name, Vec3 pos) {
    eng::Object* o = e.create(name);
    o->setPosition(pos);
    return o;
}

eng::AudioSource* source(eng::Engine& e, eng::Object* parent, const char* name, const char* clip, float volume) {
    eng::Object* o = e.create(name, parent);
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip ? e.system<eng::Audio>().load(clip) : nullptr;
    s->volume = volume;
    return s;
}

eng::Object* makeDuckTemplate(eng::Engine& e) {
    eng::Object* t = e.createTemplate("duck");
    auto* box = t->add<eng::BoxTrigger3D>();
    box->setSize({1.5f, 1.5f, 1.0f});
    box->setCenter({0, 0.1f, 0});
    t->add<Duck>();

    // 0: the plain duck, facing the way it swims (left to right unless turned).
    eng::Object* plain = sprite(e, "plain", "Pictures/Things/duck", {0, 0, 0}, 0.66f, 4, t);
    plain->get<eng::SpriteRenderer>()->setFlipX(true);
    plain->setActive(false);
    // 1: the king, golden with a crown.
    eng::Object* king = sprite(e, "king", "Pictures/Things/duck", {0, 0, 0}, 0.72f, 4, t);
    king->get<eng::SpriteRenderer>()->setFlipX(true);
    king->get<eng::SpriteRenderer>()->setColor(Color::rgba8(255, 206, 60));
    sprite(e, "crown", "Pictures/Things/crown", {0.28f, 1.05f, 0}, 0.42f, 5, king)->setLocalEuler({0, 0, -12});
    king->setActive(false);
    // 2: the hit side, a painted target on the duck's back.
    eng::Object* side = sprite(e, "hit-side", "Pictures/Ducks/target", {0, 0, 0}, 0.66f, 4, t);
    side->setActive(false);
    return t;
}

eng::Object* makeSplat(eng::Engine& e, int i) {
    eng::Object* o = e.create("splat-" + std::to_string(i));
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, "Pictures/Ducks/splat"));
    sr->setSortingOrder(12);
    eng::Object* dropsObj = e.create("drops", o);
    auto* drops = dropsObj->add<eng::ParticleSystem>();
    eng::particles::splash(*drops);
    drops->main.playOnAwake = false;
    drops->main.startColor = eng::RangeColor(Color::rgba8(230, 40, 30), Color::rgba8(255, 90, 60));
    drops->setSortingOrder(13);
    auto* splash = o->add<TomatoSplash>();
    splash->TimeinScene = 1.4f;
    splash->spriteSplash = sr;
    splash->splashParticle = drops;
    o->setActive(false);
    return o;
}

}  // namespace

void buildDuckShooterScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(0x8f, 0xd6, 0xff));

    // The picture fills the 16:9 view, the ground below it on taller screens.
    minigames::backdrop(e, {.name = "background", .picture = "Pictures/Backgrounds/stall", .z = 10.0f, .cover = {19.2f, 10.8f},
                        .ground = Color::rgba8(0x79, 0xc9, 0x5a), .groundY = -8.0f, .groundHeight = 5.6f,
                        .groundName = "grass"});

    std::vector<eng::Ref<AnimateGameObject>> decorations;
    // Water strips in front of each lane, swaying.
    struct Strip {
        const char* picture;
        float y;
        int order;
        float sway;
    };
    for (const Strip& s : {Strip{"Pictures/Ducks/waves-back", kLaneBack - 0.8f, 5, 0.5f},
                           Strip{"Pictures/Ducks/waves-middle", kLaneMiddle - 0.8f, 7, -0.6f},
                           Strip{"Pictures/Ducks/waves-front", kLaneFront - 0.8f, 9, 0.7f}}) {
        eng::Object* w = sprite(e, std::string("waves-") + std::to_string(s.order), s.picture, {0, s.y, 6}, 1.0f, s.order);
        auto* a = w->add<AnimateGameObject>();
        a->typeAnimation = AnimateGameObject::Transition;
        a->transitionOrientation = AnimateGameObject::X;
        a->transitionRange = s.sway;
        a->duration = 1.6f;
        a->repeat = true;
        a->infinite = true;
        a->loopType = eng::LoopType::Yoyo;
        a->ease = eng::Ease::InOutSine;
        decorations.emplace_back(a);
    }

    // Curtains at the sides of the stall hide the ends of the lanes.
    for (float side : {-1.0f, 1.0f}) {
        eng::Object* c = sprite(e, "curtain", "Pictures/Ducks/curtain", {side * 8.55f, 0.05f, 4}, 1.0f, 11);
        c->get<eng::SpriteRenderer>()->setFlipX(side > 0);
    }

    // Little clouds drift along above the awning; the row repeats every 12 units, so the jump back
    // after 24 units is not seen.
    eng::Object* clouds = e.create("AnimatedClouds");
    for (int k = 0; k < 9; ++k)
        sprite(e, "cloud", "Pictures/Things/cloud", {-36.0f + 6.0f * float(k), k % 2 ? 5.0f : 4.85f, 9}, k % 2 ? 0.34f : 0.42f,
               1, clouds);
    eng::Object* cloudsEnd = marker(e, "PosAnimClouds", {24, 0, 0});

    // Fairground lights twinkling along the awning.
    eng::Object* lightsObj = e.create("FakeLigths");
    lightsObj->setPosition({0, 4.3f, 0});
    auto* lights = lightsObj->add<eng::ParticleSystem>();
    lights->sprite = eng::Sprite::fromTexture(eng::shapes::softDot(64, Color::white(), 0.55f));
    lights->main.looping = true;
    lights->main.duration = 2;
    lights->main.startLifetime = {0.6f, 1.2f};
    lights->main.startSpeed = 0;
    lights->main.startSize = {0.34f, 0.52f};
    lights->main.startColor = eng::RangeColor::randomFrom(eng::Gradient(
        {{Color::rgba8(255, 236, 120), 0}, {Color::rgba8(255, 150, 200), 0.35f}, {Color::rgba8(130, 220, 255), 0.7f},
         {Color::rgba8(255, 255, 255), 1}},
        {{1, 0}, {1, 1}}));
    lights->emission.rateOverTime = 30;
    lights->shape.shape = eng::EmitShape::Box;
    lights->shape.boxSize = {16.5f, 0.05f, 0};
    lights->overLifetime.sizeEnabled = true;
    lights->overLifetime.size = eng::Curve({{0, 0.2f}, {0.3f, 1}, {1, 0}});
    lights->setSortingOrder(20);

    // Effects of a hit.
    eng::Object* kingHitObj = e.create("KingDuckHit");
    auto* kingHit = kingHitObj->add<eng::ParticleSystem>();
    eng::particles::sparkles(*kingHit);
    kingHit->main.looping = false;
    kingHit->main.duration = 0.3f;
    kingHit->main.playOnAwake = false;
    kingHit->main.startSpeed = {2, 5};
    kingHit->main.startSize = {0.3f, 0.6f};
    kingHit->emission.rateOverTime = 0;
    kingHit->emission.bursts = {{0, 30, 1, 0.5f}};
    kingHit->setSortingOrder(21);
    eng::Object* partyObj = e.create("kingParticles");
    partyObj->setPosition({0, 3.6f, 0});
    auto* party = partyObj->add<eng::ParticleSystem>();
    eng::particles::confetti(*party);
    party->main.playOnAwake = false;
    party->shape.angle = 70;
    party->setSortingOrder(22);
    eng::Object* splashFxObj = e.create("splashParticles");
    auto* splashFx = splashFxObj->add<eng::ParticleSystem>();
    eng::particles::splash(*splashFx);
    splashFx->main.playOnAwake = false;

    std::vector<eng::Ref<eng::Object>> splats;
    for (int i = 0; i < 6; ++i) splats.emplace_back(makeSplat(e, i));

    // Two tomatoes, used in turn; they rest on the counter, in front of the lanes in depth.
    std::vector<eng::Ref<eng::Object>> tomatoes;
    for (int i = 0; i < 2; ++i) {
        eng::Object* t = e.create("tomato-" + std::to_string(i));
        t->setPosition({0, kTomatoY, 0});
        t->tag = "Enemies";
        t->add<eng::SphereTrigger3D>()->setRadius(0.5f);
        sprite(e, "picture", "Pictures/Things/tomato", {0, 0, 0}, 0.46f, 14, t);
        t->setActive(false);
        tomatoes.emplace_back(t);
    }

    eng::Object* gameObject = e.create("GameControllerMgDuckShooter");
    eng::Object* duckParent = e.create("Ducks");
    eng::Object* tomatoParent = e.create("Tomatoes");
    eng::Object* particlesParent = e.create("Particles");
    auto* touch = gameObject->add<TouchHandler>();
    auto& audio = e.system<eng::Audio>();
    auto* gc = gameObject->add<GameControllerMgDuckShooter>();
    gc->SplashEffectsPooling = splats;
    gc->KingDuckHit = kingHit;
    gc->AnimatedObjects = decorations;
    gc->AnimatedClouds = clouds;
    gc->PosAnimClouds = cloudsEnd;
    gc->FakeLigths = lights;
    gc->splashParticles = splashFx;
    gc->kingParticles = party;
    gc->Throwing = audio.load("Sounds/whoosh");
    gc->GetTomatoclip = audio.load("Sounds/Ducks/roll");
    gc->NewSpecialDuck = source(e, gameObject, "NewSpecialDuck", "Sounds/Ducks/fanfare", 0.8f);
    gc->duckSound = source(e, gameObject, "duckSound", nullptr, 1);
    gc->splashSound = source(e, gameObject, "splashSound", "Sounds/splat", 0.8f);
    gc->duckClip = audio.load("Sounds/Ducks/quack");
    gc->fallingDuck = audio.load("Sounds/falling");
    gc->specialDuckHit = audio.load("Sounds/magic");
    gc->WinSound = audio.load("Sounds/success");
    gc->counterTapClip = audio.load("Sounds/tap-soft");
    gc->tomatosObjects = tomatoes;
    gc->tomatoPosition = marker(e, "tomatoPosition", {10.6f, kTomatoY, 0});
    gc->touchHandler = touch;
    gc->x1 = marker(e, "x1", {-9.4f, 0, 0});
    gc->x2 = marker(e, "x2", {9.4f, 0, 0});
    gc->y1 = marker(e, "y1", {0, kLaneBack, 0});
    gc->y2 = marker(e, "y2", {0, kLaneMiddle, 0});
    gc->y3 = marker(e, "y3", {0, kLaneFront, 0});
    gc->limitY = marker(e, "limitY", {0, kCounter, 0});
    gc->duck = makeDuckTemplate(e);
    gc->duckParent = duckParent;
    gc->tomatoParent = tomatoParent;
    gc->particlesParent = particlesParent;

    makeMinigameInterface(e);
}

}  // namespace ducks
