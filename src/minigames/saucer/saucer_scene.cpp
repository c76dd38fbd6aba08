#include "minigames/saucer/saucer_scene.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/saucer/saucer.h"
#include "shell/minigame_scene.h"

namespace saucer {

namespace {

using eng::Color;
using eng::Vec3;

// Every layer piece is 24 units wide (1600 px pictures, drawn 1:1 on a 720-line screen); the second
// piece starts
// 23.6 to the right, so the two overlap by more than a boost frame's step (the front layer by one
// period of its grass, 1.2).
constexpr float kPieceStep = 23.6f;
constexpr float kFrontStep = 22.8f;
constexpr float kPixelsPerUnit = 1600.0f / 24.0f;
// The ground pieces carry the animals' spawn parents at a large scale, so that the placement
// numbers (thousandths) become world units.
constexpr float kGroundScaleX = 1500, kGroundScaleY = 1000;
constexpr float kGroundY = -3.2f;

struct Layer {
    const char* name;
    float y, z;
    int order;
};

eng::Object* strip(eng::Engine& e, eng::Object* piece, const std::string& picture, int order, Vec3 scale) {
    eng::Object* o = e.create("strip", piece);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture, {0.5f, 0.5f}, kPixelsPerUnit));
    sr->setSortingOrder(order);
    return o;
}

eng::ParticleSystem* effect(eng::Engine& e, const std::string& name, void (*preset)(eng::ParticleSystem&), int order,
                            eng::Object* parent = nullptr) {
    eng::Object* o = e.create(name, parent);
    auto* ps = o->add<eng::ParticleSystem>();
    preset(*ps);
    ps->main.playOnAwake = false;
    ps->setSortingLayerName("Default");
    ps->setSortingOrder(order);
    return ps;
}

eng::AudioSource* source(eng::Object* o, const char* clip, float volume = 1) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    s->volume = volume;
    if (clip) s->clip = o->engine().system<eng::Audio>().load(clip);
    return s;
}

}  // namespace

void buildAlienAbductionScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(150, 214, 255));
    auto& audio = e.system<eng::Audio>();

    GameControllerMgAlienScene* controller = nullptr;
    eng::Object* gameObject = e.create("GameControllerMgAlienScene");

    // The landscape, far to near.
    // Each hill strip is 2.2 units tall; its foot hides behind the next one's hills.
    const Layer layers[] = {{"clouds_02", 3.4f, 9, 1},      {"clouds_01", 4.3f, 8.5f, 2},  {"mountain_04", 1.4f, 8, 3},
                            {"mountain_03", 0.8f, 7.5f, 4}, {"mountain_02", 0.2f, 7, 5},   {"mountain_01", -0.4f, 6.5f, 6},
                            {"ground", kGroundY, 6, 10},    {"front", -4.9f, 1, 60}};
    std::vector<eng::Ref<eng::Object>> spawnParents(2);
    std::vector<eng::Ref<eng::Object>> trees;
    ParallaxComponent::MovableObject flowers{"ground", {}, {-9, -2.3f, 0}, {9, -1.1f, 0}};
    for (const Layer& l : layers) {
        eng::Object* layer = e.create(std::string("parallax-") + l.name);
        std::string picture = std::string("Pictures/Saucer/layer-") + l.name;
        for (int k = 0; k < 2; ++k) {
            eng::Object* piece = e.create("piece-" + std::to_string(k), layer);
            float step = std::string(l.name) == "front" ? kFrontStep : kPieceStep;
            piece->setPosition({k * step, l.y, l.z});
            bool ground = std::string(l.name) == "ground";
            if (std::string(l.name).rfind("clouds", 0) == 0) {
                // Two clouds a piece.
                for (float x : {-6.0f, 5.0f}) {
                    eng::Object* c = e.create("cloud", piece);
                    c->setLocalPosition({x + (l.order == 1 ? 2.5f : 0.0f), 0, 0});
                    c->setLocalScale(l.order == 1 ? 0.8f : 1.0f);
                    auto* sr = c->add<eng::SpriteRenderer>();
                    sr->setSprite(eng::Sprite::load(e, "Pictures/Saucer/cloud", {0.5f, 0.5f}, kPixelsPerUnit));
                    sr->setColor(Color::rgba8(255, 255, 255, l.order == 1 ? 190 : 245));
                    sr->setSortingOrder(l.order);
                }
                continue;
            }
            if (!ground) {
                strip(e, piece, picture, l.order, {1, 1, 1});
                if (std::string(l.name) == "mountain_01") {
                    // Two trees that breathe; their parent's scale makes the breathing numbers hold.
                    eng::Object* holder = e.create("trees", piece);
                    holder->setLocalScale({1500, 400, 1});
                    for (float x : {-6.5f, 4.0f}) {
                        eng::Object* t = e.create("tree", holder);
                        t->setPosition({x + k * kPieceStep, l.y + 0.35f, l.z - 0.1f});
                        t->setLocalScale({0.0004625347f, 0.002080444f, 0});
                        auto* sr = t->add<eng::SpriteRenderer>();
                        sr->setSprite(eng::Sprite::load(e, "Pictures/Things/tree", {0.5f, 0.0f}));
                        sr->setSortingOrder(l.order + 1);
                        trees.emplace_back(t);
                    }
                }
                continue;
            }
            piece->setLocalScale({kGroundScaleX, kGroundScaleY, 1});
            strip(e, piece, picture, l.order, {1 / kGroundScaleX, 1 / kGroundScaleY, 1});
            eng::Object* holder = e.create("animals", piece);
            holder->setLocalPosition({0, (-2.6f - kGroundY) / kGroundScaleY + 0.0082f, -0.0001f});
            eng::Object* spawn = e.create("spawn-" + std::to_string(k), holder);
            // The second parent's animals are drawn 0.01 further right: that parent sits 0.01 left.
            spawn->setLocalPosition({k == 1 ? -0.01f : 0.0f, 0, 0});
            spawnParents[size_t(k)] = spawn;
            for (int f = 0; f < 3; ++f) {
                eng::Object* flower = e.create("flower", piece);
                flower->setLocalScale({0.5f / kGroundScaleX, 0.5f / kGroundScaleY, 1});
                flower->setLocalPosition({(-6.0f + 6.0f * f) / kGroundScaleX, (1.6f - 0.3f * f) / kGroundScaleY, 0});
                auto* sr = flower->add<eng::SpriteRenderer>();
                sr->setSprite(eng::Sprite::load(e, "Pictures/Things/flower", {0.5f, 0.0f}));
                sr->setSortingOrder(12);
                flowers.objs.emplace_back(flower);
            }
        }
    }
    // Flower places are in the ground piece's local units.
    flowers.limitA = {-9.0f / kGroundScaleX, 1.0f / kGroundScaleY, 0};
    flowers.limitB = {9.0f / kGroundScaleX, 2.0f / kGroundScaleY, 0};

    // Animal templates: a character, a voice, a collider tagged "Player".
    const char* kinds[] = {"cow", "sheep", "pig", "chicken", "rabbit"};
    const char* voices[] = {"Sounds/Animals/moo", "Sounds/Animals/baa", "Sounds/Animals/oink", "Sounds/Animals/cluck", "Sounds/squeak"};
    const float sizes[] = {2.6f, 2.2f, 2.2f, 1.7f, 1.7f};
    std::vector<eng::Ref<eng::Object>> prefabs;
    for (int i = 0; i < 5; ++i) {
        eng::Object* t = e.createTemplate(std::string("animal-") + kinds[i]);
        t->tag = "Player";
        auto* skel = t->add<eng::SkeletonAnimation>();
        skel->dataPath = std::string("Characters/Animals/") + kinds[i];
        skel->setSortingOrder(26);
        auto* col = t->add<eng::CircleCollider2D>();
        col->setRadius(sizes[i] * 0.5f);
        col->setOffset({0, sizes[i] * 0.5f});
        source(t, voices[i], 0.9f);
        prefabs.emplace_back(t);
    }

    // The saucer, its beam effect, the flash at its hole and the boost flames.
    eng::Object* ufo = e.create("saucer");
    ufo->setPosition({0, 3.1f, -1});
    auto* ufoSkel = ufo->add<eng::SkeletonAnimation>();
    ufoSkel->dataPath = "Characters/Saucer/saucer";
    ufoSkel->animationName = "idle";
    ufoSkel->setSortingOrder(70);
    eng::Object* hole = e.create("ufo-hole");
    hole->setPosition({0, 2.55f, -1});
    eng::ParticleSystem* adb = effect(e, "abduction-beam", eng::particles::sparkles, 68);
    adb->object().setPosition({0, 2.5f, -1.5f});
    adb->object().setEuler({0, 0, 180});
    adb->shape.shape = eng::EmitShape::Cone;
    adb->shape.angle = 12;
    adb->main.startSpeed = {3, 5};
    adb->main.startColor = eng::RangeColor(Color::rgba8(160, 255, 190), Color::rgba8(230, 255, 240));
    adb->emission.rateOverTime = 30;
    eng::ParticleSystem* flash = effect(e, "get-animal", eng::particles::sparkles, 72);
    flash->object().setPosition({0, 2.6f, -1.5f});
    flash->main.looping = false;
    flash->main.duration = 0.2f;
    flash->emission.rateOverTime = 0;
    flash->emission.bursts = {eng::Burst{0, 18, 1, 0.5f}};
    flash->main.startSpeed = {1.5f, 3.5f};
    eng::ParticleSystem* turbo = effect(e, "turbo", eng::particles::smokePuff, 69);
    turbo->object().setPosition({-1.9f, 3.0f, -1});
    turbo->object().setEuler({0, 0, 90});
    turbo->main.startColor = eng::RangeColor(Color::rgba8(255, 190, 80), Color::rgba8(255, 240, 160));
    turbo->emission.rateOverTime = 30;

    eng::Object* pooling = e.create("particles-pool");
    std::vector<eng::Ref<eng::ParticleSystem>> gravity, dust;
    for (int i = 0; i < 3; ++i) {
        eng::ParticleSystem* g = effect(e, "beam-" + std::to_string(i), eng::particles::sparkles, 50, pooling);
        g->shape.shape = eng::EmitShape::Circle;
        g->shape.radius = 1.0f;
        g->main.startColor = eng::RangeColor(Color::rgba8(140, 255, 170), Color::rgba8(220, 255, 230));
        g->main.duration = 1.5f;
        g->main.looping = false;
        gravity.emplace_back(g);
        eng::ParticleSystem* d = effect(e, "dust-" + std::to_string(i), eng::particles::dust, 40, pooling);
        d->main.looping = false;
        d->main.duration = 0.3f;
        d->emission.rateOverTime = 0;
        d->emission.bursts = {eng::Burst{0, 10, 1, 0.5f}};
        dust.emplace_back(d);
    }
    eng::ParticleSystem* miss = effect(e, "miss-sparkle", eng::particles::sparkles, 80);
    miss->emission.rateOverTime = 0;
    miss->main.startSize = {0.12f, 0.25f};
    miss->object().setPosition({0, 0, -3});

    controller = gameObject->add<GameControllerMgAlienScene>();
    controller->spineUFO = ufoSkel;
    controller->particleTurbo = turbo;
    controller->particleAdb = adb;
    controller->particleGetAnimal = flash;
    controller->particleGravity = gravity;
    controller->particleDustPooling = dust;
    controller->ParentPooling = pooling;
    controller->AnimatedObjects = trees;
    controller->ufoAudioSource = source(ufo, nullptr, 0.6f);
    controller->ufoAudioSource->loop = true;
    controller->ufoClips = {audio.load("Sounds/Saucer/cruise"), audio.load("Sounds/Saucer/abduct")};
    controller->abductionClip = audio.load("Sounds/zap");
    controller->clipEndAbduction = audio.load("Sounds/pop");
    controller->clipTurbo = audio.load("Sounds/whoosh");
    controller->spawnPrefabs = prefabs;
    controller->spawnParents = spawnParents;
    controller->ufoHole = hole;
    controller->particleMiss = miss;
    controller->clipMiss = audio.load("Sounds/tap-soft");
    controller->audioMiss = source(miss->object().parent() ? miss->object().parent() : &miss->object(), nullptr, 0.8f);

    auto* parallax = e.create("parallax")->add<ParallaxComponent>();
    parallax->movableObjects.push_back(flowers);

    makeMinigameInterface(e);
}

}  // namespace saucer
