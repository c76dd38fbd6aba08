#include "minigames/constellations/constellations_scene.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "minigames/constellations/constellations.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace constellations {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

constexpr int kStarPool = 6;

eng::Object* sprite(eng::Engine& e, const std::string& name, const char* picture, Vec3 pos, float scale,
                    const char* layer, int order, eng::Object* parent = nullptr) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(pos);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture));
    sr->setSortingLayerName(layer);
    sr->setSortingOrder(order);
    return o;
}

eng::AudioSource* source(eng::Object* o, const char* clip, float volume = 1) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->volume = volume;
    if (clip) s->clip = o->engine().system<eng::Audio>().load(clip);
    return s;
}

eng::ParticleSystem* burstEffect(eng::Object* o, int count, float speedLo, float speedHi) {
    auto* ps = o->add<eng::ParticleSystem>();
    eng::particles::sparkles(*ps);
    ps->main.looping = false;
    ps->main.playOnAwake = false;
    ps->main.duration = 0.2f;
    ps->main.startSpeed = {speedLo, speedHi};
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {eng::Burst{0, count, 1, 0.5f}};
    ps->setSortingLayerName("Default");
    return ps;
}

eng::Object* makeBurstTemplate(eng::Engine& e) {
    eng::Object* fx = e.createTemplate("star-burst");
    auto* ps = burstEffect(fx, 26, 2.5f, 5.5f);
    ps->main.playOnAwake = true;
    ps->main.startLifetime = {0.35f, 0.6f};
    ps->main.startSize = {0.25f, 0.5f};
    ps->main.startColor = eng::RangeColor(Color::rgba8(255, 214, 90), Color::rgba8(140, 220, 255));
    ps->setSortingOrder(30);
    return fx;
}

}  // namespace

void buildConstellationsScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(24, 28, 74));
    auto& audio = e.system<eng::Audio>();

    eng::Object* bg = sprite(e, "background", "Pictures/Backgrounds/night", {0, 0, 5}, 1.0f, "Background", 0);
    if (auto* sr = bg->get<eng::SpriteRenderer>(); sr && sr->sprite().valid()) {
        eng::Vec2 size = sr->drawnSize();
        bg->setLocalScale(std::max(19.6f / std::max(size.x, 0.01f), 11.0f / std::max(size.y, 0.01f)));
    }

    // Twinkling decorative stars, pale and small, in the sky around the play area.
    eng::Object* twinkles = e.create("twinkles");
    auto* twinkleCntl = twinkles->add<StarsAnimationController>();
    const Vec3 twinklePlaces[] = {{-8.3f, 4.4f, 4}, {-5.2f, 4.7f, 4}, {-1.8f, 4.4f, 4}, {1.6f, 4.8f, 4},
                                  {4.1f, 4.3f, 4},  {8.4f, 1.2f, 4},  {-8.6f, -0.6f, 4}, {8.5f, -1.7f, 4},
                                  {-3.7f, -2.4f, 4}, {3.2f, -2.3f, 4}};
    int k = 0;
    for (const Vec3& p : twinklePlaces) {
        eng::Object* t = sprite(e, "twinkle-" + std::to_string(k), "Pictures/Particles/star", p, 0.32f + 0.06f * float(k % 3),
                                "Background", 2, twinkles);
        t->get<eng::SpriteRenderer>()->setColor(Color::rgba8(255, 246, 200, 220));
        auto* a = t->add<AnimateGameObject>();
        a->typeAnimation = AnimateGameObject::Scale;
        a->scale = 0.18f;
        a->duration = 0.9f + 0.15f * float(k % 4);
        a->ease = eng::Ease::InOutSine;
        a->repeat = true;
        a->infinite = true;
        a->loopType = eng::LoopType::Yoyo;
        a->playInit = false;
        twinkleCntl->starsAnimated.emplace_back(a);
        ++k;
    }

    // The shooting star, behind the stars and the line.
    eng::Object* shooting = sprite(e, "shooting-star", "Pictures/Constellations/shooting-star", {-11, 4, 0}, 0.9f,
                                   "Background", 5);
    shooting->setActive(false);
    auto* shootingCntl = e.create("shooting-stars")->add<ShootingStars>();
    shootingCntl->ShootingStar = shooting;
    shootingCntl->RangeY1 = 3.0f;
    shootingCntl->RangeY2 = 4.7f;
    shootingCntl->InitialX = -11.5f;
    shootingCntl->MoveX = 11.5f;
    shootingCntl->TimeMove = 1.8f;

    // Bunnies on the hills.
    eng::Object* bunnies = e.create("bunnies");
    auto* bunnyCntl = bunnies->add<BunnyAnimationsController>();
    bunnyCntl->JumpAnimTime = 1.6f;
    for (int i = 0; i < 5; ++i)
        bunnyCntl->sorpriseSounds.push_back(audio.load("Sounds/Bunny/surprise-" + std::to_string(i)));
    const Vec3 bunnyPlaces[] = {{-6.3f, -4.55f, 1}, {-0.6f, -4.7f, 1}, {5.6f, -4.5f, 1}};
    for (int i = 0; i < 3; ++i) {
        eng::Object* b = e.create("bunny-" + std::to_string(i), bunnies);
        b->setPosition(bunnyPlaces[i]);
        b->setLocalScale({i == 2 ? -0.95f : 0.95f, 0.95f, 1});
        auto* skel = b->add<eng::SkeletonAnimation>();
        skel->dataPath = "Characters/Bunny/bunny";
        skel->animationName = "idle";
        skel->setSortingOrder(4);
        bunnyCntl->spinesBunnies.emplace_back(skel);
        bunnyCntl->audioBunnies.emplace_back(source(b, nullptr, 0.7f));
    }

    eng::Object* bursts = e.create("bursts");
    eng::Object* burstTemplate = makeBurstTemplate(e);

    // The star pool: the collider on the star's object keeps its size while the picture pulses.
    std::vector<eng::Ref<Star>> stars;
    eng::Object* starsParent = e.create("stars");
    for (int i = 0; i < kStarPool; ++i) {
        eng::Object* s = e.create("star-" + std::to_string(i), starsParent);
        s->tag = "Star";
        s->setPosition({0, 0, -5});
        s->add<eng::CircleCollider2D>()->setRadius(0.85f);
        eng::Object* body = e.create("body", s);
        sprite(e, "picture", "Pictures/Things/star", {0, 0, 0}, 0.38f, "Default", 10, body);
        eng::Object* tapFx = e.create("tap-sparkle", s);
        tapFx->setLocalPosition({0, 0, -0.2f});
        burstEffect(tapFx, 12, 0.8f, 2.2f)->setSortingOrder(12);

        eng::Object* label = e.create("star-label-" + std::to_string(i));
        label->setPosition({0, 0, -5.1f});
        sprite(e, "badge", "Pictures/Particles/dot", {0, 0, 0.05f}, 1.05f, "Default", 20, label)
            ->get<eng::SpriteRenderer>()->setColor(Color::rgba8(255, 110, 170));
        auto* txt = label->add<eng::TextLabel>();
        txt->setFontSize(64);
        txt->style().fontStyle = eng::FontStyle::Bold;
        txt->setColor(Color::white());
        txt->setAlignment(eng::TextAnchor::MiddleCenter);
        txt->setSortingOrder(21);
        label->setActive(false);

        auto* star = s->add<Star>();
        star->body = body;
        star->txt = txt;
        star->particleTap = tapFx->get<eng::ParticleSystem>();
        star->particleSystem = burstTemplate;
        star->particlesParent = bursts;
        stars.emplace_back(star);
    }

    // The line with its two markers.
    eng::Object* lineObj = e.create("constelation-line");
    auto* lr = lineObj->add<eng::LineRenderer>();
    lr->setWidth(0.2f);
    lr->setStartColor(Color::rgba8(160, 230, 255));
    lr->setEndColor(Color::rgba8(255, 250, 210));
    lr->setNumCapVertices(6);
    lr->setNumCornerVertices(4);
    lr->setSortingLayerName("Back");
    lr->setSortingOrder(5);
    source(lineObj, "Sounds/chime", 0.8f);
    eng::Object* trail = sprite(e, "trail-touch", "Pictures/Particles/dot", {0, 0, -4.9f}, 1.7f, "Default", 8);
    trail->get<eng::SpriteRenderer>()->setColor(Color::rgba8(160, 230, 255, 110));
    auto* trailPulse = trail->add<AnimateGameObject>();
    trailPulse->typeAnimation = AnimateGameObject::Scale;
    trailPulse->scale = 2.1f;
    trailPulse->duration = 0.5f;
    trailPulse->repeat = true;
    trailPulse->infinite = true;
    trailPulse->loopType = eng::LoopType::Yoyo;
    trail->setActive(false);
    eng::Object* finger = sprite(e, "second-trail-touch", "Pictures/Particles/dot", {0, 0, -5.2f}, 0.45f, "Default", 25);
    finger->get<eng::SpriteRenderer>()->setColor(Color::rgba8(255, 255, 230));
    auto* fingerFx = finger->add<eng::ParticleSystem>();
    eng::particles::sparkles(*fingerFx);
    fingerFx->main.simulationSpace = eng::SimulationSpace::World;
    fingerFx->main.scalingMode = eng::ScalingMode::Shape;
    fingerFx->emission.rateOverTime = 6;
    fingerFx->emission.rateOverDistance = 5;
    fingerFx->setSortingOrder(24);
    finger->setActive(false);

    eng::Object* skyTap = e.create("sky-tap");
    skyTap->setPosition({0, 0, -5.3f});
    auto* skyFx = burstEffect(skyTap, 6, 0.5f, 1.4f);
    skyFx->emission.bursts.clear();
    skyFx->main.startSize = {0.12f, 0.25f};
    skyFx->setSortingOrder(26);

    auto* line = lineObj->add<ConstelationLine>();
    line->trailTouch = trail;
    line->SecondTrailTouch = finger;
    line->audioClipConection = audio.load("Sounds/chime");
    line->particleSkyTap = skyFx;
    line->audioClipSkyTap = audio.load("Sounds/tap-soft");
    line->audioSourceSkyTap = source(skyTap, nullptr, 0.8f);

    // Stars go only inside this area (not on the moon, away from the home button and the hills).
    eng::Object* area = e.create("stars-area");
    area->layer = eng::kIgnoreRaycastLayer;
    auto* areaCollider = area->add<eng::PolygonCollider2D>();
    areaCollider->setTrigger(true);
    areaCollider->setPoints({{-6.8f, -1.5f}, {7.8f, -1.5f}, {7.8f, 1.9f}, {4.6f, 1.9f}, {4.6f, 3.6f}, {-6.8f, 3.6f}});
    eng::Object* cornerA = e.create("vectorA");
    cornerA->setPosition({-6.8f, 3.6f, 0});
    eng::Object* cornerB = e.create("vectorB");
    cornerB->setPosition({7.8f, -1.5f, 0});

    eng::Object* gameObject = e.create("GameControllerConstellations");
    source(gameObject, nullptr, 0.8f);
    eng::Object* popObj = e.create("stars-pop", gameObject);
    auto* pop = source(popObj, "Sounds/pop", 0.8f);
    auto* controller = gameObject->add<GameControllerConstellations>();
    controller->bunnyCntl = bunnyCntl;
    controller->colliderStarsArea = areaCollider;
    controller->audioSourceStars = pop;
    controller->audioClipExplosion = audio.load("Sounds/firework");
    controller->vectorA = cornerA;
    controller->vectorB = cornerB;
    controller->particlesParent = bursts;
    controller->constelationLine = line;
    controller->stars = stars;

    makeMinigameInterface(e);
}

}  // namespace constellations
