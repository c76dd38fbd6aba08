#include "input/touch_handler.h"

#include "input/pointer.h"

void TouchHandler::Init(eng::Engine& engine) {
    if (instance) return;
    eng::Object* o = engine.create("[TouchHandler]");
    instance = o->add<TouchHandler>();
}

void TouchHandler::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void TouchHandler::call(const TouchEventCallback& cb, int f, eng::Vec2 p) {
    if (cb) engine().guarded(this, "touch callback", [&] { cb(f, p); });
}

void TouchHandler::dispatch(int f, eng::Vec2 p, eng::TouchPhase phase) {
    eng::Engine& e = engine();
    TouchHandlerInterface* r = touchHandlerInterface.get();
    switch (phase) {
        case eng::TouchPhase::Began:
            call(touchBeganCallback, f, p);
            touchBegan.invoke(e, this, f, p);
            if (r) e.guarded(r, "onTouchBegan", [&] { r->onTouchBegan(f, p); });
            break;
        case eng::TouchPhase::Moved:
            touchPressed.invoke(e, this, f, p);
            touchMoved.invoke(e, this, f, p);
            call(touchMovedCallback, f, p);
            call(touchPressedCallback, f, p);
            if (r) e.guarded(r, "onTouchMoved", [&] { r->onTouchMoved(f, p); });
            break;
        case eng::TouchPhase::Stationary:
            touchPressed.invoke(e, this, f, p);
            touchStationary.invoke(e, this, f, p);
            call(touchStationaryCallback, f, p);
            call(touchPressedCallback, f, p);
            break;
        case eng::TouchPhase::Ended:
            touchEnded.invoke(e, this, f, p);
            call(touchEndedCallback, f, p);
            if (r) e.guarded(r, "onTouchEnded", [&] { r->onTouchEnded(f, p); });
            break;
        case eng::TouchPhase::Canceled: break;
    }
}

void TouchHandler::update() {
    if (!active) return;
    touchinput::forEachTouch(engine(), [&](const eng::Touch& t, eng::Vec2 w) {
        if (t.fingerId == 0 || multitouch) dispatch(t.fingerId, w, t.phase);
    });
    touchinput::emulateMouseFinger(engine(), lastTouchPosition,
                                   [&](int f, eng::Vec2 w, eng::TouchPhase ph) { dispatch(f, w, ph); });
}
