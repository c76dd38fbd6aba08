#include "minigames/hamster/hamster_scene.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/hamster/hamster.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace hamster {

namespace {

using eng::Color;
using eng::Vec3;

constexpr float kWheelX = -2.5f;
constexpr float kWheelY = 0.0f;
constexpr float kBulbX = 4.2f;
constexpr float kBarX = 7.5f;
constexpr float kBarY = 0.1f;
constexpr float kFillMax = 4.0f;  // the bar's full vertical scale (one unit per scale)
constexpr float kCableY = -3.45f;

eng::Object* sprite(eng::Engine& e, const char* name, const char* picture, Vec3 pos, float scale, const char* layer,
                    int order, eng::Object* parent = nullptr) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(pos);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture));
    sr->setSortingLayerName(layer);
    sr->setSortingOrder(order);
    return o;
}

eng::AudioSource* source(eng::Object* o, const char* clip, bool loop, float volume = 1) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->loop = loop;
    s->volume = volume;
    if (clip) s->clip = o->engine().system<eng::Audio>().load(clip);
    return s;
}

eng::ParticleSystem* effect(eng::Engine& e, const char* name, Vec3 pos, int order, void (*preset)(eng::ParticleSystem&)) {
    eng::Object* o = e.create(name);
    o->setPosition(pos);
    auto* ps = o->add<eng::ParticleSystem>();
    preset(*ps);
    ps->main.playOnAwake = false;
    ps->setSortingLayerName("Default");
    ps->setSortingOrder(order);
    return ps;
}

}  // namespace

void buildRunnerHamsterScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(255, 228, 190));
    auto& audio = e.system<eng::Audio>();

    eng::Object* bg = sprite(e, "background", "Pictures/Backgrounds/room", {0, 0, 5}, 1.0f, "Background", 0);
    if (auto* sr = bg->get<eng::SpriteRenderer>(); sr && sr->sprite().valid()) {
        eng::Vec2 size = sr->drawnSize();
        bg->setLocalScale(std::max(19.6f / std::max(size.x, 0.01f), 11.0f / std::max(size.y, 0.01f)));
    }

    // The cable from the wheel's stand to the lamp, drawn under everything on the floor.
    eng::Object* cable = e.create("cable");
    auto* lr = cable->add<eng::LineRenderer>();
    lr->setPositions({{kWheelX + 1.6f, kCableY, 0}, {kBulbX - 0.4f, kCableY, 0}, {kBulbX, kCableY + 0.3f, 0}, {kBulbX, -1.2f, 0}});
    lr->setWidth(0.16f);
    lr->setColor(Color::rgba8(60, 60, 90));
    lr->setNumCapVertices(4);
    lr->setNumCornerVertices(4);
    lr->setSortingOrder(1);

    // The stand: an A-frame on a foot, drawn as thick lines (no picture to decode).
    for (int part = 0; part < 2; ++part) {
        eng::Object* o = e.create(part == 0 ? "wheel-stand" : "wheel-stand-foot");
        auto* st = o->add<eng::LineRenderer>();
        if (part == 0)
            st->setPositions({{kWheelX - 2.35f, kWheelY - 3.75f, 1}, {kWheelX, kWheelY, 1}, {kWheelX + 2.35f, kWheelY - 3.75f, 1}});
        else
            st->setPositions({{kWheelX - 2.9f, kWheelY - 3.85f, 1}, {kWheelX + 2.9f, kWheelY - 3.85f, 1}});
        st->setWidth(part == 0 ? 0.3f : 0.36f);
        st->setColor(Color::rgba8(61, 74, 122));
        st->setNumCapVertices(6);
        st->setNumCornerVertices(6);
        st->setSortingOrder(2);
    }
    eng::Object* wheel = sprite(e, "wheel", "Characters/Hamster/wheel", {kWheelX, kWheelY, 0}, 1.0f, "Default", 3);
    source(wheel, "Sounds/Hamster/wheel-loop", true, 0.55f);

    eng::Object* hamsterHome = e.create("hamster-place");
    hamsterHome->setPosition({kWheelX, kWheelY - 2.6f, 0});
    eng::Object* hamsterObj = e.create("hamster", hamsterHome);
    hamsterObj->setLocalScale({-0.85f, 0.85f, 0.85f});  // faces left: running pushes the floor round
    auto* hamster = hamsterObj->add<eng::SkeletonAnimation>();
    hamster->dataPath = "Characters/Hamster/hamster";
    hamster->animationName = "idle-dizzy";
    hamster->setSortingOrder(5);
    source(hamsterObj, "Sounds/Hamster/patter-loop", true, 0.5f);

    // The lamp: a post with the bulb on top.
    eng::Object* post = e.create("lamp-post");
    post->setPosition({kBulbX, -2.4f, 0.5f});
    auto* postSr = post->add<eng::SpriteRenderer>();
    postSr->setSprite(eng::shapes::roundedRectSprite(34, 220, 17, Color::rgba8(92, 74, 138), 0, Color::rgba8(92, 74, 138)));
    postSr->setSortingOrder(2);
    eng::Object* base = e.create("lamp-base");
    base->setPosition({kBulbX, kCableY - 0.05f, 0.5f});
    auto* baseSr = base->add<eng::SpriteRenderer>();
    baseSr->setSprite(eng::shapes::roundedRectSprite(160, 44, 22, Color::rgba8(92, 74, 138), 6, Color::rgba8(60, 48, 96)));
    baseSr->setSortingOrder(3);
    eng::Object* bulbObj = e.create("bulb");
    bulbObj->setPosition({kBulbX, -1.45f, 0});
    bulbObj->setLocalScale(1.25f);
    auto* bulb = bulbObj->add<eng::SkeletonAnimation>();
    bulb->dataPath = "Characters/Bulb/bulb";
    bulb->animationName = "idle-off";
    bulb->setSortingOrder(6);
    source(bulbObj, nullptr, false, 0.8f);

    // The energy bar: a frame, the fill growing from its bottom edge, a bolt on top.
    eng::Object* bar = e.create("energy-bar");
    bar->setPosition({kBarX, kBarY, 0});
    sprite(e, "bar-frame", "Pictures/Hamster/bar-frame", {0, 0.02f, 0.2f}, 1.0f, "Default", 7, bar);
    eng::Object* fill = sprite(e, "bar-fill", "Pictures/Hamster/bar-fill", {0, 0, 0}, 1.0f, "Default", 8, bar);
    fill->setLocalScale({0.95f, kFillMax, 1});
    eng::Object* boltIcon = sprite(e, "bar-bolt", "Pictures/Hamster/bolt", {kBarX, kBarY + 3.05f, 0}, 1.0f, "Default", 9);
    auto* pulse = boltIcon->add<AnimateGameObject>();
    pulse->typeAnimation = AnimateGameObject::Scale;
    pulse->scale = 1.15f;
    pulse->duration = 0.7f;
    pulse->ease = eng::Ease::InOutSine;
    pulse->repeat = true;
    pulse->infinite = true;
    pulse->loopType = eng::LoopType::Yoyo;

    // Effects.
    std::vector<eng::Ref<eng::ParticleSystem>> electric;
    const Vec3 boltAt[] = {{kWheelX + 2.6f, kCableY + 0.3f, -1}, {(kWheelX + kBulbX) * 0.5f + 1.2f, kCableY + 0.3f, -1},
                           {kBulbX, -2.3f, -1}};
    eng::Sprite boltSprite = eng::Sprite::load(e, "Pictures/Hamster/bolt");
    for (int i = 0; i < 3; ++i) {
        eng::ParticleSystem* ps = effect(e, ("electric-" + std::to_string(i)).c_str(), boltAt[i], 12, eng::particles::sparkles);
        if (boltSprite.valid()) ps->sprite = boltSprite;
        ps->main.startSize = {0.8f, 1.2f};
        ps->main.startLifetime = {0.25f, 0.45f};
        ps->main.startSpeed = {0.6f, 1.4f};
        ps->main.startRotation = {-25, 25};
        ps->main.startColor = eng::RangeColor(Color::white(), Color::white());
        ps->emission.rateOverTime = 3;
        ps->shape.shape = eng::EmitShape::Cone;
        ps->shape.angle = 35;
        ps->shape.radius = 0.3f;
        ps->overLifetime.rotationEnabled = false;
        ps->setSeed(uint32_t(11 + i));
        electric.emplace_back(ps);
    }
    eng::ParticleSystem* light = effect(e, "bulb-light", {kBulbX, 0.35f, -1}, 13, eng::particles::sparkles);
    light->shape.radius = 1.5f;
    light->emission.rateOverTime = 14;
    light->main.startColor = eng::RangeColor(Color::rgba8(255, 236, 120), Color::rgba8(255, 255, 220));
    eng::ParticleSystem* glow = effect(e, "energy-glow", {kBarX, kBarY, -1}, 14, eng::particles::sparkles);
    glow->shape.radius = 0.5f;
    glow->emission.rateOverTime = 16;
    glow->main.startColor = eng::RangeColor(Color::rgba8(255, 190, 40), Color::rgba8(255, 240, 150));
    eng::ParticleSystem* dust = effect(e, "wheel-dust", {kWheelX, kWheelY - 2.75f, -0.5f}, 11, eng::particles::dust);
    dust->emission.rateOverTime = 1;  // times the rate multiplier the game sets (10 to 50)
    dust->emission.rateMultiplier = 10;
    dust->shape.shape = eng::EmitShape::Circle;
    dust->shape.radius = 0.6f;
    eng::ParticleSystem* velocity = effect(e, "speed-stars", {kWheelX, kWheelY - 0.8f, -1}, 12, eng::particles::sparkles);
    velocity->shape.radius = 2.2f;
    velocity->shape.emitFromEdge = true;
    velocity->emission.rateOverTime = 18;
    velocity->main.startColor = eng::RangeColor(Color::rgba8(255, 255, 255), Color::rgba8(160, 220, 255));
    eng::ParticleSystem* tapStars = effect(e, "tap-stars", {0, 0, -2}, 20, eng::particles::sparkles);
    tapStars->emission.rateOverTime = 0;
    tapStars->main.startSpeed = {1.0f, 2.2f};

    eng::Object* gameObject = e.create("GameControllerRunnerHamster");
    auto* controller = gameObject->add<GameControllerRunnerHamster>();
    source(gameObject, nullptr, false);
    controller->animatedObject = pulse;
    controller->particlesElectric = electric;
    controller->particleLigth = light;
    controller->particleEnergyGlow = glow;
    controller->particleDust = dust;
    controller->particleVelocity = velocity;
    controller->particleTapDizzy = tapStars;
    for (const char* c : {"Sounds/Hamster/dizzy-0", "Sounds/Hamster/dizzy-1"}) controller->clipsDizzy.push_back(audio.load(c));
    for (int i = 0; i < 5; ++i) controller->clipsVoicelvl.push_back(audio.load("Sounds/Hamster/voice-" + std::to_string(i)));
    eng::Object* voices = e.create("hamster-voices", gameObject);
    controller->audioHamsterVoices = source(voices, nullptr, false);
    eng::Object* hum = e.create("electric-hum", gameObject);
    controller->audioElectic = source(hum, "Sounds/Hamster/hum-loop", true, 0);
    eng::Object* tap = e.create("tap-squeak", gameObject);
    controller->audioTapDizzy = source(tap, nullptr, false, 0.7f);
    controller->clipTapDizzy = audio.load("Sounds/Hamster/dizzy-tap");
    controller->wheel = wheel;
    controller->hamsterAnimation = hamster;
    controller->bulbAnimation = bulb;
    controller->bulbAudioClips = {audio.load("Sounds/Hamster/bulb-on"), audio.load("Sounds/Hamster/bulb-off")};
    controller->fillTransform = fill;

    makeMinigameInterface(e);
}

}  // namespace hamster
