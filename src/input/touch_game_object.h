#pragma once
// Scene objects that react to touch through the shared dispatcher: a touchable that claims the
// finger touching it (TouchGameObject) and two kinds of it, a door that knocks where it is touched
// and a prop that bursts particles; and an object that follows the finger that grabbed it.
#include <functional>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/rect_transform.h"  // before particles.h, which copies a reference to one
#include "engine/render/particles.h"
#include "input/touch_handler_interface.h"

class TouchGameObject : public TouchHandlerInterface {
public:
    using TouchEventCallback = std::function<void(int, eng::Vec2)>;

    // A finger that is already down may slide onto the object and touch it.
    bool touchFromOut = true;
    // Touch the object even when the touch lands on the interface.
    bool forceThroughUI = false;
    eng::Event<> onTouched, offTouched;
    TouchEventCallback touchBeganCallback, touchEndedCallback;
    // Not being touched.
    bool isOutGameObject = true;
    // The object the last point query hit (empty: nothing).
    eng::Ref<eng::Object> touchOn;

    void onTouchBegan(TouchEventCallback cb) { touchBeganCallback = std::move(cb); }
    void onTouchEnded(TouchEventCallback cb) { touchEndedCallback = std::move(cb); }
    void setThroughUI(bool throughUI) { forceThroughUI = throughUI; }

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

protected:
    // The point query: whether the collider under the point belongs to this object.
    bool touchIsOnObject(eng::Vec2 position);
    bool interfaceBlocks(int fingerId) const;
    void claim(int fingerId, eng::Vec2 position);
    void release(int fingerId, eng::Vec2 position);
};

// What a door controller offers its TouchDoor: where the knock's particles go.
class DoorParticleTarget {
public:
    virtual ~DoorParticleTarget() = default;
    virtual void SetParticlePos(eng::Vec2 position) = 0;
};

class TouchDoor : public TouchGameObject {
public:
    using TouchGameObject::onTouchBegan;
    // A component implementing DoorParticleTarget; taken from the object when enabled if not set.
    eng::Ref<eng::Component> door;

    void onEnable() override;
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
};

class TouchInteractives : public TouchGameObject {
public:
    using TouchGameObject::onTouchBegan;
    std::vector<eng::Ref<eng::ParticleSystem>> particlePooling;
    eng::Vec2 pos{};
    eng::Ref<eng::AudioSource> audioParticle;
    bool CanActive = true, CanChain = false, Chain = false;

    void onEnable() override;
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    // Starts a burst (bound to onTouched): armed bursts at once, a tap while cooling is dropped,
    // a tap while chaining bursts when it re-arms.
    void ActiveParticle();

private:
    eng::Routine rearm();
};

class DragGameObject : public TouchHandlerInterface {
public:
    enum DragType { Pivot = 0, Delta = 1 };
    using OnEndDragCallback = std::function<void(eng::Vec2)>;

    DragType dragType = Pivot;
    int dragFingerId = -1;
    eng::Vec2 touchDelta{};
    eng::Ref<eng::Rigidbody2D> rigidbody2D;
    eng::BodyType2D rigidbodyType2D = eng::BodyType2D::Dynamic;
    eng::Vec2 lastTouchPosition{};
    // The finger's speed in the last frame of the drag, world units per second.
    eng::Vec2 finalVelocity{};
    OnEndDragCallback onEndDragCallback;

    void setOnEndDragCallback(OnEndDragCallback cb) { onEndDragCallback = std::move(cb); }
    bool isTouch() const { return dragFingerId != -1; }

    void start() override;
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

protected:
    eng::Vec3 targetFor(eng::Vec2 touch) const;
};
