#pragma once
// A touch dispatcher that lives on its owner's object and dispatches only while enabled and
// active: single callbacks per phase, listener lists and one optional receiver. Without
// `multitouch` only finger 0 (and the mouse finger) is dispatched.
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "input/touch_handler_interface.h"
#include "input/touch_listeners.h"

class TouchHandler : public eng::Component {
public:
    using TouchEventCallback = std::function<void(int, eng::Vec2)>;

    // The shared one used by TouchEvent.
    static inline eng::Ref<TouchHandler> instance;

    bool multitouch = false;
    bool active = true;

    TouchEventCallback touchBeganCallback, touchStationaryCallback, touchMovedCallback, touchEndedCallback,
        touchPressedCallback;
    TouchListeners touchBegan, touchStationary, touchMoved, touchEnded, touchPressed;
    eng::Ref<TouchHandlerInterface> touchHandlerInterface;
    eng::Vec3 lastTouchPosition{};

    // Makes the shared dispatcher on an object "[TouchHandler]" (not kept across scenes) unless one exists.
    static void Init(eng::Engine& engine);

    void onTouchBegan(TouchEventCallback cb) { touchBeganCallback = std::move(cb); }
    void onTouchStationary(TouchEventCallback cb) { touchStationaryCallback = std::move(cb); }
    void onTouchMoved(TouchEventCallback cb) { touchMovedCallback = std::move(cb); }
    void onTouchEnded(TouchEventCallback cb) { touchEndedCallback = std::move(cb); }
    void onTouchPressed(TouchEventCallback cb) { touchPressedCallback = std::move(cb); }
    void setTouchHandlerInterface(TouchHandlerInterface* receiver) { touchHandlerInterface = receiver; }
    void SetActive(bool a) { active = a; }

    // Dispatches one touch in the fixed order of its phase.
    void dispatch(int fingerId, eng::Vec2 position, eng::TouchPhase phase);

    void update() override;
    // Answers touches only.
    bool wantsFrames() const override { return false; }
    void onDestroy() override;

private:
    void call(const TouchEventCallback& cb, int f, eng::Vec2 p);
};
