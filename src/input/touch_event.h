#pragma once
// A small touch button for scene objects with a collider: began, pressed, ended and click events
// from the shared per-object dispatcher (made on demand).
#include "engine/core/engine.h"

class TouchHandler;

class TouchEvent : public eng::Component {
public:
    eng::Event<> onTouchBegan, onTouchPressed, onTouchEnded, onTouchClick;
    // The finger that started a press on this object, -1 for none.
    int fingerId = -1;
    // The object the last point query hit.
    eng::Ref<eng::Object> raycastHit2D;

    void start() override;
    void onDestroy() override;

    void touchBegan(int touchFingerId, eng::Vec2 touchPosition);
    void touchPressed(int touchFingerId, eng::Vec2 touchPosition);
    void touchEnded(int touchFingerId, eng::Vec2 touchPosition);

private:
    // On this object: something is hit and its name is this object's name.
    bool isOnObject(eng::Vec2 position);
    eng::Ref<TouchHandler> handler_;
    int beganId_ = 0, pressedId_ = 0, endedId_ = 0;
};
