#include "input/touch_handler_extended.h"

#include <algorithm>

#include "input/pointer.h"

// ---- receivers ----

void TouchHandlerInterface::start() {
    if (!TouchHandlerExtended::instance) {
        engine().log().warning(describe() + ": no touch dispatcher yet, this receiver gets no touches");
        return;
    }
    TouchHandlerExtended::instance->setTouchHandlerInterface(this);
}

void TouchHandlerInterface::onDestroy() {
    if (auto* d = TouchHandlerExtended::instance.get()) d->removeTouchHandlerInterface(this);
    releaseFingerId(actualTouchFingerId);
}

bool TouchHandlerInterface::isPointerOverUIObject() const {
    return touchinput::interfaceElementAt(engine(), touchinput::pointerScreenPosition(engine()));
}

void TouchHandlerInterface::releaseFingerId(int id) {
    auto it = std::find(fingerIds.begin(), fingerIds.end(), id);
    if (it != fingerIds.end()) fingerIds.erase(it);
}

bool TouchHandlerInterface::fingerClaimed(int id) {
    return std::find(fingerIds.begin(), fingerIds.end(), id) != fingerIds.end();
}

// ---- dispatcher ----

void TouchHandlerExtended::Init(eng::Engine& engine) {
    if (instance) return;
    eng::Object* o = engine.create("[TouchHandler]");
    instance = o->add<TouchHandlerExtended>();
}

void TouchHandlerExtended::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(&object());
        return;
    }
    instance = this;
    object().keepAcrossScenes();
}

void TouchHandlerExtended::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void TouchHandlerExtended::setTouchHandlerInterface(TouchHandlerInterface* r) {
    if (!r) return;
    touchBegan.add([r](int f, eng::Vec2 p) { r->onTouchBegan(f, p); }, r);
    touchStationary.add([r](int f, eng::Vec2 p) { r->ontouchStationary(f, p); }, r);
    touchMoved.add([r](int f, eng::Vec2 p) { r->onTouchMoved(f, p); }, r);
    touchEnded.add([r](int f, eng::Vec2 p) { r->onTouchEnded(f, p); }, r);
    touchPressed.add([r](int f, eng::Vec2 p) { r->onTouchPressed(f, p); }, r);
}

void TouchHandlerExtended::removeTouchHandlerInterface(TouchHandlerInterface* r) {
    for (TouchListeners* l : {&touchBegan, &touchStationary, &touchMoved, &touchEnded, &touchPressed})
        l->removeLastOf(r);
}

void TouchHandlerExtended::HandleTouch(int f, eng::Vec2 p, eng::TouchPhase phase) {
    eng::Engine& e = engine();
    switch (phase) {
        case eng::TouchPhase::Began: touchBegan.invoke(e, this, f, p); break;
        case eng::TouchPhase::Moved:
            touchPressed.invoke(e, this, f, p);
            touchMoved.invoke(e, this, f, p);
            break;
        case eng::TouchPhase::Stationary:
            touchPressed.invoke(e, this, f, p);
            touchStationary.invoke(e, this, f, p);
            break;
        case eng::TouchPhase::Ended: touchEnded.invoke(e, this, f, p); break;
        case eng::TouchPhase::Canceled: break;
    }
}

void TouchHandlerExtended::update() {
    touchinput::forEachTouch(engine(), [&](const eng::Touch& t, eng::Vec2 w) { HandleTouch(t.fingerId, w, t.phase); });
    touchinput::emulateMouseFinger(engine(), lastTouchPosition,
                                   [&](int f, eng::Vec2 w, eng::TouchPhase ph) { HandleTouch(f, w, ph); });
}
