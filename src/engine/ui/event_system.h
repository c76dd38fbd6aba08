#pragma once
// Pointer events on interface elements: a ray cast of every element under a screen point (top first),
// and down, up, click, enter, exit and drag delivered to the nearest component up the hierarchy that
// implements the matching handler. Fed from touches (finger ids) and the mouse (pointer id -1) at
// Phase::Pointer.
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/types.h"

namespace eng {

class Camera;
class Graphic;
class Canvas;

struct RaycastResult {
    Graphic* graphic = nullptr;
    Object* object = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;          // drawing sequence; higher is in front
    Vec3 worldPosition;     // the point on the element's plane
};

struct PointerEvent {
    int pointerId = 0;      // finger id, or -1 for the mouse
    Vec2 position;          // screen pixels, origin bottom left
    Vec2 delta;             // since the last event of this pointer
    Vec2 pressPosition;
    Object* pressed = nullptr;   // object that took the press
    Object* current = nullptr;   // top element under the pointer now
    Vec3 worldPosition;
    bool dragging = false;
    Camera* camera = nullptr;    // camera of the element's canvas (null in screen space)
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(const PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEvent& e) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(const PointerEvent& e) = 0;
};

class EventSystem : public Subsystem {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}

    // Every ray-cast target under the point, top first. Inactive, disabled or non-target elements,
    // elements under a canvas group that blocks no ray casts, and points clipped away are skipped.
    std::vector<RaycastResult> raycastAll(Vec2 screen);
    // Whether any element is under the point (the game then leaves the touch to the interface).
    bool isPointerOverUI(Vec2 screen) { return !raycastAll(screen).empty(); }
    // Whether a pointer (finger id, -1 mouse) is over an element now.
    bool isPointerOverUI(int pointerId) const;
    // Movement in pixels before a press becomes a drag.
    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float px) { dragThreshold_ = px; }
    // Turns event delivery off and on (ray casts still work).
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    void phase(Phase p) override;
    void sceneUnloading() override { pointers_.clear(); }

    // Delivery along the hierarchy: the nearest component from `start` up that implements H.
    template <class H>
    static H* findHandler(Object* start, Object** owner = nullptr) {
        for (Object* o = start; o; o = o->parent()) {
            if (!o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (c->isActiveAndEnabled())
                    if (auto* h = dynamic_cast<H*>(c.get())) {
                        if (owner) *owner = o;
                        return h;
                    }
        }
        return nullptr;
    }

private:
    struct Pointer {
        Ref<Object> hovered;
        Ref<Object> pressed;   // object whose handler took the down (or the click handler)
        Ref<Object> clickTarget;
        Ref<Object> dragTarget;
        Vec2 pressPosition, lastPosition;
        bool down = false, dragging = false, eligibleForClick = false;
        Camera* camera = nullptr;
    };
    void press(int id, Vec2 pos);
    void move(int id, Vec2 pos);
    void release(int id, Vec2 pos);
    void hover(int id, Pointer& p, Object* target, PointerEvent& e);
    PointerEvent makeEvent(int id, Pointer& p, Vec2 pos, const RaycastResult* hit);
    Engine& engine_;
    std::map<int, Pointer> pointers_;
    float dragThreshold_ = 10;
    bool enabled_ = true;
};

}  // namespace eng
