#include "minigames/knockknock/knockknock.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/tween.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

using eng::Vec2;
using eng::Vec3;
namespace tw = eng::tween;

// ---- controller ----

void GameControllerKnockKnock::awake() {
    TouchHandlerExtended::Init(engine());
    Init();
}

void GameControllerKnockKnock::start() { audioSource = object().get<eng::AudioSource>(); }

void GameControllerKnockKnock::Init() {
    object().setActive(true);
    if (minigamePanel) minigamePanel->setActive(true);
    for (auto& a : objectsAnimated)
        if (a) a->Play();
}

void GameControllerKnockKnock::Exit() {
    object().setActive(false);
    if (minigamePanel) minigamePanel->setActive(false);
    for (auto& a : objectsAnimated)
        if (a) a->Pause();
}

void CamShake::Shake(float amount, float duration) {
    if (eng::Camera* cam = eng::Camera::main(engine())) cam->shake(amount, duration);
}

// ---- door ----

void DoorController::awake() {
    startScale = object().localScale();
    if (!audioDoor) audioDoor = object().get<eng::AudioSource>();
}

void DoorController::onEnable() {
    CanKnock = true;
    CanChain = Chain = false;
}

void DoorController::SetParticlePos(Vec2 position) {
    if (particleHit) particleHit->object().setPosition({position.x, position.y, 0});
}

void DoorController::KnockDoor() {
    bool eventing = timbre && timbre->Eventing;
    if (CanKnock && !eventing) {
        if (eng::AudioSource* a = audioDoor.get()) {
            a->stop();
            a->pitch = engine().random().range(0.8f, 1.2f);
            a->play();
        }
        if (particleHit) {
            particleHit->stop(eng::StopBehavior::StopEmittingAndClear);
            particleHit->play();
        }
        CanKnock = false;
        startRoutine(knock(), "knock");
    } else if (CanChain && !eventing) {
        CanChain = false;
        Chain = true;
    }
}

eng::Routine DoorController::knock() {
    eng::Object* o = &object();
    tw::localRotateTo(o, {0, 0, -5}, 0.1f);
    tw::scaleTo(o, startScale * 1.1f, 0.2f);
    co_await eng::seconds(0.1);
    CanChain = true;
    tw::localRotateTo(o, {0, 0, 5}, 0.1f);
    co_await eng::seconds(0.1);
    tw::scaleTo(o, startScale, 0.05f);
    tw::localRotateTo(o, {0, 0, 0}, 0.05f);
    co_await eng::seconds(0.05);
    TimbreController* t = timbre.get();
    if (t) t->bellCount += 1;
    if (t && t->bellCount == t->RandomNumbTimbre) {
        t->Event();
        CanChain = Chain = false;
        eng::Ref<TimbreController> bell(t);
        while (bell && !bell->CanTouch) co_await eng::nextFrame();
        CanKnock = true;
    } else {
        CanKnock = true;
        if (Chain) {
            Chain = false;
            KnockDoor();
        }
        CanChain = Chain = false;
    }
}

// ---- bell ----

void TimbreController::awake() {
    if (Door) doorStartScale = Door->localScale();
    if (!audioTimbre) audioTimbre = object().get<eng::AudioSource>();
}

void TimbreController::onEnable() {
    CanTouch = true;
    Eventing = ChainTouch = CanChain = false;
    AnimationUsed.clear();
    RandomNumbTimbre = engine().random().range(3, 6);
    MaxBellCount = 6;
    bellCount = 0;
    AngryLevel = 0;
}

void TimbreController::onDisable() {
    for (auto& h : objectsHamsters)
        if (h) h->object().setActive(false);
    if (eng::Object* d = Door.get()) {
        tw::kill(d);
        d->setLocalPosition({0, -0.84f, 0});
        d->setLocalScale(doorStartScale);
    }
    if (particleTomatoSplash) particleTomatoSplash->object().setActive(false);
}

void TimbreController::playOn(const std::shared_ptr<eng::AudioClip>& clip, float pitch) {
    eng::AudioSource* a = audioTimbre.get();
    if (!a || !clip) return;
    a->stop();
    a->pitch = pitch;
    a->clip = clip;
    a->play();
}

void TimbreController::TouchTimbre() {
    if (CanTouch && !Eventing) {
        playOn(BellSound, 1);
        startRoutine(ring(), "ring");
        CanTouch = false;
    } else if (CanChain && !Eventing) {
        ChainTouch = true;
        CanChain = false;
    }
}

eng::Routine TimbreController::ring() {
    eng::Object* o = &object();
    tw::scaleTo(o, 0.9f, 0.1f);
    co_await eng::seconds(0.1);
    CanChain = true;
    tw::scaleTo(o, 1.0f, 0.15f);
    co_await eng::seconds(0.15);
    bellCount += 1;
    if (bellCount == RandomNumbTimbre) {
        Event();
    } else {
        CanTouch = true;
        if (ChainTouch) {
            ChainTouch = false;
            TouchTimbre();
        }
    }
    ChainTouch = CanChain = false;
}

void TimbreController::Event() {
    if (Eventing) return;
    RandomNumbTimbre = engine().random().range(3, MaxBellCount);
    startRoutine(doorScene(), "doorScene");
    bellCount = 0;
    Eventing = true;
    MaxBellCount += 1;
}

