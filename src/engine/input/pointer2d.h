#pragma once
// Pointer events on objects with 2D colliders: press, release, release over the same object
// (a click), drag, enter, exit and over. Fed from the touches (finger ids) and the mouse (pointer
// id -1) at Phase::Pointer; the world point under the pointer comes from the main camera, and the
// top-most collider there takes the event: the highest sorting layer and order of a renderer on
// its object (or below it), then the smallest z, then the most recently made.
#include <functional>
#include <map>

#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"

namespace eng {

struct PointerEvent2D {
    int pointerId = 0;     // finger id, or -1 for the mouse
    Vec2 screenPosition;   // pixels, origin bottom left
    Vec2 worldPosition;
    Vec2 worldDelta;       // since the pointer's previous frame
    Ref<Collider2D> collider;  // the collider the event is about
};

// Implemented by components of an object with a collider (or of its body's object).
class PointerListener2D {
public:
    virtual ~PointerListener2D() = default;
    virtual void onPointerDown2D(const PointerEvent2D&) {}
    // The pointer that pressed this object was released, wherever it is now.
    virtual void onPointerUp2D(const PointerEvent2D&) {}
    // ... and it was released over this object.
    virtual void onPointerUpAsButton2D(const PointerEvent2D&) {}
    // Each frame after the press while the pointer stays down.
    virtual void onPointerDrag2D(const PointerEvent2D&) {}
    virtual void onPointerEnter2D(const PointerEvent2D&) {}
    virtual void onPointerExit2D(const PointerEvent2D&) {}
    // Each frame the pointer is over this object.
    virtual void onPointerOver2D(const PointerEvent2D&) {}
};

class PointerEvents2D : public Subsystem {
public:
    explicit PointerEvents2D(Engine& e) : engine_(e) {}

    // The collider that takes a pointer at this world point, or null.
    Collider2D* pick(Vec2 world);
    // Through the main camera; without one, a camera of size 5 at the origin.
    Vec2 screenToWorld(Vec2 screen) const;
    // Replaces the camera mapping (null restores it).
    void setScreenToWorld(std::function<Vec2(Vec2)> fn) { toWorld_ = std::move(fn); }
    // Layers whose colliders take pointers (all but "Ignore Raycast" by default).
    LayerMask layerMask() const { return mask_; }
    void setLayerMask(LayerMask m) { mask_ = m; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // The collider a pointer holds pressed, or null.
    Collider2D* pressedBy(int pointerId) const;

    void phase(Phase p) override;
    void sceneUnloading() override { pointers_.clear(); }

private:
    struct Pointer {
        Ref<Collider2D> hover, pressed;
        Vec2 lastWorld;
        bool known = false;
    };
    enum class Kind { Down, Up, UpAsButton, Drag, Enter, Exit, Over };
    void handle(int id, Vec2 screen, bool down, bool held, bool up, bool cancel);
    void send(Kind kind, Collider2D* c, const PointerEvent2D& e);

    Engine& engine_;
    std::map<int, Pointer> pointers_;
    std::function<Vec2(Vec2)> toWorld_;
    LayerMask mask_ = kDefaultRaycastLayers;
    bool enabled_ = true;
    bool mouseSeen_ = false;
};

}  // namespace eng
