#pragma once
// Draws a sprite on its object's transform (full 3D rotation, seen through the orthographic camera).
#include <memory>

#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace eng {

class MaskedPicture;

enum class SpriteDrawMode { Simple, Sliced };
// How marks of a RevealMask change this renderer: not at all, hidden where marked, or shown only
// where marked.
enum class MaskInteraction { None, VisibleOutsideMask, VisibleInsideMask };

class SpriteRenderer : public Copyable<SpriteRenderer, Renderable> {
public:
    SpriteRenderer();
    SpriteRenderer(const SpriteRenderer& o);
    ~SpriteRenderer() override;

    const Sprite& sprite() const { return sprite_; }
    void setSprite(Sprite s);
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }
    bool flipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool f) { flipY_ = f; }
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode b) { blend_ = b; }

    // Sliced: the sprite's borders keep their size and the middle stretches to `size` (world units).
    SpriteDrawMode drawMode() const { return mode_; }
    void setDrawMode(SpriteDrawMode m) { mode_ = m; }
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }

    MaskInteraction maskInteraction() const { return mask_; }
    void setMaskInteraction(MaskInteraction m);
    // Fraction 0..1 of the picture that marks now hide (outside) or show (inside); 0 unmasked.
    float maskedFraction() const;

    // Size drawn in world units before the object's scale.
    Vec2 drawnSize() const;
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;
    void prepareDraw() override;

private:
    Sprite sprite_;
    Color color_ = Color::white();
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    SpriteDrawMode mode_ = SpriteDrawMode::Simple;
    Vec2 size_{1, 1};
    MaskInteraction mask_ = MaskInteraction::None;
    std::unique_ptr<MaskedPicture> masked_;
};

// Nine-slice geometry shared by sliced sprites and interface images: a rectangle (local units) cut by
// borders (local units) into up to nine quads with matching texture coordinates.
void appendSlicedQuads(std::vector<Vertex>& verts, std::vector<int>& idx, const Mat4& toWorld, Rect rect,
                       Borders borderLocal, float u0, float v0, float u1, float v1, Borders borderUv, Color c,
                       bool fillCenter = true);
void appendQuad(std::vector<Vertex>& verts, std::vector<int>& idx, const Mat4& toWorld, Rect rect, float u0, float v0,
                float u1, float v1, Color c);

}  // namespace eng
