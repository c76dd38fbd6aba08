#include "minigames/touchlab/touchlab_scene.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/touch_feedback.h"
#include "input/touch_game_object.h"
#include "minigames/touchlab/touchlab.h"
#include "presentation/animation_components.h"
#include "shell/minigame_scene.h"

namespace touchlab {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// The design view: 19.2 x 10.8 units; the floor of the room starts 2 units below the middle.
constexpr float kFloorTop = -2.0f;
constexpr float kBallFloor = -4.7f;

eng::Object* picture(eng::Engine& e, const std::string& name, const char* path, Vec3 at, float scale, int order,
                     eng::Object* parent = nullptr, const char* layer = "Default") {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(at);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, path));
    sr->setSortingLayerName(layer);
    sr->setSortingOrder(order);
    return o;
}

// A soft shadow under a toy standing on the floor.
void shadow(eng::Engine& e, eng::Object* toy, float width, float dropY) {
    eng::Object* s = e.create("shadow", toy);
    s->setLocalPosition({0, dropY, 0.1f});
    s->setLocalScale({width, width * 0.22f, 1});
    auto* sr = s->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::fromTexture(eng::shapes::softDot(128, Color::rgba8(90, 50, 20, 110), 0.4f)));
    sr->setSortingOrder(1);
}

// A toy that feels a touch: a box the size of its picture, and the feedback that plays.
Helpers::TGOInteractuable* touchToy(eng::Engine& e, const std::string& name, const char* path, Vec3 at, float scale) {
    eng::Object* o = picture(e, name, path, at, scale, 10);
    Vec2 size = o->get<eng::SpriteRenderer>()->drawnSize();
    o->add<eng::BoxCollider2D>()->setSize(size * 0.9f);
    o->add<TouchGameObject>();
    shadow(e, o, size.x * 0.8f, -size.y * 0.48f);
    return o->add<Helpers::TGOInteractuable>();
}

eng::ParticleSystem* confettiBurst(eng::Engine& e, eng::Object* parent, int i) {
    eng::Object* o = e.create("confetti-" + std::to_string(i), parent);
    auto* ps = o->add<eng::ParticleSystem>();
    eng::particles::confetti(*ps);
    ps->main.playOnAwake = false;
    ps->main.looping = false;
    ps->main.duration = 0.4f;
    ps->main.simulationSpace = eng::SimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {eng::Burst{0, 28, 1, 0.5f}};
    ps->setSortingOrder(30);
    return ps;
}

void wall(eng::Engine& e, const char* name, Vec2 at, Vec2 size, eng::Object* parent) {
    eng::Object* o = e.create(name, parent);
    o->setPosition({at.x, at.y, 0});
    o->add<eng::BoxCollider2D>()->setSize(size);
    o->layer = 2;  // walls ignore touches (the touch query skips this layer)
}

}  // namespace

