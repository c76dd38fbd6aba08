#include "minigames/knockknock/knockknock_scene.h"

#include <algorithm>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/touch_game_object.h"
#include "minigames/knockknock/knockknock.h"
#include "minigames/scene_parts.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace knockknock {

namespace {

using minigames::sprite;

using eng::Color;
using eng::Vec2;
using eng::Vec3;

AnimateGameObject* sway(eng::Object* o, float degrees, float seconds) {
    auto* a = o->add<AnimateGameObject>();
    a->typeAnimation = AnimateGameObject::Rotation;
    a->rotationRange = degrees;
    a->duration = seconds;
    a->repeat = true;
    a->infinite = true;
    a->loopType = eng::LoopType::Yoyo;
    a->ease = eng::Ease::InOutSine;
    return a;
}

}  // namespace

void buildKnockKnockScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(0x8f, 0xd6, 0xff));
    auto& audio = e.system<eng::Audio>();

    // The picture fills the 16:9 view, the ground below it on taller screens.
    minigames::backdrop(e, {.name = "house", .picture = "Pictures/Backgrounds/house", .z = 10.0f, .cover = {19.2f, 10.8f},
                        .ground = Color::rgba8(0x79, 0xc9, 0x5a), .groundY = -8.0f, .groundHeight = 5.6f,
                        .groundName = "ground-fill"});

    std::vector<eng::Ref<AnimateGameObject>> animated;
    // Flowers in the window boxes and plants by the door.
    for (float x : {-5.9f, -4.8f, -3.7f, 3.7f, 4.8f, 5.9f}) {
        eng::Object* f = sprite(e, "flower", "Pictures/Things/flower", {x, -1.95f, 5}, 0.38f, 3);
        animated.emplace_back(sway(f, 8, 1.2f + 0.05f * std::abs(x)));
    }
    for (float x : {-3.3f, 3.3f}) {
        eng::Object* p = sprite(e, "plant", "Pictures/Things/potted-plant", {x, -3.75f, 5}, 0.62f, 3);
        animated.emplace_back(sway(p, 4, 1.7f));
    }
    eng::Object* bird = sprite(e, "bird", "Pictures/Things/bird", {-6.6f, 3.35f, 5}, 0.4f, 3);
    animated.emplace_back(sway(bird, 10, 0.9f));

    // The door: frame, the dark inside, the hamsters and the leaf that swings open.
    eng::Object* frame = e.create("DoorFrame");
    frame->setPosition({0, 0, 4});
    eng::Object* framePic = sprite(e, "frame", "Pictures/Knock/frame", {0, -0.72f, 0}, 1.0f, 2, frame);
    framePic->setLocalScale(1.0f);
    sprite(e, "doorway", "Pictures/Knock/doorway", {0, -0.84f, 0}, 1.0f, 1, frame);

    std::vector<eng::Ref<eng::SkeletonAnimation>> hamsters;
    for (int i = 0; i < 6; ++i) {
        eng::Object* h = e.create("hamster-" + std::to_string(i), frame);
        h->setLocalPosition({0, -4.0f, 0});
        h->setLocalScale(1.25f);
        auto* skel = h->add<eng::SkeletonAnimation>();
        skel->dataPath = i == 5 ? "Characters/KnockKnock/door-hamster-throw" : "Characters/KnockKnock/door-hamster";
        skel->initialSkin = "look-" + std::to_string(i);
        skel->animationName = "idle";
        skel->setSortingOrder(0);
        h->setActive(false);
        hamsters.emplace_back(skel);
    }

    eng::Object* knocker = e.create("Door", frame);
    knocker->add<eng::AudioSource>()->playOnAwake = false;
    knocker->get<eng::AudioSource>()->clip = audio.load("Sounds/knock");
    auto* box = knocker->add<eng::BoxCollider2D>();
    box->setOffset({0, -0.84f});
    box->setSize({4.0f, 6.4f});
    box->setTrigger(true);
    auto* door = knocker->add<DoorController>();
    auto* touchDoor = knocker->add<TouchDoor>();
    eng::Object* leaf = sprite(e, "leaf", "Pictures/Knock/door", {0, -0.84f, 0}, 1.0f, 21, knocker);

    eng::Object* dustObj = e.create("particleHit");
    auto* dust = dustObj->add<eng::ParticleSystem>();
    eng::particles::dust(*dust);
    dust->main.looping = false;
    dust->main.duration = 0.15f;
    dust->main.playOnAwake = false;
    dust->emission.rateOverTime = 0;
    dust->emission.bursts = {{0, 10, 1, 0.5f}};
    dust->setSortingOrder(30);
    door->particleHit = dust;

    // The bell beside the door.
    eng::Object* bell = e.create("Bell");
    bell->setPosition({3.0f, -0.5f, 4});
    sprite(e, "bell-picture", "Pictures/Knock/bell", {0, 0, 0}, 1.0f, 5, bell);
    auto* bellCircle = bell->add<eng::CircleCollider2D>();
    bellCircle->setRadius(0.85f);
    bellCircle->setTrigger(true);
    auto* bellAudio = bell->add<eng::AudioSource>();
    bellAudio->playOnAwake = false;
    auto* touchBell = bell->add<TouchGameObject>();

    // The tomato on the screen.
    eng::Object* splashObj = e.create("particleTomatoSplash");
    splashObj->setPosition({0.8f, 0.4f, -2});
    auto* splash = splashObj->add<eng::ParticleSystem>();
    splash->sprite = eng::Sprite::load(e, "Pictures/Ducks/splat");
    splash->main.looping = false;
    splash->main.duration = 0.1f;
    splash->main.playOnAwake = false;
    splash->main.startLifetime = 6;
    splash->main.startSpeed = 0;
    splash->main.startSize = {5.5f, 6.5f};
    splash->main.startRotation = {0, 360};
    splash->main.startColor = eng::RangeColor(Color::rgba8(230, 40, 35, 235), Color::rgba8(250, 70, 50, 235));
    splash->emission.rateOverTime = 0;
    splash->emission.bursts = {{0, 1, 1, 0.5f}};
    splash->shape.shape = eng::EmitShape::Point;
    splash->setSortingOrder(90);
    eng::Object* dropsObj = e.create("drops", splashObj);
    auto* drops = dropsObj->add<eng::ParticleSystem>();
    eng::particles::splash(*drops);
    drops->main.playOnAwake = true;
    drops->main.startColor = eng::RangeColor(Color::rgba8(220, 30, 30), Color::rgba8(255, 90, 60));
    drops->main.startSize = {0.3f, 0.7f};
    drops->setSortingOrder(91);
    splashObj->setActive(false);

    eng::Object* shakeObj = e.create("CamShake");
    auto* shake = shakeObj->add<CamShake>();

    auto* timbre = bell->add<TimbreController>();
    timbre->objectsHamsters = hamsters;
    timbre->Door = leaf;
    timbre->timeHamsterInScene = 2.6f;
    timbre->BellSound = audio.load("Sounds/doorbell");
    timbre->OpenDoor = audio.load("Sounds/door-open");
    timbre->CloseDoor = audio.load("Sounds/Knock/door-close");
    timbre->clipSplash = audio.load("Sounds/splat");
    timbre->particleTomatoSplash = splash;
    timbre->CamShake = shake;
    timbre->audioTimbre = bellAudio;
    door->timbre = timbre;
    door->audioDoor = knocker->get<eng::AudioSource>();

    touchDoor->door = door;
    touchDoor->onTouched.add([ref = eng::Ref<DoorController>(door)] {
        if (ref) ref->KnockDoor();
    });
    touchBell->onTouched.add([ref = eng::Ref<TimbreController>(timbre)] {
        if (ref) ref->TouchTimbre();
    });

    eng::Object* wallObj = e.create("WallTaps");
    auto* wall = wallObj->add<WallTaps>();
    eng::Object* wallDust = e.create("dust", wallObj);
    auto* puff = wallDust->add<eng::ParticleSystem>();
    eng::particles::dust(*puff);
    puff->main.looping = false;
    puff->main.duration = 0.1f;
    puff->main.playOnAwake = false;
    puff->emission.rateOverTime = 0;
    puff->emission.bursts = {{0, 8, 1, 0.5f}};
    puff->setSortingOrder(30);
    wall->dust = puff;
    wall->audio = wallObj->add<eng::AudioSource>();
    wall->audio->playOnAwake = false;
    wall->audio->volume = 0.6f;
    wall->audio->clip = audio.load("Sounds/tap-soft");

    eng::Object* gameObject = e.create("GameControllerKnockKnock");
    gameObject->add<eng::AudioSource>()->playOnAwake = false;
    auto* gc = gameObject->add<GameControllerKnockKnock>();
    gc->objectsAnimated = animated;

    makeMinigameInterface(e);
}

}  // namespace knockknock
