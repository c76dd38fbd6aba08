#include "minigames/pendulum/pendulum_scene.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/pendulum/pendulum.h"
#include "presentation/camera_components.h"
#include "shell/minigame_scene.h"

namespace pendulum {

namespace {

using eng::Color;
using eng::Vec3;

constexpr int kBallLayer = 8;
constexpr float kAnchorY = 3.3f;
constexpr float kBallY = -1.2f;

// Removes the impact effect once it has played.
class EffectLifetime : public eng::Copyable<EffectLifetime> {
public:
    float seconds = 1.5f;
    void start() override { engine().destroy(&object(), seconds); }
};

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

eng::Object* makeCrashEffect(eng::Engine& e) {
    eng::Object* fx = e.createTemplate("crash-particles");
    auto* ps = fx->add<eng::ParticleSystem>();
    eng::particles::sparkles(*ps);
    ps->main.looping = false;
    ps->main.duration = 0.3f;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {eng::Burst{0, 14, 1, 0.5f}};
    ps->setSortingLayerName("Default");
    ps->setSortingOrder(20);
    fx->add<EffectLifetime>();
    return fx;
}

}  // namespace

void buildPendulumScene(eng::Engine& e) {
    // The controller hands the momentum on and keeps the balls apart.
    e.system<eng::Physics2D>().ignoreLayerCollision(kBallLayer, kBallLayer);

    makeMainCamera(e, 5, Color::rgba8(150, 210, 245));

    eng::Object* bg = sprite(e, "background", "Pictures/Backgrounds/stage", {0, 0, 5}, 1.0f, "Background", 0);
    bg->add<CoverView>();  // the stage fills the view on every screen shape

    // The beam the strings hang from, with a soft shadow.
    eng::Object* beam = e.create("beam");
    beam->setPosition({0, kAnchorY + 0.25f, 0});
    auto* beamSr = beam->add<eng::SpriteRenderer>();
    beamSr->setSprite(eng::shapes::roundedRectSprite(880, 56, 28, Color::rgba8(168, 104, 62), 6, Color::rgba8(120, 70, 40), 10));
    beamSr->setSortingOrder(5);
    for (float x : {-4.7f, 4.7f}) {
        eng::Object* post = e.create("post");
        post->setPosition({x, kAnchorY - 2.9f, 0.5f});
        auto* sr = post->add<eng::SpriteRenderer>();
        sr->setSprite(eng::shapes::roundedRectSprite(48, 640, 20, Color::rgba8(150, 92, 55), 6, Color::rgba8(120, 70, 40)));
        sr->setSortingOrder(12);  // the row swings behind the frame's posts
    }

    auto& audio = e.system<eng::Audio>();
    GameControllerPendulum* controller = nullptr;
    eng::Object* gameObject = e.create("GameControllerPendulum");
    eng::Object* ballsParent = e.create("Balls", gameObject);
    eng::Object* linesParent = e.create("Lines", gameObject);
    eng::Object* anchorsParent = e.create("Anchors", gameObject);

    const char* skins[] = {"red", "yellow", nullptr, "blue", "purple"};
    const char* motion[] = {"Sounds/whoosh", "Sounds/swish", "Sounds/boing", "Sounds/jump", "Sounds/squeak"};
    const char* crash[] = {"Sounds/thud", "Sounds/knock", "Sounds/boing", "Sounds/pop", "Sounds/splat"};
    const float spacing = 1.47f;
    for (int i = 0; i < 5; ++i) {
        float x = (float(i) - 2.0f) * spacing;
        eng::Object* anchor = e.create("anchor-" + std::to_string(i), anchorsParent);
        anchor->setPosition({x, kAnchorY, 0});
        auto* arb = anchor->add<eng::Rigidbody2D>();
        arb->setBodyType(eng::BodyType2D::Static);
        sprite(e, "knot", "Pictures/Particles/dot", {0, 0, -0.1f}, 0.35f, "Default", 6, anchor)
            ->get<eng::SpriteRenderer>()->setColor(Color::rgba8(90, 60, 40));

        bool dog = skins[i] == nullptr;
        eng::Object* ball = e.create(dog ? "ball-dog-spine" : "ball-" + std::to_string(i), ballsParent);
        ball->layer = kBallLayer;
        ball->setPosition({x, kBallY, 0});
        auto* rb = ball->add<eng::Rigidbody2D>();
        rb->setFreezeRotation(true);
        rb->setMass(1);
        // Air and string friction: a row left alone comes to rest some 15 s after the last knock.
        rb->setDrag(0.3f);
        rb->setContinuous(true);
        ball->add<eng::CircleCollider2D>()->setRadius(spacing * 0.5f);
        auto* joint = ball->add<eng::DistanceJoint2D>();
        joint->setConnectedBody(arb);
        joint->setAutoConfigureDistance(false);
        joint->setDistance(kAnchorY - kBallY);
        auto* src = ball->add<eng::AudioSource>();
        src->playOnAwake = false;
        auto* skel = ball->add<eng::SkeletonAnimation>();
        skel->dataPath = dog ? "Minigames/Pendulum/dog" : "Minigames/Pendulum/ball";
        skel->initialSkin = dog ? "" : skins[i];
        skel->animationName = "idle";
        skel->setSortingOrder(10);
        ball->add<Ball>();

        eng::Object* line = e.create("string-" + std::to_string(i), linesParent);
        auto* lr = line->add<eng::LineRenderer>();
        lr->setPositionCount(2);
        lr->setPosition(0, {x, kAnchorY, 0});
        lr->setPosition(1, {x, kBallY, 0});
        lr->setWidth(0.06f);
        lr->setColor(Color::rgba8(70, 50, 40));
        lr->setNumCapVertices(4);
        lr->setSortingOrder(3);
    }

    controller = gameObject->add<GameControllerPendulum>();
    auto* ambient = gameObject->add<eng::AudioSource>();
    ambient->playOnAwake = false;
    ambient->volume = 0.6f;
    controller->ballsParent = ballsParent;
    controller->linesParent = linesParent;
    controller->crashParticlesPrefab = makeCrashEffect(e);
    for (int i = 0; i < 5; ++i) {
        controller->ballMotionSounds.push_back(audio.load(motion[i]));
        controller->ballCrashSounds.push_back(audio.load(crash[i]));
    }
    for (const char* clip : {"Sounds/chime", "Sounds/sparkle", "Sounds/magic", "Sounds/yay"})
        controller->randomClips.push_back(audio.load(clip));

    makeMinigameInterface(e);
}

}  // namespace pendulum