void buildTouchLabScene(eng::Engine& e) {
    auto& audio = e.system<eng::Audio>();
    makeMainCamera(e, 5.4f, Color::rgba8(255, 226, 186));  // the wall, above the picture on tall screens

    eng::Object* bg = picture(e, "background", "Pictures/Backgrounds/room", {0, 0, 5}, 1.0f, 0, nullptr, "Background");
    if (auto* sr = bg->get<eng::SpriteRenderer>(); sr->sprite().valid()) {
        Vec2 size = sr->drawnSize();
        // Wide enough for the widest view the landscape fitting shows without bars (9:8 of the design).
        float scale = std::max(21.6f / std::max(size.x, 0.01f), 10.8f / std::max(size.y, 0.01f));
        bg->setLocalScale(scale);
        // The floor goes on below the picture on tall screens.
        eng::Object* floor = e.create("floor-below");
        floor->setPosition({0, -size.y * scale * 0.5f - 2.0f, 5});
        auto* fr = floor->add<eng::SpriteRenderer>();
        fr->setSprite(eng::Sprite::fromTexture(eng::Texture::white()));
        fr->setDrawMode(eng::SpriteDrawMode::Sliced);
        fr->setSize({40, 4.02f});
        fr->setColor(Color::rgba8(192, 131, 74));
        fr->setSortingLayerName("Background");
        fr->setSortingOrder(-1);
    }

    // The scene's sound table.
    eng::Object* sounds = e.create("AudioManager");
    sounds->add<eng::AudioSource>()->playOnAwake = false;
    auto* table = sounds->add<Helpers::AudioManager>();
    for (auto [tag, path] : {std::pair{"squeak", "Sounds/squeak"}, {"drum", "Sounds/Things/drum"},
                             {"piano", "Sounds/Things/piano"}, {"boing", "Sounds/boing"}, {"tap", "Sounds/tap"}})
        table->audios.push_back({tag, audio.load(path)});
    // The bell rings while held and fades on release: it needs a source of its own.
    eng::Object* bellVoice = e.create("bell-voice", sounds);
    auto* bellSource = bellVoice->add<eng::AudioSource>();
    bellSource->playOnAwake = false;
    table->audios.push_back({"bell", audio.load("Sounds/Things/bell"), bellSource});

    eng::Object* room = e.create("room");

    // Up high: a mobile that swings, with a moon and stars hanging from it.
    eng::Object* mobile = e.create("mobile", room);
    mobile->setPosition({-1.5f, 5.0f, 1});
    auto* swing = mobile->add<AnimateGameObject>();
    swing->typeAnimation = AnimateGameObject::Rotation;
    swing->invertedInit = true;
    swing->rotationRange = 12;
    swing->duration = 2.2f;
    swing->ease = eng::Ease::InOutSine;
    swing->repeat = true;
    swing->infinite = true;
    swing->loopType = eng::LoopType::Yoyo;
    mobile->setEuler({0, 0, 6});
    eng::Object* bar = e.create("bar", mobile);
    bar->setLocalPosition({0, -0.6f, 0});
    bar->add<eng::SpriteRenderer>()->setSprite(eng::shapes::roundedRectSprite(420, 24, 12, Color::rgba8(170, 110, 70)));
    bar->get<eng::SpriteRenderer>()->setSortingOrder(3);
    struct Hang {
        const char* path;
        float x, length, scale;
    };
    for (auto [path, x, length, scale] : {Hang{"Pictures/Things/moon", -1.8f, 1.7f, 0.5f}, Hang{"Pictures/Things/star", 0, 2.3f, 0.45f},
                                          Hang{"Pictures/Things/star", 1.8f, 1.5f, 0.38f}}) {
        eng::Object* cord = e.create("cord", mobile);
        cord->setLocalPosition({x, -0.6f - length * 0.5f, 0.05f});
        cord->add<eng::SpriteRenderer>()->setSprite(eng::shapes::roundedRectSprite(6, int(length * 100), 3, Color::rgba8(120, 80, 50)));
        cord->get<eng::SpriteRenderer>()->setSortingOrder(2);
        picture(e, "hanging", path, {x, -0.6f - length - 0.5f, 0}, scale, 4, mobile);
    }

    // A toy helicopter flying back and forth under the ceiling, and a heart balloon that bobs.
    eng::Object* heli = picture(e, "helicopter", "Pictures/Things/helicopter", {3.5f, 3.4f, 1}, 0.55f, 5, room);
    auto* fly = heli->add<AnimateGameObject>();
    fly->typeAnimation = AnimateGameObject::Transition;
    fly->transitionRange = 9;
    fly->duration = 5;
    fly->ease = eng::Ease::InOutSine;
    fly->repeat = true;
    fly->infinite = true;
    fly->loopType = eng::LoopType::Yoyo;
    eng::Object* balloon = picture(e, "balloon", "Pictures/Things/heart", {7.6f, 1.8f, 1}, 0.6f, 5, room);
    auto* bob = balloon->add<SenoidalAnimation>();
    bob->sinInX = false;
    bob->sinInY = true;
    bob->factorOfY = 0.25f;
    bob->velocityInY = 2;
    bob->sinInAngle = true;
    bob->rangeOfAngle = 12;
    bob->rps = 1.3f;

    // Toys on the floor that answer a touch.
    std::vector<eng::Ref<DragGameObject>> toys;
    auto* teddy = touchToy(e, "teddy", "Pictures/Things/teddy", {-7.2f, kFloorTop - 0.9f, 0}, 1.0f);
    teddy->canScale = true;
    teddy->scale = 1.18f;
    teddy->canRotate = true;
    teddy->angleRot = 8;
    teddy->tagAudio = "squeak";
    teddy->canVibrate = true;
    teddy->vibrateTime = 25;

    auto* drum = touchToy(e, "drum", "Pictures/Things/drum", {-4.4f, kFloorTop - 1.2f, 0}, 0.85f);
    drum->canScale = true;
    drum->scale = 0.9f;  // a squash when hit
    drum->time = 0.2f;
    drum->timeTouch = 0.1f;
    drum->tagAudio = "drum";

    auto* bell = touchToy(e, "bell", "Pictures/Things/bell", {4.6f, kFloorTop - 1.0f, 0}, 0.75f);
    bell->AnimOnTouchEnd = true;
    bell->canScale = true;
    bell->scale = 1.15f;
    bell->canMove = true;
    bell->move = {0, 0.35f, 0};
    bell->canRotate = true;
    bell->angleRot = 12;
    bell->tagAudio = "bell";
    bell->stopInEnd = true;

    auto* piano = touchToy(e, "piano", "Pictures/Things/piano", {7.3f, kFloorTop - 1.1f, 0}, 0.85f);
    piano->canMove = true;
    piano->move = {0, 0.3f, 0};
    piano->tagAudio = "piano";

    // The gift bursts confetti; taps come back to it in quick succession.
    {
        eng::Object* g = picture(e, "gift", "Pictures/Things/gift", {-1.4f, kFloorTop - 1.1f, 0}, 0.85f, 10, room);
        Vec2 size = g->get<eng::SpriteRenderer>()->drawnSize();
        g->add<eng::BoxCollider2D>()->setSize(size * 0.9f);
        shadow(e, g, size.x * 0.8f, -size.y * 0.48f);
        auto* pop = g->add<eng::AudioSource>();
        pop->playOnAwake = false;
        pop->clip = audio.load("Sounds/pop");
        auto* gift = g->add<TouchInteractives>();
        eng::Object* bursts = e.create("bursts", room);
        for (int i = 0; i < 3; ++i) gift->particlePooling.push_back(confettiBurst(e, bursts, i));
        gift->onTouched.add([gift] { gift->ActiveParticle(); });
        auto* wiggle = g->add<Helpers::TGOInteractuable>();
        wiggle->canRotate = true;
        wiggle->angleRot = 10;
        wiggle->time = 0.3f;
    }

    // A star on the wall that bumps.
    {
        eng::Object* s = picture(e, "wall-star", "Pictures/Things/star", {-6.4f, 0.5f, 0}, 0.7f, 6, room);
        s->add<eng::CircleCollider2D>()->setRadius(0.8f);
        s->add<TouchGameObject>();
        auto* bump = s->add<TGOScaleAnimation>();
        bump->scale = 1.3f;
        auto* chime = s->add<eng::AudioSource>();
        chime->playOnAwake = false;
        chime->clip = audio.load("Sounds/sparkle");
        bump->audioSource = chime;
    }

    // Toys to drag: a duck that jumps to the finger, a car that keeps its grab, a ball to throw.
    auto grabClip = audio.load("Sounds/tap");
    auto dropClip = audio.load("Sounds/land");
    {
        eng::Object* d = picture(e, "duck", "Pictures/Things/duck", {1.6f, kFloorTop - 0.9f, -0.5f}, 0.8f, 20, room);
        d->add<eng::CircleCollider2D>()->setRadius(0.9f);
        auto* drag = d->add<DragGameObject>();
        drag->dragType = DragGameObject::Pivot;
        auto* fb = d->add<DragFeedback>();
        fb->grabClip = audio.load("Sounds/squeak");
        fb->dropClip = dropClip;
        toys.push_back(drag);
    }
    {
        eng::Object* c = picture(e, "car", "Pictures/Things/car", {-5.8f, kFloorTop - 2.1f, -0.5f}, 0.9f, 20, room);
        Vec2 size = c->get<eng::SpriteRenderer>()->drawnSize();
        c->add<eng::BoxCollider2D>()->setSize(size * 0.85f);
        auto* drag = c->add<DragGameObject>();
        drag->dragType = DragGameObject::Delta;
        auto* fb = c->add<DragFeedback>();
        fb->grabClip = audio.load("Sounds/horn");
        fb->dropClip = dropClip;
        toys.push_back(drag);
    }
    {
        eng::Object* b = e.create("ball", room);
        b->setPosition({3.2f, kBallFloor + 0.8f, -1});
        auto* body = picture(e, "ball-body", "Characters/Ball/body-red", {0, 0, 0}, 0.8f, 25, b);
        picture(e, "ball-eyes", "Characters/Ball/eyes-happy", {0, 0.1f, -0.01f}, 0.8f, 26, b);
        picture(e, "ball-mouth", "Characters/Ball/mouth-smile", {0, -0.2f, -0.01f}, 0.8f, 26, b);
        float radius = std::max(0.3f, body->get<eng::SpriteRenderer>()->drawnSize().x * 0.8f * 0.5f);
        auto* rb = b->add<eng::Rigidbody2D>();
        rb->setGravityScale(1.4f);
        rb->setContinuous(true);
        auto* col = b->add<eng::CircleCollider2D>();
        col->setRadius(radius);
        col->setBounciness(0.55f);
        col->setFriction(0.3f);
        b->add<DragGameObject>()->dragType = DragGameObject::Delta;
        auto* fb = b->add<DragFeedback>();
        fb->grabClip = grabClip;
        auto* bouncy = b->add<BouncyBall>();
        bouncy->bounceClip = audio.load("Sounds/boing");
        bouncy->throwClip = audio.load("Sounds/whoosh");
        toys.push_back(b->get<DragGameObject>());
    }
    // The ball stays in the room.
    eng::Object* walls = e.create("walls", room);
    wall(e, "floor", {0, kBallFloor - 0.5f}, {24, 1}, walls);
    wall(e, "ceiling", {0, 5.9f}, {24, 1}, walls);
    wall(e, "left", {-10.1f, 0}, {1, 14}, walls);
    wall(e, "right", {10.1f, 0}, {1, 14}, walls);

    // The controller comes last, so that everything it looks after has started before it.
    eng::Object* ctl = e.create("GameControllerTouchLab");
    ctl->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = ctl->add<GameControllerTouchLab>();
    controller->minigamePanel = room;
    controller->welcomeClip = audio.load("Sounds/magic");
    controller->decorations = {swing, fly};
    controller->toys = toys;

    makeMinigameInterface(e);
}

}  // namespace touchlab
