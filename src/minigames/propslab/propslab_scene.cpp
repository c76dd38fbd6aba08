#include "minigames/propslab/propslab_scene.h"

#include "audio/auto_destroy_audio.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_utility.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "presentation/pooling.h"
#include "presentation/world_behaviours.h"
#include "shell/minigame_scene.h"

namespace propslab {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

eng::SpriteRenderer* picture(eng::Engine& e, eng::Object* o, const std::string& path, int order,
                             const char* layer = "Default") {
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, path));
    sr->setSortingLayerName(layer);
    sr->setSortingOrder(order);
    return sr;
}

eng::Object* thing(eng::Engine& e, const std::string& name, const std::string& path, Vec3 at, float scale, int order) {
    eng::Object* o = e.create(name);
    o->setPosition(at);
    o->setLocalScale(scale);
    picture(e, o, path, order);
    return o;
}

// A firework bursts at a height of its own.
class BurstAtHeight : public eng::Copyable<BurstAtHeight> {
public:
    float height = 2;
    void start() override { height = engine().random().range(0.5f, 3.5f); }
    void update() override {
        if (object().position().y < height) return;
        if (auto* f = object().get<Firework>()) f->burst();
    }
};

// Follows the last finger (or the mouse) while it is down: what the eyes look at.
class FingerMarker : public eng::Component {
public:
    void update() override {
        auto& in = engine().system<eng::Input>();
        eng::Camera* cam = eng::Camera::main(engine());
        if (!cam) return;
        for (const eng::Touch& t : in.touches()) {
            object().setPosition(cam->screenToWorld(t.position));
            return;
        }
    }
};

}  // namespace

void buildPropsLabScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(150, 210, 245));
    auto& audio = e.system<eng::Audio>();

    // Backdrop: hills scrolling slowly as tiles, a cloud drifting on its own.
    eng::Object* hills = thing(e, "Hills", "Pictures/Backgrounds/hills", {0, 0, 5}, 1.0f, 0);
    hills->get<eng::SpriteRenderer>()->setSortingLayerName("Background");
    auto* px = hills->add<Helpers::Parallax>();
    px->parallaxType = Helpers::Parallax::ParallaxType::complete;
    px->velocity = 0.4f;
    eng::Object* cloud = thing(e, "Cloud", "Pictures/Things/cloud", {3, 3.6f, 4}, 0.8f, 1);
    cloud->get<eng::SpriteRenderer>()->setSortingLayerName("Background");
    cloud->add<Helpers::Parallax>()->velocity = 0.8f;

    // Fireworks: a pool-free spawner over a bottom panel, started by a rocket button.
    eng::Object* burst = e.createTemplate("FireworkBurst");
    auto* bps = burst->add<eng::ParticleSystem>();
    eng::particles::confetti(*bps);
    bps->main.looping = false;
    bps->main.duration = 0.2f;
    bps->setSortingOrder(40);
    burst->add<Helpers::AutoDestroyParticleSystem>();
    eng::Object* fw = e.createTemplate("Firework");
    fw->setLocalScale(0.5f);
    picture(e, fw, "Pictures/Particles/star", 39)->setColor(Color::rgba8(255, 210, 80));
    auto* launch = fw->add<eng::AudioSource>();
    launch->playOnAwake = false;
    launch->clip = audio.load("Sounds/whoosh");
    fw->add<AutoDestroyAudio>()->audioClip = audio.load("Sounds/firework");
    fw->add<Firework>()->particleSystem = burst;
    fw->add<BurstAtHeight>();

    eng::Object* ui = makeMinigameInterface(e);
    eng::Object* panel = e.create("FireworkPanel", ui);
    auto* prt = panel->add<eng::RectTransform>();
    prt->setAnchors({0.55f, 0.1f}, {0.95f, 0.3f});
    prt->setSizeDelta({0, 0});
    auto* spawner = e.create("Spawner")->add<SpawnObjects>();
    spawner->panelWrapper = prt;
    spawner->firework = fw;

    eng::Object* rocketButton = thing(e, "RocketButton", "Pictures/Things/rocket", {6.5f, -3.2f, 0}, 0.8f, 20);
    rocketButton->add<eng::CircleCollider2D>()->setRadius(1.1f);
    auto* click = rocketButton->add<eng::AudioSource>();
    click->playOnAwake = false;
    click->clip = audio.load("Sounds/button");
    auto* rb = rocketButton->add<ButtonWorld>();
    rb->type = ButtonWorld::TypeButtonWorld::ScaleAnimation;
    rb->scale = 0.95f;
    rb->time = 0.15f;
    eng::Ref<SpawnObjects> spawn(spawner);
    rb->onTouched.add([spawn] {
        if (spawn) spawn->Spawn(3);
    });

    // Teleporters: a ball dropped into the left one comes out beside the right one; touch it to
    // drop it again.
    auto portal = [&](const char* name, Vec3 at) {
        eng::Object* o = thing(e, name, "Pictures/Particles/dot", at, 2.2f, 5);
        o->get<eng::SpriteRenderer>()->setColor(Color::rgba8(170, 110, 255, 200));
        auto* c = o->add<eng::CircleCollider2D>();
        c->setRadius(0.3f);
        c->setTrigger(true);
        auto* s = o->add<eng::AudioSource>();
        s->playOnAwake = false;
        s->clip = audio.load("Sounds/magic");
        return o->add<Teleporter>();
    };
    Teleporter* ta = portal("TeleporterA", {-6.5f, -3.4f, 0});
    Teleporter* tb = portal("TeleporterB", {-3.5f, 1.8f, 0});
    ta->Destination = tb;
    eng::Object* ground = e.create("Ground");
    ground->setPosition({0, -4.6f, 0});
    ground->add<eng::BoxCollider2D>()->setSize({40, 0.6f});
    eng::Object* ball = thing(e, "Ball", "Pictures/Words/POR/B", {-6.5f, 2.0f, -0.5f}, 0.22f, 10);
    auto* body = ball->add<eng::Rigidbody2D>();
    body->setGravityScale(0.6f);
    ball->add<eng::CircleCollider2D>()->setRadius(1.6f);
    auto* bounce = ball->add<eng::AudioSource>();
    bounce->playOnAwake = false;
    bounce->clip = audio.load("Sounds/boing");
    auto* again = ball->add<ButtonWorld>();
    again->time = 0;
    eng::Ref<eng::Object> ballRef(ball);
    again->onTouched.add([ballRef] {
        if (!ballRef) return;
        ballRef->setPosition({-6.5f, 2.0f, -0.5f});
        if (auto* b = ballRef->get<eng::Rigidbody2D>()) {
            b->setPosition({-6.5f, 2.0f});
            b->setVelocity({0, 0});
        }
    });

    // A rocket in the sky collects stars ("Bonus") and bumps clouds ("Obstacle") drifting by.
    eng::Object* rocket = thing(e, "Rocket", "Pictures/Things/rocket", {-0.5f, 3.4f, 0}, 0.5f, 12);
    rocket->setEuler({0, 0, 45});
    auto* rrb = rocket->add<eng::Rigidbody2D>();
    rrb->setBodyType(eng::BodyType2D::Kinematic);
    auto* rc = rocket->add<eng::CircleCollider2D>();
    rc->setRadius(0.9f);
    rc->setTrigger(true);
    auto* rsrc = rocket->add<eng::AudioSource>();
    rsrc->playOnAwake = false;
    auto* rk = rocket->add<Rocket>();
    eng::Ref<eng::AudioSource> rocketSound(rsrc);
    auto chime = audio.load("Sounds/collect"), bump = audio.load("Sounds/thud");
    rk->addDoBonus([rocketSound, chime] {
        if (rocketSound) rocketSound->playOneShot(chime);
    });
    eng::Ref<eng::Object> rocketObj(rocket);
    rk->addDoCollision([rocketSound, bump, rocketObj] {
        if (rocketSound) rocketSound->playOneShot(bump);
        if (rocketObj) eng::tween::shakePosition(rocketObj.get(), 0.3f, 0.15f).setTarget(rocketObj.get());
    });
    eng::Object* star = thing(e, "Bonus", "Pictures/Things/star", {4, 3.4f, 0}, 0.35f, 11);
    star->add<eng::CircleCollider2D>()->setRadius(1.0f);
    star->add<Helpers::Parallax>()->velocity = 1.6f;
    eng::Object* storm = thing(e, "StormCloud", "Pictures/Things/cloud", {9, 3.4f, 0}, 0.45f, 11);
    storm->tag = "Obstacle";
    storm->add<eng::CircleCollider2D>()->setRadius(1.0f);
    storm->add<Helpers::Parallax>()->velocity = 1.6f;

    // Footsteps of a dog walking to and fro.
    eng::Object* dog = thing(e, "Dog", "Pictures/Things/dog", {1.5f, -3.5f, 0}, 0.45f, 10);
    eng::tween::moveX(dog, 4.0f, 3).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine).setTarget(dog);
    auto* steps = dog->add<eng::AudioSource>();
    steps->playOnAwake = false;
    steps->volume = 0.35f;
    steps->clip = audio.load("Sounds/tap-soft");
    dog->add<FeetSoundControl>()->waitTime = 0.45f;

    // A hamster whose eyes follow the finger.
    eng::Object* hamster = e.create("Hamster");
    hamster->setPosition({-1.2f, -2.6f, 0});
    hamster->setLocalScale(0.8f);
    auto* sa = hamster->add<eng::SkeletonAnimation>();
    sa->dataPath = "Characters/Hamster/hamster";
    sa->animationName = "idle";
    sa->setSortingOrder(10);
    hamster->add<eng::SkeletonUtility>();
    eng::Object* marker = e.create("FingerMarker");
    marker->setPosition({-1.2f, 0, 0});
    marker->add<FingerMarker>();
    std::vector<eng::Ref<eng::Object>> eyes;
    for (float x : {-0.35f, 0.35f}) {
        eng::Object* eye = e.create("eye", hamster);
        eye->setLocalPosition({x, 1.9f, -0.1f});
        eye->setLocalScale(0.5f);
        auto* es = picture(e, eye, "Characters/Hamster/eye", 12);
        es->setColor(Color::rgba8(40, 30, 30));
        eyes.emplace_back(eye);
    }
    auto* look = hamster->add<Helpers::FixedSkeletonUtilityEyeConstraint>();
    look->eyes = eyes;
    look->radius = 0.12f;
    look->speed = 3;
    look->target = marker;

    // A lure bobbing on a rope under a branch.
    eng::Object* branch = thing(e, "RopeBase", "Pictures/Things/tree", {2.5f, 3.2f, 1}, 0.45f, 3);
    eng::Object* lure = thing(e, "Lure", "Pictures/Things/gift", {2.5f, 0.3f, 0}, 0.3f, 9);
    eng::tween::moveY(lure, -0.4f, 1.4f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine).setTarget(lure);
    eng::tween::moveX(lure, 3.1f, 2.1f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine).setTarget(lure);
    eng::Object* rope = e.create("Rope");
    auto* line = rope->add<eng::LineRenderer>();
    line->setWidth(0.06f);
    line->setColor(Color::rgba8(110, 80, 50));
    line->setSortingOrder(8);
    auto* rp = rope->add<RopePhysics>();
    rp->Base = branch;
    rp->Lure = lure;
}

}  // namespace propslab
