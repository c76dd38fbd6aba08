#pragma once
// Canvases: the root of an interface layer, drawn in screen space or through a camera, scaled to a
// reference resolution; canvas groups (alpha, ray-cast blocking) and rectangular clipping.
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderable.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Copyable<Canvas, Renderable> {
public:
    void awake() override;

    RenderMode renderMode() const { return mode_; }
    void setRenderMode(RenderMode m) { mode_ = m; }
    // ScreenSpaceCamera: the camera it is drawn through (empty: drawn as an overlay); WorldSpace: the
    // camera used for pointer events (empty: the main camera).
    Camera* worldCamera() const;
    void setWorldCamera(Camera* c);
    // Distance in front of the camera of a ScreenSpaceCamera canvas.
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d) { planeDistance_ = d; }

    // Scaling to a reference resolution: canvas units per screen pixel follow the screen's width
    // (match 0), height (match 1) or a blend between them.
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    Vec2 referenceResolution() const { return reference_; }
    void setReferenceResolution(Vec2 r) { reference_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m) { match_ = m; }
    // Screen pixels per canvas unit now.
    float scaleFactor() const;
    // A nested canvas with its own sorting layer and order.
    bool overrideSorting() const { return override_; }
    void setOverrideSorting(bool o) { override_ = o; }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas's size in canvas units.
    Vec2 size() const;
    RectTransform* rectTransform() const { return object().get<RectTransform>(); }

    // Lays out every rectangle below.
    void layoutAll();
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;
    void prepareDraw() override { layoutAll(); }
    bool drawsInScreenSpace() const override;
    bool drawnBy(const Camera* cam) const override;
    void remapRefs(const CopyMap& m) override;

    // Graphics in drawing order (for ray casts), with their group alpha and clipping.
    struct Item {
        Graphic* graphic;
        float alpha;
        bool raycastable;  // no canvas group above blocks ray casts
        bool clipped;
        Rect clip;  // screen pixels, when clipped
    };
    void collect(std::vector<Item>& out);

private:
    void placeRoot();
    void drawTree(DrawContext& ctx, Object& o, float alpha, bool root);
    void collectTree(Object& o, std::vector<Item>& out, float alpha, bool raycastable, bool clipped, Rect clip,
                     bool root);
    RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> camera_;
    float planeDistance_ = 100;
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_{1920, 1080};
    float match_ = 0.5f;
    bool override_ = false;
};

// Multiplies the alpha of everything below; can stop ray casts to it.
class CanvasGroup : public Copyable<CanvasGroup> {
public:
    using KindOwner = CanvasGroup;
    static constexpr ComponentKind kKind = ComponentKind::CanvasGroup;
    uint32_t kinds() const override { return Component::kinds() | uint32_t(kKind); }
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = clamp01(a); }
    bool blocksRaycasts() const { return blocks_; }
    void setBlocksRaycasts(bool b) { blocks_ = b; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool i) { interactable_ = i; }

private:
    float alpha_ = 1;
    bool blocks_ = true, interactable_ = true;
};

// Clips what is drawn below it (and ray casts) to its rectangle (axis-aligned on screen).
class RectMask : public Copyable<RectMask> {
public:
    using KindOwner = RectMask;
    static constexpr ComponentKind kKind = ComponentKind::RectMask;
    uint32_t kinds() const override { return Component::kinds() | uint32_t(kKind); }
};

}  // namespace eng
