#pragma once
// A world-space button: a collider on the object takes the press, the object pops and the callback
// runs at once (small children do not wait for a release).
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"

class PressTarget : public eng::Component, public eng::PointerListener2D {
public:
    std::function<void()> onPress;
    float popScale = 1.15f;  // of the object's resting scale, there and back
    bool pop = true;         // off for objects whose callback sets their scale itself

    void onPointerDown2D(const eng::PointerEvent2D&) override;
    void start() override;

private:
    eng::Vec3 rest_{1, 1, 1};
};
