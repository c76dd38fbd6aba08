#include "minigames/saucer/saucer.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

namespace tw = eng::tween;
using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kDegrees = 57.29578f;

float lerpf(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// ---- controller ----

void GameControllerMgAlienScene::start() {
    TouchHandlerExtended::Init(engine());
    Init();
    if (eng::SkeletonAnimation* s = spineUFO.get()) Abductionbone = s->findBone("lighting");
}

void GameControllerMgAlienScene::stopHumTweens() {
    humPitch_.kill();
    humPitch_ = {};
}

void GameControllerMgAlienScene::Init() {
    object().setActive(true);
    if (eng::Object* p = minigamePanel.get()) p->setActive(true);
    abducingAnimals.clear();
    SpawnAnimals(0);
    SpawnAnimals(1);
    if (eng::AudioSource* hum = ufoAudioSource.get()) {
        stopHumTweens();
        hum->pitch = 1;
        if (!ufoClips.empty()) hum->clip = ufoClips[0];
        hum->play();
    }
    for (auto& t : breathing_) t.kill();
    breathing_.clear();
    for (auto& o : AnimatedObjects)
        if (o) breathing_.push_back(tw::scaleTo(o.get(), Vec3{0.00055f, 0.0021f, 0}, 2).setLoops(-1, eng::LoopType::Yoyo));
}

void GameControllerMgAlienScene::Exit() {
    for (auto& p : particleGravity)
        if (p) p->object().setParent(ParentPooling.get(), false);
    if (ParallaxComponent* px = parallaxComponent.get()) {
        px->isBoost = false;
        px->stopAllRoutines();
    }
    for (auto& t : breathing_) t.kill();
    breathing_.clear();
    for (auto& o : AnimatedObjects)
        if (o) o->setLocalScale({0.0004625347f, 0.002080444f, 0});
    object().setActive(false);
}

bool GameControllerMgAlienScene::isAbducting(const Animal* a) const {
    return std::any_of(abducingAnimals.begin(), abducingAnimals.end(), [a](const eng::Ref<Animal>& r) { return r.get() == a; });
}

void GameControllerMgAlienScene::removeAbducting(const Animal* a) {
    std::erase_if(abducingAnimals, [a](const eng::Ref<Animal>& r) { return !r || r.get() == a; });
}

void GameControllerMgAlienScene::SpawnAnimals(int parentId) {
    if (parentId < 0 || size_t(parentId) >= spawnParents.size() || spawnPrefabs.empty()) return;
    eng::Object* parent = spawnParents[size_t(parentId)].get();
    if (!parent) return;
    for (eng::Object* c : std::vector<eng::Object*>(parent->children())) engine().destroyImmediate(c);
    auto& r = engine().random();
    eng::Object* grand = parent->parent() ? parent->parent()->parent() : nullptr;
    Vec3 gs = grand ? grand->localScale() : Vec3{1, 1, 1};
    const float offset = parentId == 1 ? 0.01f : 0.0f;
    int placed = 0;
    do {
        Vec3 p;
        for (int attempt = 0; attempt < 21; ++attempt) {
            p = {offset + lerpf(limitA.x, limitB.x, r.value()), lerpf(limitA.y, limitB.y, r.value()), 0};
            bool clear = true;
            for (eng::Object* c : parent->children())
                if (Vec3::distance(c->localPosition(), p) < 0.0055f) clear = false;
            if (clear) break;
        }
        eng::Object* tmpl = spawnPrefabs[size_t(r.range(0, int(spawnPrefabs.size())))].get();
        if (!tmpl) break;
        eng::Object* a = engine().instantiate(*tmpl, parent);
        Vec3 s{1 / (gs.x != 0 ? gs.x : 1), 1 / (gs.y != 0 ? gs.y : 1), 1};
        // About three in ten face the other way.
        if (r.range(0, 10) > 6) s.x = -s.x;
        a->setLocalScale(s);
        a->setLocalPosition(p);
        a->setActive(true);
        a->add<Animal>()->Init(abductionClip);
        ++placed;
    } while (placed < r.range(4, 8));
    // Lower animals are drawn in front.
    std::vector<eng::Object*> kids(parent->children());
    std::stable_sort(kids.begin(), kids.end(), [](eng::Object* a, eng::Object* b) { return a->position().y > b->position().y; });
    int order = 26;
    for (eng::Object* k : kids)
        if (auto* s = k->get<eng::SkeletonAnimation>()) s->setSortingOrder(order++);
}

void GameControllerMgAlienScene::fixedUpdate() {
    auto& in = engine().system<eng::Input>();
    if (in.pointerPressed()) pressAnswered_ = false;
    if (!in.pointerHeld()) return;
    Vec2 world = touchinput::screenToWorld(engine(), in.pointerPosition());
    eng::Object* hit = touchinput::colliderObjectAt(engine(), world);
    Animal* animal = hit && hit->tag == "Player" ? hit->get<Animal>() : nullptr;
    if (!animal) {
        if (!pressAnswered_ && !(hit && hit->tag == "Player")) {
            pressAnswered_ = true;
            if (eng::ParticleSystem* p = particleMiss.get()) {
                Vec3 z = p->object().position();
                p->object().setPosition({world.x, world.y, z.z});
                p->emit(6);
            }
            if (audioMiss && clipMiss) audioMiss->playOneShot(clipMiss, 0.7f);
        }
        return;
    }
    if (isAbducting(animal)) return;
    pressAnswered_ = true;
    // A beam effect when one is free; the flash and the pool's home always.
    for (auto& p : particleGravity) {
        if (!p || p->isPlaying()) continue;
        p->object().setParent(&animal->object(), false);
        p->object().setLocalScale(1);
        p->object().setLocalPosition({0, 2, 0});
        p->play();
        animal->Particle = p;
        break;
    }
    animal->GetAnimal = particleGetAnimal;
    animal->ParentParticles = ParentPooling;
    for (auto& d : particleDustPooling) {
        if (!d || d->isPlaying()) continue;
        d->stop();
        Vec3 at = animal->object().position();
        d->object().setPosition({at.x, at.y, d->object().position().z});
        d->play();
        break;
    }
    animal->startRoutine(animal->StartAbduction(this), "StartAbduction");
    Vec3 at = animal->object().position();
    if (eng::ParticleSystem* beam = particleAdb.get()) {
        Vec3 from = beam->object().position();
        float angle = std::atan2(at.y - from.y, at.x - from.x) * kDegrees - 90;  // the cone points along its up axis
        tw::rotateTo(&beam->object(), {0, 0, angle}, 0.5f);
    }
    if (Abductionbone && spineUFO) {
        // Towards the animal from where the beam leaves the saucer.
        Vec3 from = spineUFO->boneWorldPosition(*Abductionbone);
        Abductionbone->rotation = std::atan2(at.y - from.y, at.x - from.x) * kDegrees;
    }
    abducingAnimals.emplace_back(animal);
    if (ufoAudioSource && abductionClip) ufoAudioSource->playOneShot(abductionClip, 3);
    if (ParallaxComponent* px = parallaxComponent.get()) {
        if (px->isRoutineRunning(boostRoutine)) px->stopRoutine(boostRoutine);
        px->isBoost = false;
    }
}

void GameControllerMgAlienScene::update() {
    removeAbducting(nullptr);  // animals destroyed some other way
    ParallaxComponent* px = parallaxComponent.get();
    if (!px) return;
    eng::AudioSource* hum = ufoAudioSource.get();
    if (!abducingAnimals.empty() && px->isMoving) {
        px->isMoving = false;
        if (eng::ParticleSystem* t = particleTurbo.get()) t->stop();
        stopHumTweens();
        if (hum) {
            if (ufoClips.size() > 1) hum->clip = ufoClips[1];
            hum->play();
            humPitch_ = tw::to<float>(engine(), hum, [hum] { return hum->pitch; }, [hum](float v) { hum->pitch = v; }, 1.5f, 0.5f)
                            .setLoops(-1, eng::LoopType::Yoyo);
        }
        if (eng::ParticleSystem* b = particleAdb.get()) b->play();
        if (eng::SkeletonAnimation* s = spineUFO.get()) s->setAnimation(0, "abdution", true);
    } else if (abducingAnimals.empty() && !px->isMoving) {
        if (px->isRoutineRunning(boostRoutine)) px->stopRoutine(boostRoutine);
        boostRoutine = px->startRoutine(px->Boost(), "Boost");
        stopHumTweens();
        if (hum) {
            hum->stop();
            hum->pitch = 1;
            if (!ufoClips.empty()) hum->clip = ufoClips[0];
            hum->play();
            if (clipTurbo) hum->playOneShot(clipTurbo, 2);
        }
        if (eng::ParticleSystem* b = particleAdb.get()) b->stop();
        if (eng::ParticleSystem* t = particleTurbo.get()) t->play();
        if (eng::SkeletonAnimation* s = spineUFO.get()) s->setAnimation(0, "idle", true);
    }
}

// ---- animal ----

void Animal::Init(std::shared_ptr<eng::AudioClip>) {
    skeleton = object().get<eng::SkeletonAnimation>();
    animationsList.assign(3, "");
    if (eng::SkeletonAnimation* s = skeleton.get()) {
        for (const std::string& n : s->animationNames()) {
            std::string idle = n;
            if (auto at = idle.find("iddle"); at != std::string::npos) idle.replace(at, 5, "idle");
            if (animationsList[0].empty() && idle.find("idle") != std::string::npos && n.find("scary") == std::string::npos)
                animationsList[0] = n;
            if (animationsList[1].empty() && n.find("scary") != std::string::npos) animationsList[1] = n;
            if (animationsList[2].empty() && n.find("abdution") != std::string::npos) animationsList[2] = n;
        }
        if (!animationsList[0].empty()) s->setAnimation(0, animationsList[0], true);
    }
    audioSource = object().get<eng::AudioSource>();
    if (eng::AudioSource* a = audioSource.get()) a->pitch = engine().random().range(0.9f, 1.1f);
}

void Animal::setAnimation(const std::string& animation, bool loop) {
    eng::SkeletonAnimation* s = skeleton.get();
    if (!s || animation.empty() || s->currentAnimationName(0) == animation) return;
    s->setAnimation(0, animation, loop);
}

void Animal::SetToScared() {
    if (animationsList.size() > 1) setAnimation(animationsList[1], true);
}

eng::Routine Animal::StartAbduction(GameControllerMgAlienScene* _gameController) {
    gameController = _gameController;
    if (animationsList.size() > 2) setAnimation(animationsList[2], false);
    float time = _gameController ? _gameController->ADBUCTION_TIME : 1;
    if (eng::AudioSource* a = audioSource.get()) {
        a->play();
        tw::to<float>(engine(), a, [a] { return a->volume; }, [a](float v) { a->volume = v; }, 0.1f, time);
    }
    tw::moveY(&object(), object().position().y + 0.3f, 0.5f);
    co_await eng::seconds(0.5);
    GameControllerMgAlienScene* gc = gameController.get();
    if (!gc || !gc->ufoHole) co_return;
    tw::moveTo(&object(), gc->ufoHole->position(), time);
    Vec3 s = object().localScale();
    tw::scaleTo(&object(), Vec3{s.x * 0.2f, s.y * 0.2f, s.z}, time);
    isAbducting = true;
    Vec3 here = object().position();
    for (Animal* other : engine().findComponents<Animal>())
        if (other != this && Vec3::distance(other->object().position(), here) < gc->scareRadius) other->SetToScared();
}

void Animal::update() {
    if (!isAbducting) return;
    GameControllerMgAlienScene* gc = gameController.get();
    if (!gc || !gc->ufoHole) return;
    if (Vec3::distance(object().position(), gc->ufoHole->position()) >= 0.25f) return;
    isAbducting = false;
    gc->removeAbducting(this);
    if (eng::ParticleSystem* p = Particle.get()) {
        p->stop();
        p->object().setParent(ParentParticles.get(), false);
    }
    if (eng::ParticleSystem* g = GetAnimal.get()) {
        g->stop(eng::StopBehavior::StopEmittingAndClear);
        g->play();
    }
    if (gc->ufoAudioSource && gc->clipEndAbduction) gc->ufoAudioSource->playOneShot(gc->clipEndAbduction);
    engine().destroy(&object());
}

// ---- landscape ----

void ParallaxComponent::start() {
    gameController = engine().findComponent<GameControllerMgAlienScene>();
    if (GameControllerMgAlienScene* gc = gameController.get()) gc->parallaxComponent = this;
    parallaxObjects.clear();
    for (size_t i = 0; i < names.size() && i < speeds.size(); ++i) {
        eng::Object* layer = engine().find("parallax-" + names[i]);
        if (!layer || layer->childCount() < 2) {
            engine().log().warning("ParallaxComponent: no layer \"parallax-" + names[i] + "\" with two pieces");
            continue;
        }
        ParallaxObject po;
        po.layer = layer;
        po.parts = {layer->child(0), layer->child(1)};
        po.originalPos = layer->child(1)->position();
        po.finalPos = {-po.originalPos.x, po.originalPos.y, po.originalPos.z};
        po.speed = speeds[i];
        for (auto& m : movableObjects)
            if (m.parallaxName == names[i]) po.movableObjects.push_back(m);
        parallaxObjects.push_back(std::move(po));
    }
    isMoving = true;
}

void ParallaxComponent::update() {
    if (!isMoving) return;
    float dt = engine().time().deltaTime * (isBoost ? BOOST_MULTIPLIER : 1.0f);
    auto& r = engine().random();
    for (auto& po : parallaxObjects) {
        for (size_t k = 0; k < po.parts.size(); ++k) {
            eng::Object* piece = po.parts[k].get();
            if (!piece) continue;
            Vec3 p = piece->position();
            piece->setPosition({p.x - po.speed * dt, p.y, p.z});
            if (piece->position().x > po.finalPos.x) continue;
            piece->setPosition(po.originalPos);
            for (auto& m : po.movableObjects)
                for (auto& o : m.objs)
                    if (o && o->parent() == piece)
                        o->setLocalPosition({lerpf(m.limitA.x, m.limitB.x, r.value()), lerpf(m.limitA.y, m.limitB.y, r.value()), 0});
            if (po.layer && po.layer->name.find("ground") != std::string::npos)
                if (GameControllerMgAlienScene* gc = gameController.get()) gc->SpawnAnimals(int(k));
        }
    }
}

eng::Routine ParallaxComponent::Boost() {
    isMoving = true;
    isBoost = true;
    co_await eng::seconds(BOOST_TIME);
    if (GameControllerMgAlienScene* gc = gameController.get())
        if (eng::ParticleSystem* t = gc->particleTurbo.get()) t->stop();
    isBoost = false;
}
