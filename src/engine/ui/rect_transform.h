#pragma once
// Interface rectangles: anchors in the parent rectangle, pivot, anchored position and size. The
// rectangle drives its object's local position; a position changed from outside (a tween) moves the
// anchored position along, so both ways of moving an element work.
#include "engine/core/engine.h"
#include "engine/render/types.h"

namespace eng {

class Camera;
class Canvas;

class RectTransform : public Copyable<RectTransform> {
public:
    using KindOwner = RectTransform;
    static constexpr ComponentKind kKind = ComponentKind::RectTransform;
    uint32_t kinds() const override { return Component::kinds() | uint32_t(kKind); }
    Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 a) { anchorMin_ = a; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 a) { anchorMax_ = a; }
    void setAnchors(Vec2 min, Vec2 max) { anchorMin_ = min; anchorMax_ = max; }
    void setAnchor(Vec2 point) { anchorMin_ = anchorMax_ = point; }
    // Stretch over the whole parent with no margins.
    void fillParent() { anchorMin_ = {0, 0}; anchorMax_ = {1, 1}; sizeDelta_ = {0, 0}; anchoredPos_ = {0, 0}; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { pivot_ = p; }
    // The pivot relative to the anchor point (the anchors' rectangle at the pivot fraction).
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p) { syncFromObject(); anchoredPos_ = p; }
    // Size minus the anchors' rectangle size (the size itself when both anchors are one point).
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 s) { sizeDelta_ = s; }
    // Sets the size along x (axis 0) or y (axis 1) whatever the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);
    void setSize(Vec2 size) { setSizeWithCurrentAnchors(0, size.x); setSizeWithCurrentAnchors(1, size.y); }

    // In local units around the pivot: x, y is the bottom-left corner relative to the pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // World corners: bottom-left, top-left, top-right, bottom-right (screen pixels on screen-space
    // canvases).
    void worldCorners(Vec3 out[4]);
    // Rectangle in screen pixels (origin bottom left) covering the corners.
    Rect screenRect();
    // Whether a screen point falls inside the rectangle.
    bool containsScreenPoint(Vec2 screen);
    // Screen point to this rectangle's local space (origin at the pivot). False when not on screen.
    bool screenToLocal(Vec2 screen, Vec2& local);
    // World point to screen, through the canvas's camera (or directly on screen-space canvases).
    Vec2 worldToScreen(Vec3 world);

    // The canvas above (or on) this object, and the parent rectangle.
    Canvas* canvas() const;
    RectTransform* parentRect() const;
    // Places this object (and those above it) from the rectangles now.
    void layout();
    // Called by the canvas, parents first.
    void applyLayout();
    // Camera for screen conversions: the canvas's camera, null in screen space.
    Camera* eventCamera() const;

private:
    friend class Canvas;
    void syncFromObject();
    Vec2 parentSize() const;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPos_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec3 applied_;
    bool haveApplied_ = false;
    // Set by a canvas for its own rectangle.
    bool driven_ = false;
    Vec2 drivenSize_;
};

}  // namespace eng
