/*
 * Turns a sprite and its object's matrix into quads for the draw context. prepareDraw must run
 * before draw when a mask applies, since it updates the masked picture that draw then takes the
 * sprite from. Plain sprites go out as one quad; sliced ones with borders go through
 * appendSlicedQuads, which builds on appendQuad.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/render/mask.h"

namespace eng {

void appendQuad(std::vector<Vertex>& verts, std::vector<int>& idx, const Mat4& m, Rect r, float u0, float v0, float u1,
                float v1, Color c) {
    // Indices are offset by the vertices already there, so many quads can share one pair of lists.
    // v1 goes with the bottom corners because v runs downwards.
    int b = int(verts.size());
    verts.push_back({m.point({r.x, r.y, 0}), c, {u0, v1}});
    verts.push_back({m.point({r.xMax(), r.y, 0}), c, {u1, v1}});
    verts.push_back({m.point({r.xMax(), r.yMax(), 0}), c, {u1, v0}});
    verts.push_back({m.point({r.x, r.yMax(), 0}), c, {u0, v0}});
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(b + k);
}

void appendSlicedQuads(std::vector<Vertex>& verts, std::vector<int>& idx, const Mat4& m, Rect r, Borders bl,
                       float u0, float v0, float u1, float v1, Borders bu, Color c, bool fillCenter) {
    // Borders larger than the rectangle shrink together.
    float sx = bl.left + bl.right > r.w && bl.left + bl.right > 0 ? r.w / (bl.left + bl.right) : 1.0f;
    // Only the local borders shrink, not those in texture coordinates, so corners are squeezed
    // rather than cropped. Borders of 0.8 and 0.8 on a side 1 long scale by 0.625 to 0.5 each, and
    // the empty middle is skipped below.
    float sy = bl.bottom + bl.top > r.h && bl.bottom + bl.top > 0 ? r.h / (bl.bottom + bl.top) : 1.0f;
    float xs[4] = {r.x, r.x + bl.left * sx, r.xMax() - bl.right * sx, r.xMax()};
    float ys[4] = {r.y, r.y + bl.bottom * sy, r.yMax() - bl.top * sy, r.yMax()};
    float us[4] = {u0, u0 + bu.left, u1 - bu.right, u1};
    float vs[4] = {v1, v1 - bu.bottom, v0 + bu.top, v0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (q.w <= 1e-6f || q.h <= 1e-6f || (!fillCenter && i == 1 && j == 1)) continue;
            appendQuad(verts, idx, m, q, us[i], vs[j + 1], us[i + 1], vs[j], c);
        }
}

// masked_ is not copied: a copy makes its own in prepareDraw.
SpriteRenderer::SpriteRenderer(const SpriteRenderer& o)
    : Copyable<SpriteRenderer, Renderable>(o),
      sprite_(o.sprite_),
      color_(o.color_),
      flipX_(o.flipX_),
      flipY_(o.flipY_),
      blend_(o.blend_),
      mode_(o.mode_),
      size_(o.size_),
      mask_(o.mask_) {}

// Defined here because deleting masked_ needs the complete MaskedPicture type.
SpriteRenderer::SpriteRenderer() = default;
SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::setSprite(Sprite s) {
    sprite_ = std::move(s);
    // A new sprite starts with a fresh masked picture.
    if (masked_) masked_ = std::make_unique<MaskedPicture>(*this);
}

void SpriteRenderer::setMaskInteraction(MaskInteraction m) {
    mask_ = m;
    masked_.reset();
    if (m != MaskInteraction::None) masked_ = std::make_unique<MaskedPicture>(*this);
}

Vec2 SpriteRenderer::drawnSize() const {
    if (mode_ == SpriteDrawMode::Sliced) return size_;
    return sprite_.valid() ? sprite_.size() : Vec2{};
}

namespace {

Rect localRectOf(const Sprite& s, SpriteDrawMode mode, Vec2 size) {
    if (mode == SpriteDrawMode::Sliced) return {-s.pivot.x * size.x, -s.pivot.y * size.y, size.x, size.y};
    return s.localRect();
}

}  // namespace

Bounds SpriteRenderer::bounds() const {
    Bounds b;
    if (!sprite_.valid()) return b;
    Rect r = localRectOf(sprite_, mode_, size_);
    const Mat4& m = object().localToWorld();
    // Under rotation any corner can be the outermost, so all four are transformed.
    for (Vec3 p : {Vec3{r.x, r.y, 0}, Vec3{r.xMax(), r.y, 0}, Vec3{r.xMax(), r.yMax(), 0}, Vec3{r.x, r.yMax(), 0}})
        b.encapsulate(m.point(p));
    return b;
}

void SpriteRenderer::prepareDraw() {
    if (masked_ && mask_ == MaskInteraction::None) masked_.reset();
    if (!masked_ && mask_ != MaskInteraction::None) masked_ = std::make_unique<MaskedPicture>(*this);
    if (masked_ && sprite_.valid()) masked_->update(sprite_, mask_ == MaskInteraction::VisibleInsideMask);
}

float SpriteRenderer::maskedFraction() const { return masked_ ? masked_->maskedFraction() : 0.0f; }

void SpriteRenderer::draw(DrawContext& ctx) {
    if (!sprite_.valid() || color_.a <= 0) return;
    const Sprite& s = masked_ ? masked_->current(sprite_) : sprite_;
    if (!s.valid()) return;
    float u0, v0, u1, v1;
    s.uv(u0, v0, u1, v1);
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    const Mat4& m = object().localToWorld();
    Rect r = localRectOf(s, mode_, size_);
    // A rectangle from -1 to 3 becomes -3 to 1, mirrored about the pivot at 0.
    if (flipX_) r.x = -r.x - r.w;  // flips about the pivot
    if (flipY_) r.y = -r.y - r.h;
    if (mode_ == SpriteDrawMode::Sliced && s.border.any()) {
        float ppu = s.pixelsPerUnit, W = float(s.texture->width()), H = float(s.texture->height());
        // The same borders in two units: world lengths for the geometry, fractions of the texture
        // for the coordinates.
        Borders bl{s.border.left / ppu, s.border.bottom / ppu, s.border.right / ppu, s.border.top / ppu};
        Borders bu{s.border.left / W, s.border.bottom / H, s.border.right / W, s.border.top / H};
        // After the flip u0 is the larger end, so the borders change sides and their texture
        // offsets turn negative to step from u0 towards u1.
        if (flipX_) {
            std::swap(bl.left, bl.right);
            std::swap(bu.left, bu.right);
            bu.left = -bu.left, bu.right = -bu.right;
        }
        if (flipY_) {
            std::swap(bl.bottom, bl.top);
            std::swap(bu.bottom, bu.top);
            bu.bottom = -bu.bottom, bu.top = -bu.top;
        }
        std::vector<Vertex> v;
        std::vector<int> i;
        appendSlicedQuads(v, i, m, r, bl, u0, v0, u1, v1, bu, color_);
        ctx.triangles(s.texture.get(), v, i, blend_);
        return;
    }
    Vec3 c[4] = {m.point({r.x, r.y, 0}), m.point({r.xMax(), r.y, 0}), m.point({r.xMax(), r.yMax(), 0}),
                 m.point({r.x, r.yMax(), 0})};
    ctx.quad(s.texture.get(), c, u0, v0, u1, v1, color_, blend_);
}

}  // namespace eng
