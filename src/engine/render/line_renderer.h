#pragma once
// A polyline with width, colour along it, rounded corners and caps, and a material (texture, tint).
#include <vector>

#include "engine/render/gradient.h"
#include "engine/render/renderable.h"

namespace eng {

enum class LineTextureMode { Stretch, Tile };

class LineRenderer : public Copyable<LineRenderer, Renderable> {
public:
    // Points in world space, or in the object's local space when useWorldSpace is false.
    bool useWorldSpace() const { return world_; }
    void setUseWorldSpace(bool w) { world_ = w; }
    int positionCount() const { return int(points_.size()); }
    // Grows with copies of the last point (or the origin), or drops points from the end.
    void setPositionCount(int n);
    Vec3 getPosition(int i) const;
    // Out of range: ignored.
    void setPosition(int i, Vec3 p);
    void setPositions(std::vector<Vec3> points) { points_ = std::move(points); }
    const std::vector<Vec3>& positions() const { return points_; }
    void addPosition(Vec3 p) { points_.push_back(p); }
    void clearPositions() { points_.clear(); }
    bool loop() const { return loop_; }
    void setLoop(bool l) { loop_ = l; }

    float startWidth() const { return startWidth_; }
    void setStartWidth(float w) { startWidth_ = w; }
    float endWidth() const { return endWidth_; }
    void setEndWidth(float w) { endWidth_ = w; }
    void setWidth(float w) { startWidth_ = endWidth_ = w; }
    // Multiplies the width along the line (0..1 of its length); empty: 1.
    const Curve& widthCurve() const { return widthCurve_; }
    void setWidthCurve(Curve c) { widthCurve_ = std::move(c); }

    // Colour along the line: start to end, or a gradient when one is set.
    Color startColor() const { return startColor_; }
    void setStartColor(Color c) { startColor_ = c; gradient_ = {}; }
    Color endColor() const { return endColor_; }
    void setEndColor(Color c) { endColor_ = c; gradient_ = {}; }
    void setColor(Color c) { startColor_ = endColor_ = c; gradient_ = {}; }
    const Gradient& colorGradient() const { return gradient_; }
    void setColorGradient(Gradient g) { gradient_ = std::move(g); }
    Color colorAt(float t) const;

    // Material: texture (null: plain) and tint, multiplied with the line colours.
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    Color materialColor() const { return tint_; }
    void setMaterialColor(Color c) { tint_ = c; }
    LineTextureMode textureMode() const { return texMode_; }
    void setTextureMode(LineTextureMode m) { texMode_ = m; }
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode b) { blend_ = b; }

    // Extra vertices that round each corner and each end (0: sharp corners and square-cut ends).
    int numCornerVertices() const { return corner_; }
    void setNumCornerVertices(int n) { corner_ = n < 0 ? 0 : (n > 90 ? 90 : n); }
    int numCapVertices() const { return cap_; }
    void setNumCapVertices(int n) { cap_ = n < 0 ? 0 : (n > 90 ? 90 : n); }

    // The points in world space.
    std::vector<Vec3> worldPoints() const;
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;
    // The triangles drawn (world space), for tests and for code that measures lines.
    void buildMesh(std::vector<Vertex>& verts, std::vector<int>& idx) const;

private:
    std::vector<Vec3> points_;
    bool world_ = true, loop_ = false;
    float startWidth_ = 0.1f, endWidth_ = 0.1f;
    Curve widthCurve_;
    Color startColor_ = Color::white(), endColor_ = Color::white();
    Gradient gradient_;
    TexturePtr texture_;
    Color tint_ = Color::white();
    LineTextureMode texMode_ = LineTextureMode::Stretch;
    BlendMode blend_ = BlendMode::Alpha;
    int corner_ = 0, cap_ = 0;
    mutable std::vector<Vertex> meshV_;
    mutable std::vector<int> meshI_;
};

}  // namespace eng
