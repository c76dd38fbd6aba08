#pragma once
// A world of its own shown on the lit screen of a device: a second camera whose viewport follows the
// lit screen wherever the main camera's fitting and the computer's layout put it, drawing only one
// object layer, which the main camera then leaves out. Things of that world live far from the room
// (so that no tap or collider of the room meets them) and are told apart by their layer.
//
// Taps on the lit screen reach that world through a `ScreenTouches` area: a collider over the lit
// screen that turns each press, drag and release into a point of the screen's world and the collider
// of the screen's layer found there.
#include <functional>
#include <map>
#include <optional>

#include "computer/computer_builder.h"
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/render/camera.h"

namespace eng {
class Collider2D;
}

namespace computer {

class ScreenCamera : public eng::Component {
public:
    // The object layer of the screen's world.
    static constexpr int LAYER = 8;
    static constexpr const char* LAYER_NAME = "ScreenWorld";

    // Set by the scene.
    eng::Ref<eng::Object> screen;    // the device's screen object (its centre is the lit screen's)
    eng::Vec2 screenSize;            // of the lit screen, in the screen object's units
    eng::Ref<eng::Camera> mainCamera;  // empty: the scene's main camera
    float visibleWidth = 12.48f;     // world units of the screen's world shown across the lit screen
    int layer = LAYER;

    eng::Ref<eng::Camera> camera;  // on this object, found at creation

    // The lit screen in screen pixels (origin bottom left); empty while the device is hidden.
    eng::Rect litPixels() const;
    // A point of the room's world on the lit screen, as a point of the screen's world; nothing when
    // it is off the lit screen.
    std::optional<eng::Vec2> toScreenWorld(eng::Vec2 roomWorld) const;
    // The collider of the screen's layer under a point of the room's world, top-most first as the
    // physics orders them (smallest z, then the most recently made); null when none or off screen.
    eng::Collider2D* pick(eng::Vec2 roomWorld) const;

    // Follows the lit screen now (also done after every frame's layout).
    void follow();

    void awake() override;
    void start() override { follow(); }
    void lateUpdate() override { follow(); }
    // The room's pointer events pick the layer again once the screen's world is gone (the pointer
    // module outlives scenes).
    void onDestroy() override;

private:
    eng::Camera* room() const;
};

// The press, drag and release of each pointer on the lit screen, told in the screen's world.
class ScreenTouches : public eng::Component, public eng::PointerListener2D {
public:
    struct Touch {
        int pointerId = 0;
        eng::Vec2 world;                // in the screen's world (the last point on the screen while dragged off it)
        eng::Collider2D* collider = nullptr;  // of the screen's layer under the point (at the press), or null
    };
    using Callback = std::function<void(const Touch&)>;

    eng::Ref<ScreenCamera> screenCamera;
    Callback onPress, onDrag, onRelease;

    void onPointerDown2D(const eng::PointerEvent2D& e) override;
    void onPointerDrag2D(const eng::PointerEvent2D& e) override;
    void onPointerUp2D(const eng::PointerEvent2D& e) override;

private:
    Touch touchAt(const eng::PointerEvent2D& e, bool pick) const;
    std::map<int, eng::Vec2> last_;
};

struct ScreenWorld {
    ScreenCamera* screenCamera = nullptr;
    eng::Object* root = nullptr;     // the screen world's origin; children are drawn on the lit screen
    ScreenTouches* touches = nullptr;
};

// Makes the second camera for a device's lit screen, showing `visibleWidth` units of a world whose
// centre is the returned root, cleared to `background`; the main camera stops drawing the layer and
// the room's pointer events stop picking it. Objects put under the root must be given the layer
// (`setLayerTree`) once they are made.
ScreenWorld makeScreenWorld(eng::Engine& engine, const Device& device, float visibleWidth, eng::Color background,
                            int layer = ScreenCamera::LAYER);

// The object and everything below it on the object layer.
void setLayerTree(eng::Object* object, int layer = ScreenCamera::LAYER);

}  // namespace computer
