#pragma once
// The shared touch dispatcher: every frame it hands each touch (and the mouse as finger 10) with
// its world position to every registered receiver. One for the whole run, made by Init.
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "input/touch_handler_interface.h"
#include "input/touch_listeners.h"

class TouchHandlerExtended : public eng::Component {
public:
    static inline eng::Ref<TouchHandlerExtended> instance;

    TouchListeners touchBegan, touchStationary, touchMoved, touchEnded, touchPressed;
    // Last world position of the mouse finger.
    eng::Vec3 lastTouchPosition{};

    // Makes the dispatcher on an object "[TouchHandler]" kept across scenes, unless one exists.
    static void Init(eng::Engine& engine);

    // Appends the receiver's five operations to the five lists.
    void setTouchHandlerInterface(TouchHandlerInterface* receiver);
    // Removes from each list the last entry of that receiver.
    void removeTouchHandlerInterface(TouchHandlerInterface* receiver);
    // Dispatches one touch by phase: began -> touchBegan; moved -> touchPressed then touchMoved;
    // stationary -> touchPressed then touchStationary; ended -> touchEnded; cancelled -> nothing.
    void HandleTouch(int touchFingerId, eng::Vec2 touchPosition, eng::TouchPhase touchPhase);

    void awake() override;
    void update() override;
    // Answers touches only.
    bool wantsFrames() const override { return false; }
    void onDestroy() override;
};
