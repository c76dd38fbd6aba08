#pragma once
// A picture that paint accumulates in: a runtime texture over a world rectangle, drawn as one quad at
// its sorting layer and order. Finished lines are baked into it once (their triangles drawn into the
// texture as they would be drawn on screen), so that minutes of painting cost one picture a frame
// instead of every line's mesh. Alike in every renderer: the headless rasterizer reads the pixels,
// a GPU renderer uploads only the changed rectangle.
#include <vector>

#include "engine/render/renderable.h"

namespace eng {

class LineRenderer;

class PaintCanvas : public Copyable<PaintCanvas, Renderable> {
public:
    PaintCanvas() = default;
    // A copy covers the same area but starts clear (the pixels are not shared).
    PaintCanvas(const PaintCanvas& o);
    // The world rectangle covered and its resolution; clears the canvas. Nothing outside the area is
    // ever painted.
    void setArea(Rect world, float pixelsPerUnit = 100);
    Rect area() const { return area_; }
    float pixelsPerUnit() const { return ppu_; }
    // The texture (null until something is baked).
    const TexturePtr& texture() const { return texture_; }

    // Draws the line's triangles into the canvas, with its colours, material and blend mode.
    void bake(const LineRenderer& line);
    // World-space triangles (as LineRenderer::buildMesh gives them) with a texture (null: plain).
    void bakeTriangles(const std::vector<Vertex>& verts, const std::vector<int>& idx, const Texture* texture = nullptr,
                       BlendMode blend = BlendMode::Alpha);
    // Back to fully transparent.
    void clear();
    // Nothing baked since the last clear.
    bool isEmpty() const { return dirtyW_ == 0; }
    // The canvas pixel at a world point (clear outside the area or when empty).
    Color colorAt(Vec2 world) const;

    // Empty while nothing is painted, so that an empty canvas is not drawn at all.
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    bool ensureTexture();
    Rect area_;
    float ppu_ = 100;
    TexturePtr texture_;
    // Painted pixels so far (top-left origin): what a clear has to wipe.
    int dirtyX_ = 0, dirtyY_ = 0, dirtyW_ = 0, dirtyH_ = 0;
    std::vector<SDL_Vertex> scratch_;
};

}  // namespace eng
