#include "input/touch_event.h"

#include "input/pointer.h"
#include "input/touch_handler.h"

void TouchEvent::start() {
    TouchHandler::Init(engine());
    TouchHandler* h = TouchHandler::instance.get();
    handler_ = h;
    beganId_ = h->touchBegan.add([this](int f, eng::Vec2 p) { touchBegan(f, p); }, this);
    pressedId_ = h->touchPressed.add([this](int f, eng::Vec2 p) { touchPressed(f, p); }, this);
    endedId_ = h->touchEnded.add([this](int f, eng::Vec2 p) { touchEnded(f, p); }, this);
    fingerId = -1;
}

void TouchEvent::onDestroy() {
    if (TouchHandler* h = handler_.get()) {
        h->touchBegan.remove(beganId_);
        h->touchPressed.remove(pressedId_);
        h->touchEnded.remove(endedId_);
    }
    fingerId = -1;
}

bool TouchEvent::isOnObject(eng::Vec2 p) {
    eng::Object* hit = touchinput::colliderObjectAt(engine(), p);
    raycastHit2D = hit;
    return hit && hit->name == object().name;
}

void TouchEvent::touchBegan(int f, eng::Vec2 p) {
    if (fingerId != -1) return;
    if (!isOnObject(p)) return;
    onTouchBegan();
    fingerId = f;
}

void TouchEvent::touchPressed(int, eng::Vec2 p) {
    if (fingerId == -1) return;
    if (isOnObject(p)) {
        onTouchPressed();
    } else {
        onTouchEnded();
        fingerId = -1;
    }
}

void TouchEvent::touchEnded(int, eng::Vec2 p) {
    if (fingerId == -1) return;
    if (!isOnObject(p)) return;
    onTouchEnded();
    onTouchClick();
    fingerId = -1;
}
