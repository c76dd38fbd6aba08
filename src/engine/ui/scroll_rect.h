#pragma once
// Scroll views: drag the content inside a viewport, with momentum and an elastic or clamped edge.
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace eng {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Copyable<ScrollRect>,
                   public PointerDownHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* c) { content_ = Ref<RectTransform>(c); }
    // The visible area (default: this object's rectangle).
    RectTransform* viewport() const;
    void setViewport(RectTransform* v) { viewport_ = Ref<RectTransform>(v); }
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool h) { horizontal_ = h; }
    bool vertical() const { return vertical_; }
    void setVertical(bool v) { vertical_ = v; }
    MovementType movementType() const { return movement_; }
    void setMovementType(MovementType m) { movement_ = m; }
    float elasticity() const { return elasticity_; }
    void setElasticity(float e) { elasticity_ = e; }
    bool inertia() const { return inertia_; }
    void setInertia(bool i) { inertia_ = i; }
    // Fraction of the speed kept after one second.
    float decelerationRate() const { return deceleration_; }
    void setDecelerationRate(float d) { deceleration_ = clamp01(d); }
    // Content speed in canvas units per second.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    // Stops the momentum at once.
    void stopMovement() { velocity_ = {}; }
    void stopMomentum() { stopMovement(); }
    bool dragging() const { return dragging_; }
    // 0..1 along each axis (0: left/bottom).
    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 p);
    Event<Vec2>& onValueChanged() { return onValueChanged_; }

    void lateUpdate() override;
    // While dragged, gliding or springing back.
    bool wantsFrames() const override;
    void remapRefs(const CopyMap& m) override {
        m.remap(content_);
        m.remap(viewport_);
    }
    void onPointerDown(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;

private:
    // Offset that brings the content back inside the viewport.
    Vec2 calculateOffset(Vec2 delta);
    Rect contentInViewport();
    bool localPoint(Vec2 screen, Vec2& out);
    void setContentPosition(Vec2 p);
    Ref<RectTransform> content_, viewport_;
    bool horizontal_ = true, vertical_ = true;
    MovementType movement_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float deceleration_ = 0.135f;
    Vec2 velocity_;
    bool dragging_ = false;
    Vec2 pointerStart_, contentStart_, prevPosition_;
    bool havePrev_ = false;
    Vec2 elasticVelocity_;
    Event<Vec2> onValueChanged_;
};

}  // namespace eng
