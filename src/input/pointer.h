#pragma once
// What the touch components need from the platform: screen to world through the main camera, the
// pointer's screen position, interface elements under a point, the mouse as a finger.
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/input.h"


namespace touchinput {

// The mouse's left button plays the finger with this id.
constexpr int MOUSE_FINGER_ID = 10;

// A camera viewport in fractions of the screen, from the bottom left.
struct ViewportRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// A screen point (pixels, origin bottom left) seen by an orthographic camera at `cameraPosition`
// showing `orthographicSize` world units above and below its centre inside `viewport` (fractions).
eng::Vec2 orthographicScreenToWorld(eng::Vec2 screen, int screenW, int screenH, eng::Vec3 cameraPosition,
                                    float orthographicSize, ViewportRect viewport);

// The world point under a screen point through the main camera, at depth 0 (x and y kept).
eng::Vec2 screenToWorld(eng::Engine& engine, eng::Vec2 screen);

// Where the pointer is: the last touch of this frame, else the mouse.
eng::Vec2 pointerScreenPosition(eng::Engine& engine);

// The screen position of a finger this frame (the mouse for finger 10); the pointer's otherwise.
eng::Vec2 fingerScreenPosition(eng::Engine& engine, int fingerId);

// True when a screen-space interface element lies under this screen point.
bool interfaceElementAt(eng::Engine& engine, eng::Vec2 screen);

// The object whose 2D collider a zero-length ray cast at this world point hits first; null if none.
eng::Object* colliderObjectAt(eng::Engine& engine, eng::Vec2 world);

using TouchSink = std::function<void(int fingerId, eng::Vec2 world, eng::TouchPhase phase)>;

// One frame of the mouse as finger 10: began on press, then moved (when the world point changed,
// updating `lastTouchPosition`) or stationary on every held frame, ended on release. The press
// itself records the position, so that a click that does not move is began + stationary.
void emulateMouseFinger(eng::Engine& engine, eng::Vec3& lastTouchPosition, const TouchSink& sink);

// Every touch of this frame in the engine's order, converted to world points.
void forEachTouch(eng::Engine& engine, const std::function<void(const eng::Touch&, eng::Vec2 world)>& fn);

}  // namespace touchinput
