#include "minigames/ducks/ducks.h"

#include <algorithm>

#include "engine/tween/render_tweens.h"
#include "input/touch_handler_extended.h"

using eng::Color;
using eng::Vec2;
using eng::Vec3;
namespace tw = eng::tween;

// ---- controller ----

void GameControllerMgDuckShooter::awake() {
    touchHandler = object().get<TouchHandler>();
    if (TouchHandler* th = touchHandler.get()) {
        th->touchBegan.add([this](int f, Vec2 p) { onTouchBegan(f, p); }, this);
        th->touchMoved.add([this](int f, Vec2 p) { onTouchMoved(f, p); }, this);
        th->touchEnded.add([this](int f, Vec2 p) { onTouchEnded(f, p); }, this);
    } else {
        engine().log().error(describe() + ": no TouchHandler beside the controller; taps throw nothing");
    }
    Init();
}

void GameControllerMgDuckShooter::Init() {
    TouchHandlerExtended::Init(engine());
    startRoutine(generateDucks(), "generateDucks");
    getTomato();
    if (tomatosObjects.size() >= 2 && tomatosObjects[0] && tomatosObjects[1] && tomatosObjects[0]->activeSelf() &&
        tomatosObjects[1]->activeSelf())
        tomatosObjects[0]->setActive(false);
}

void GameControllerMgDuckShooter::onEnable() {
    if (AnimatedClouds && PosAnimClouds)
        tw::moveX(AnimatedClouds.get(), PosAnimClouds->position().x, 50)
            .setEase(eng::Ease::Linear)
            .setLoops(-1, eng::LoopType::Restart);
    for (auto& a : AnimatedObjects)
        if (a) a->Play();
}

void GameControllerMgDuckShooter::onDisable() {
    if (AnimatedClouds) tw::pause(AnimatedClouds.get());
    for (auto& a : AnimatedObjects)
        if (a) a->Pause();
}

void GameControllerMgDuckShooter::Exit() {
    object().setActive(false);
    for (auto& t : tomatosObjects)
        if (t) t->setActive(false);
    for (auto& s : SplashEffectsPooling)
        if (s) s->setActive(false);
    for (auto& parent : {duckParent, tomatoParent, particlesParent})
        if (eng::Object* p = parent.get())
            for (eng::Object* child : std::vector<eng::Object*>(p->children())) engine().destroy(child);
    if (eng::Object* clouds = AnimatedClouds.get()) {
        tw::kill(clouds);
        clouds->setPosition({0, 0, 0});
    }
    currentTomato = nullptr;
}

void GameControllerMgDuckShooter::getTomato() {
    if (touchHandler) touchHandler->setEnabled(false);
    for (auto& ref : tomatosObjects) {
        eng::Object* t = ref.get();
        if (!t || t->activeSelf() || ref == currentTomato) continue;
        tw::kill(t);
        t->setPosition(tomatoPosition ? tomatoPosition->position() : Vec3{});
        t->setLocalScale(1);
        t->setLocalEuler({0, 0, 0});
        t->setActive(true);
        if (duckSound && GetTomatoclip) duckSound->playOneShot(GetTomatoclip, 0.5f);
        tw::moveX(t, 0, 0.5f).onComplete([self = eng::Ref<GameControllerMgDuckShooter>(this)] {
            if (self && self->touchHandler) self->touchHandler->setEnabled(true);
        });
        // It rolls in: one turn on the way.
        tw::localRotateTo(t, {0, 0, 360}, 0.5f, eng::RotateMode::FastBeyond360);
        currentTomato = t;
        CanThrow = true;
        return;
    }
}

eng::Object* GameControllerMgDuckShooter::GetSplashEffect() {
    for (auto& s : SplashEffectsPooling)
        if (s && !s->activeSelf()) return s.get();
    return nullptr;
}

void GameControllerMgDuckShooter::Win() { startRoutine(WinAnim(), "WinAnim"); }

eng::Routine GameControllerMgDuckShooter::WinAnim() {
    if (duckSound && WinSound) duckSound->playOneShot(WinSound, 0.75f);
    if (FakeLigths) FakeLigths->main.simulationSpeed = 5;
    co_await eng::seconds(2);
    if (FakeLigths) FakeLigths->main.simulationSpeed = 1;
}