eng::Routine TimbreController::doorScene() {
    eng::Engine& e = engine();
    if (objectsHamsters.size() < 6) {
        e.log().error(describe() + ": the door needs six hamsters, the scene has " + std::to_string(objectsHamsters.size()));
        CanTouch = true;
        Eventing = false;
        co_return;
    }
    int h = 0;
    if (AngryLevel >= 1 && AngryLevel <= 3) {
        h = e.random().range(1, 4);
        while (std::find(AnimationUsed.begin(), AnimationUsed.end(), h) != AnimationUsed.end()) {
            co_await eng::nextFrame();
            h = e.random().range(1, 4);
        }
    } else if (AngryLevel >= 4) {
        h = e.random().range(4, 6);
        while (std::find(AnimationUsed.begin(), AnimationUsed.end(), h) != AnimationUsed.end()) {
            co_await eng::nextFrame();
            h = e.random().range(4, 6);
        }
    }
    eng::SkeletonAnimation* hamster = objectsHamsters[size_t(h)].get();
    hamster->object().setActive(true);
    AnimationUsed.push_back(h);
    hamster->setAnimation(0, "idle", h != 3);
    hamster->setSortingOrder(0);
    co_await eng::seconds(0.1);

    hamster->setSortingOrder(20);
    playOn(OpenDoor, 2.5f);
    co_await eng::seconds(0.05);

    eng::Object* door = Door.get();
    if (door) {
        tw::kill(door);
        bool half = h == 3;
        tw::scaleX(door, half ? doorStartScale.x * 0.6f : 0.0f, 0.25f);
        tw::localMoveX(door, half ? -0.8f : -2.0f, 0.25f);
    }

    if (h == 5) {
        co_await eng::seconds(1.5);
        if (eng::ParticleSystem* splash = particleTomatoSplash.get()) {
            splash->object().setActive(true);
            splash->stop(eng::StopBehavior::StopEmittingAndClear);
            splash->play();
        }
        playOn(clipSplash, 1);
        if (CamShake) CamShake->Shake(0.6f, 0.15f);
        co_await eng::seconds(std::max(0.0f, timeHamsterInScene - 1.5f));
    } else {
        co_await eng::seconds(timeHamsterInScene);
    }

    playOn(OpenDoor, 2.5f);
    if (door) {
        tw::localMoveX(door, 0, 0.25f);
        tw::scaleX(door, doorStartScale.x, 0.25f);
    }
    co_await eng::seconds(0.25);

    playOn(CloseDoor, 0.6f);
    hamster->setSortingOrder(0);
    hamster->object().setActive(false);
    if (h == 5) {
        AngryLevel = e.random().range(0, 2);
        AnimationUsed.clear();
        MaxBellCount = 6;
        // The count drawn at this opening could need up to ten knocks: start over at 3 to 5.
        RandomNumbTimbre = e.random().range(3, 6);
    } else {
        AngryLevel += 1;
    }
    CanTouch = true;
    Eventing = false;
    if (particleTomatoSplash) particleTomatoSplash->object().setActive(false);
}

// ---- taps elsewhere ----

void WallTaps::onTouchBegan(int f, Vec2 p) {
    if (touchinput::colliderObjectAt(engine(), p)) return;  // the door or the bell
    if (touchinput::interfaceElementAt(engine(), touchinput::fingerScreenPosition(engine(), f))) return;
    if (eng::ParticleSystem* d = dust.get()) {
        d->object().setPosition({p.x, p.y, 0});
        d->stop(eng::StopBehavior::StopEmittingAndClear);
        d->play();
    }
    if (eng::AudioSource* a = audio.get()) {
        a->pitch = engine().random().range(0.9f, 1.2f);
        a->play();
    }
}

// ---- onlookers ----

void People::start() {
    if (!skelenton) skelenton = object().get<eng::SkeletonAnimation>();
    if (skelenton) skelenton->timeScale = engine().random().range(0.9f, 1.1f);
}

void PeopleSounds::awake() {
    if (!audioPeople) audioPeople = object().get<eng::AudioSource>();
}

const std::shared_ptr<eng::AudioClip>& PeopleSounds::pick(const std::vector<std::shared_ptr<eng::AudioClip>>& clips) {
    static const std::shared_ptr<eng::AudioClip> none;
    if (clips.empty()) return none;
    return clips[size_t(engine().random().range(0, int(clips.size())))];
}

void PeopleSounds::SorpriseSounds() {
    stopAllRoutines();
    startRoutine(surprise(), "surprise");
}

void PeopleSounds::SadSounds() {
    stopAllRoutines();
    startRoutine(sad(), "sad");
}

eng::Routine PeopleSounds::surprise() {
    eng::Engine& e = engine();
    eng::AudioSource* a = audioPeople.get();
    if (a) {
        tw::kill(a);
        a->volume = 0.25f;
        a->pitch = 1.2f;
        if (auto& c = pick(CelebrationClips)) a->playOneShot(c);
    }
    for (auto& p : skeletonPeoples)
        if (p) {
            p->timeScale = 2;
            tw::scaleTo(&p->object(), 1.05f, 0.5f);
        }
    for (int i = 0; i < 3; ++i) {
        if (a) {
            a->pitch = e.random().range(0.9f, 1.1f);
            if (auto& c = pick(SorpriseClips)) a->playOneShot(c);
        }
        co_await eng::seconds(e.random().range(0.25f, 0.5f));
    }
    if (a) tw::volumeTo(a, 0, 2.5f);
    co_await eng::seconds(2);
    for (auto& p : skeletonPeoples)
        if (p) {
            p->timeScale = 1;
            tw::scaleTo(&p->object(), 1.0f, 0.5f);
        }
}

eng::Routine PeopleSounds::sad() {
    eng::Engine& e = engine();
    eng::AudioSource* a = audioPeople.get();
    if (a) {
        tw::kill(a);
        a->volume = 0.25f;
    }
    for (int i = 0; i < 3; ++i) {
        if (a) {
            a->pitch = e.random().range(0.9f, 1.5f);
            if (auto& c = pick(SadClips)) a->playOneShot(c);
        }
        co_await eng::seconds(e.random().range(0.25f, 0.5f));
    }
}
