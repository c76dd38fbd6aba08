#include "input/touch_game_object.h"

#include <algorithm>

#include "input/pointer.h"

// ---- TouchGameObject ----

bool TouchGameObject::touchIsOnObject(eng::Vec2 position) {
    eng::Object* hit = touchinput::colliderObjectAt(engine(), position);
    touchOn = hit;
    return hit == &object();
}

bool TouchGameObject::interfaceBlocks(int fingerId) const {
    return !forceThroughUI && touchinput::interfaceElementAt(engine(), touchinput::fingerScreenPosition(engine(), fingerId));
}

void TouchGameObject::claim(int f, eng::Vec2 p) {
    isOutGameObject = false;
    fingerIds.push_back(f);
    onTouched();
    if (touchBeganCallback) touchBeganCallback(f, p);
    actualTouchFingerId = f;
}

void TouchGameObject::release(int f, eng::Vec2 p) {
    isOutGameObject = true;
    offTouched();
    if (touchEndedCallback) touchEndedCallback(f, p);
    releaseFingerId(actualTouchFingerId);
    actualTouchFingerId = -1;
}

void TouchGameObject::onTouchBegan(int f, eng::Vec2 p) {
    if (!touchIsOnObject(p)) return;
    if (!object().activeInHierarchy() || fingerClaimed(f) || !isOutGameObject) return;
    if (interfaceBlocks(f)) return;
    claim(f, p);
}

void TouchGameObject::onTouchPressed(int f, eng::Vec2 p) {
    if (touchIsOnObject(p)) {
        // Only while untouched: a second finger must not take over and strand the first one's claim.
        if (isOutGameObject && touchFromOut && !fingerClaimed(f) && object().activeInHierarchy() && !interfaceBlocks(f))
            claim(f, p);
    } else if (!isOutGameObject && f == actualTouchFingerId) {
        release(f, p);
    }
}

void TouchGameObject::onTouchEnded(int f, eng::Vec2 p) {
    if (!isOutGameObject && f == actualTouchFingerId) release(f, p);
}

// ---- TouchDoor ----

void TouchDoor::onEnable() {
    if (door) return;
    for (auto& c : object().components())
        if (dynamic_cast<DoorParticleTarget*>(c.get())) {
            door = c.get();
            return;
        }
}

void TouchDoor::onTouchBegan(int f, eng::Vec2 p) {
    if (auto* d = dynamic_cast<DoorParticleTarget*>(door.get())) d->SetParticlePos(p);
    TouchGameObject::onTouchBegan(f, p);
}

// ---- TouchInteractives ----

void TouchInteractives::onEnable() {
    if (!audioParticle) audioParticle = object().get<eng::AudioSource>();
    CanActive = true;
    Chain = CanChain = false;
}

void TouchInteractives::onTouchBegan(int f, eng::Vec2 p) {
    pos = p;
    TouchGameObject::onTouchBegan(f, p);
}

void TouchInteractives::ActiveParticle() {
    if (CanActive) {
        eng::ParticleSystem* free = nullptr;
        for (auto& ps : particlePooling)
            if (ps && !ps->isPlaying()) {
                free = ps.get();
                break;
            }
        if (!free) return;
        eng::Vec3 at = free->object().position();
        free->object().setPosition({pos.x, pos.y, at.z});
        free->play();
        if (eng::AudioSource* a = audioParticle.get()) {
            a->stop();
            a->pitch = engine().random().range(1.2f, 2.0f);
            a->play();
        }
        CanActive = false;
        startRoutine(rearm(), "rearm");
    } else if (CanChain) {
        Chain = true;
        CanChain = false;
    }
}

eng::Routine TouchInteractives::rearm() {
    co_await eng::seconds(0.15);
    CanChain = true;
    co_await eng::seconds(0.2);
    CanActive = true;
    if (Chain) ActiveParticle();
    Chain = false;
    CanChain = false;
}

// ---- DragGameObject ----

void DragGameObject::start() {
    TouchHandlerInterface::start();
    rigidbody2D = object().get<eng::Rigidbody2D>();
    if (rigidbody2D) rigidbodyType2D = rigidbody2D->bodyType();
}

eng::Vec3 DragGameObject::targetFor(eng::Vec2 touch) const {
    eng::Vec2 t = dragType == Delta ? touch + touchDelta : touch;
    return {t.x, t.y, object().position().z};
}

void DragGameObject::onTouchBegan(int f, eng::Vec2 p) {
    if (dragFingerId != -1) return;
    if (touchinput::colliderObjectAt(engine(), p) != &object()) return;
    dragFingerId = f;
    if (eng::Rigidbody2D* rb = rigidbody2D.get()) {
        rb->setFreezeRotation(true);
        rb->setAngularVelocity(0);
        rb->setRotation(0);
        rb->setVelocity({0, 0});
        lastTouchPosition = p;
    }
    if (dragType == Delta) touchDelta = object().position().xy() - p;
}

void DragGameObject::onTouchPressed(int f, eng::Vec2 p) {
    if (f != dragFingerId || dragFingerId == -1) return;
    eng::Vec3 target = targetFor(p);
    eng::Rigidbody2D* rb = rigidbody2D.get();
    if (!rb) {
        object().setPosition(target);
        return;
    }
    rb->movePosition(target.xy());
    rb->setVelocity({0, 0});
    // A frame of zero length (a frozen game) keeps the last speed rather than dividing by zero.
    float dt = engine().time().deltaTime;
    if (dt > 0) finalVelocity = (p - lastTouchPosition) / dt;
    lastTouchPosition = p;
}

void DragGameObject::onTouchEnded(int f, eng::Vec2 p) {
    if (f != dragFingerId || dragFingerId == -1) return;
    eng::Vec3 target = targetFor(p);
    if (eng::Rigidbody2D* rb = rigidbody2D.get()) {
        rb->movePosition(target.xy());
        rb->setConstraints(eng::FreezeNone);
        if (onEndDragCallback) onEndDragCallback(finalVelocity);
    } else {
        object().setPosition(target);
    }
    dragFingerId = -1;
}