eng::Routine GameControllerMgDuckShooter::generateDucks() {
    while (true) {
        if (duck) {
            eng::Object* o = engine().instantiate(*duck, duckParent.get());
            o->setActive(true);
            if (Duck* d = o->get<Duck>()) {
                d->gc = this;
                d->splashParticles = splashParticles;
                d->kingParticles = kingParticles;
                d->kingHit = KingDuckHit;
                d->x1 = x1;
                d->x2 = x2;
                d->y1 = y1;
                d->y2 = y2;
                d->y3 = y3;
            } else {
                engine().log().error(describe() + ": the duck template has no Duck");
            }
        }
        co_await eng::seconds(engine().random().range(0.8f, 2.4f));
    }
}

void GameControllerMgDuckShooter::onTouchBegan(int, Vec2 point) {
    eng::Object* tomato = currentTomato.get();
    float limit = limitY ? limitY->position().y : 0.0f;
    if (point.y <= limit) {
        // On the counter: the ready tomato wobbles, so the tap is not lost.
        if (CanThrow && tomato && !tw::isTweening(tomato)) {
            tw::shakeRotation(tomato, 0.3f, Vec3{0, 0, 14}, 12, 0);
            if (duckSound && counterTapClip) duckSound->playOneShot(counterTapClip, 0.6f);
        }
        return;
    }
    if (!CanThrow || !tomato) return;
    CanThrow = false;
    if (duckSound && Throwing) duckSound->playOneShot(Throwing, 0.5f);
    tw::kill(tomato);
    tw::jumpTo(tomato, {point.x, point.y, 5}, 5, 1, 0.25f);
    tw::scaleTo(tomato, 0.5f, 0.25f).onComplete([self = eng::Ref<GameControllerMgDuckShooter>(this), t = eng::Ref<eng::Object>(tomato)] {
        if (self && t) self->miss(t.get());
    });
}

void GameControllerMgDuckShooter::miss(eng::Object* tomato) {
    // The flight ends between two physics steps: let the ducks see where it came down first, so
    // that a tomato landing on a duck is a hit, not a miss.
    engine().system<eng::Triggers3D>().check();
    if (!tomato->activeSelf()) return;
    if (eng::Object* splat = GetSplashEffect()) {
        splat->setPosition(tomato->position());
        splat->setActive(true);
    }
    if (splashSound) splashSound->play();
    tomato->setActive(false);
    getTomato();
    CanThrow = true;
}

// ---- duck ----

void Duck::start() {
    eng::Engine& e = engine();
    move = false;
    eng::Object& o = object();
    if (o.childCount() < 3) {
        e.log().error(describe() + ": a duck needs three children (plain, king, hit side)");
        return;
    }
    if (e.random().range(0, 8) == 0) {
        isKing = true;
        xSpeed = xSpeedKing;
        ySpeed = ySpeedKing;
    }
    o.child(isKing ? 1 : 0)->setActive(true);
    n = e.random().range(0, 2) == 0 ? -1 : 1;

    int lane = e.random().range(0, 3);
    int order = 4;
    eng::Object* laneObj = y1.get();
    if (lane == 1 || (lane == 2 && !y3)) {
        laneObj = y2.get();
        order = 6;
    } else if (lane == 2) {
        laneObj = y3.get();
        order = 8;
    }
    for (eng::SpriteRenderer* sr : o.getAllInChildren<eng::SpriteRenderer>(true))
        sr->setSortingOrder(sr->object().parent() && sr->object().parent()->parent() == &o ? order + 1 : order);
    limitY = laneObj;
    float laneY = laneObj ? laneObj->position().y : 0.0f;

    eng::Object* side = o.child(2);
    if (e.random().range(0, 2) == 1) {
        o.setPosition({x2 ? x2->position().x : 0.0f, laneY, 5});
        spawnRight = true;
        side->setLocalEuler({0, -90, 0});
        o.setLocalEuler({0, 180, 0});
    } else {
        o.setPosition({x1 ? x1->position().x : 0.0f, laneY, 5});
        side->setLocalEuler({0, 90, 0});
        spawnRight = false;
    }
    if (isKing && gc && gc->NewSpecialDuck) {
        eng::AudioSource* s = gc->NewSpecialDuck.get();
        s->stop();
        s->panStereo = spawnRight ? 0.75f : -0.75f;
        s->play();
    }
    if (splashParticles) splashParticles->stop();
    move = true;
}

void Duck::update() {
    if (!move) return;
    float dt = engine().time().deltaTime;
    object().translate({(spawnRight ? -xSpeed : xSpeed) * dt, ySpeed * dt * float(n), 0});
    float x = object().position().x;
    if ((spawnRight && x1 && x < x1->position().x) || (!spawnRight && x2 && x > x2->position().x)) {
        move = false;
        engine().destroy(&object());
        return;
    }
    float laneY = limitY ? limitY->position().y : 0.0f;
    float y = object().position().y;
    if (y < laneY - yMovement) n = 1;
    else if (y > laneY + yMovement) n = -1;
}

void Duck::onTriggerEnter3D(eng::Trigger3D& other) {
    eng::Object& tomato = other.object();
    if (tomato.tag == "Item" || tomato.tag != "Enemies") return;
    // Two ducks may meet the same tomato in one step: only the first knocks it down.
    if (!tomato.activeInHierarchy()) return;
    GameControllerMgDuckShooter* g = gc.get();
    eng::Engine& e = engine();

    tw::kill(&tomato);
    if (g && g->splashSound) {
        g->splashSound->pitch = e.random().range(0.8f, 1.2f);
        g->splashSound->play();
    }
    if (eng::Object* splat = g ? g->GetSplashEffect() : nullptr) {
        splat->setPosition(tomato.position());
        splat->setActive(true);
        spriteSplash = splat;
    }
    tomato.setActive(false);
    if (g) g->getTomato();

    if (auto* trigger = object().get<eng::Trigger3D>()) trigger->setEnabled(false);
    move = false;
    object().child(2)->setActive(true);

    if (isKing) {
        if (kingParticles) {
            kingParticles->stop(eng::StopBehavior::StopEmittingAndClear);
            kingParticles->play();
        }
        if (kingHit) {
            kingHit->stop(eng::StopBehavior::StopEmittingAndClear);
            kingHit->object().setPosition(object().position());
            kingHit->play();
        }
        if (g && g->duckSound) {
            g->duckSound->pitch = 1.1f;
            if (g->specialDuckHit) g->duckSound->playOneShot(g->specialDuckHit);
        }
        if (g) g->Win();
    } else if (g && g->duckSound) {
        g->duckSound->pitch = e.random().range(0.9f, 1.3f);
        if (g->duckClip) g->duckSound->playOneShot(g->duckClip);
    }
    startRoutine(destroyDuck(isKing ? 1 : 0), "destroyDuck");
}

eng::Routine Duck::destroyDuck(int duck) {
    eng::Object* face = object().child(duck);
    eng::Object* side = object().child(2);
    tw::localRotateTo(face, {0, 90, 0}, 0.2f);
    co_await eng::seconds(0.2);
    GameControllerMgDuckShooter* g = gc.get();
    if (duck == 0 && g && g->duckSound) {
        g->duckSound->pitch = engine().random().range(1.5f, 2.0f);
        if (g->fallingDuck) g->duckSound->playOneShot(g->fallingDuck);
    }
    face->setActive(false);
    side->setActive(true);
    tw::localRotateTo(side, spawnRight ? Vec3{0, 180, 0} : Vec3{0, 0, 0}, 0.2f);
    co_await eng::seconds(0.2);
    tw::localRotateTo(side, {90, 180, 0}, 0.5f);
    tw::localMoveY(side, side->localPosition().y - 1, 0.5f);
    co_await eng::seconds(0.5);
    engine().destroy(&object());
}

// ---- splat ----

void TomatoSplash::onEnable() {
    eng::Engine& e = engine();
    if (splashParticle) splashParticle->stop(eng::StopBehavior::StopEmittingAndClear);
    tw::kill(&object());
    if (eng::SpriteRenderer* sr = spriteSplash.get()) {
        tw::kill(sr);
        sr->setColor(Color(1, 0, 0, 0.5f));
    }
    object().setLocalEuler({0, 0, float(e.random().range(0, 300))});
    object().setLocalScale(e.random().range(0.35f, 0.6f));
    if (splashParticle) splashParticle->play();
    startRoutine(fade(), "fade");
}

eng::Routine TomatoSplash::fade() {
    if (eng::SpriteRenderer* sr = spriteSplash.get()) tw::fadeTo(sr, 0, TimeinScene);
    co_await eng::seconds(TimeinScene);
    object().setActive(false);
}
