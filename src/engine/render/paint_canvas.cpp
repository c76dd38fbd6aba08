#include "engine/render/paint_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/render/raster.h"

namespace eng {

namespace {

// Largest texture side: a canvas larger than this is painted at a lower resolution.
constexpr int MAX_SIDE = 4096;

}  // namespace

PaintCanvas::PaintCanvas(const PaintCanvas& o) : Copyable(o), area_(o.area_), ppu_(o.ppu_) {}

void PaintCanvas::setArea(Rect world, float pixelsPerUnit) {
    area_ = world;
    ppu_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    if (area_.w > 0 && area_.h > 0) ppu_ = std::min({ppu_, float(MAX_SIDE) / area_.w, float(MAX_SIDE) / area_.h});
    texture_.reset();
    dirtyX_ = dirtyY_ = dirtyW_ = dirtyH_ = 0;
}

bool PaintCanvas::ensureTexture() {
    if (texture_) return true;
    if (area_.w <= 0 || area_.h <= 0) return false;
    int w = std::max(1, int(std::ceil(area_.w * ppu_))), h = std::max(1, int(std::ceil(area_.h * ppu_)));
    texture_ = Texture::create(w, h);
    // Nearest sampling: transparent neighbours never bleed dark into the paint's edge.
    texture_->setFilter(FilterMode::Point);
    texture_->setName("paint canvas");
    return true;
}

void PaintCanvas::bake(const LineRenderer& line) {
    std::vector<Vertex> v;
    std::vector<int> idx;
    line.buildMesh(v, idx);
    bakeTriangles(v, idx, line.texture().get(), line.blendMode());
}

void PaintCanvas::bakeTriangles(const std::vector<Vertex>& verts, const std::vector<int>& idx, const Texture* tex,
                                BlendMode blend) {
    if (verts.empty() || idx.size() < 3 || !ensureTexture()) return;
    int W = texture_->width(), H = texture_->height();
    scratch_.clear();
    scratch_.reserve(verts.size());
    float x0 = float(W), y0 = float(H), x1 = 0, y1 = 0;
    for (const Vertex& s : verts) {
        SDL_Vertex d;
        d.position.x = (s.position.x - area_.x) * ppu_;
        d.position.y = (area_.yMax() - s.position.y) * ppu_;
        d.color = {channelByte(s.color.r), channelByte(s.color.g), channelByte(s.color.b), channelByte(s.color.a)};
        d.tex_coord = {s.uv.x, s.uv.y};
        scratch_.push_back(d);
        x0 = std::min(x0, d.position.x), y0 = std::min(y0, d.position.y);
        x1 = std::max(x1, d.position.x), y1 = std::max(y1, d.position.y);
    }
    std::vector<int> safe(idx.size() - idx.size() % 3);
    for (size_t i = 0; i < safe.size(); ++i) safe[i] = idx[i] >= 0 && idx[i] < int(verts.size()) ? idx[i] : 0;
    int px0 = std::max(0, int(std::floor(x0)) - 1), py0 = std::max(0, int(std::floor(y0)) - 1);
    int px1 = std::min(W, int(std::ceil(x1)) + 1), py1 = std::min(H, int(std::ceil(y1)) + 1);
    if (px1 <= px0 || py1 <= py0) return;  // wholly outside the area

    raster::Blend b = blend == BlendMode::Additive   ? raster::Blend::Add
                      : blend == BlendMode::Multiply ? raster::Blend::Multiply
                                                     : raster::Blend::Over;
    raster::Target t{texture_->rgba().data(), W, H, W * 4, {px0, py0, px1 - px0, py1 - py0}};
    raster::drawTriangles(t, tex, scratch_.data(), safe.data(), int(safe.size()), b);
    // Through the texture's change marking: the GPU copy and the frame's change tracking see it.
    texture_->markDirty(px0, py0, px1 - px0, py1 - py0);
    if (dirtyW_ == 0) {
        dirtyX_ = px0, dirtyY_ = py0, dirtyW_ = px1 - px0, dirtyH_ = py1 - py0;
    } else {
        int ex = std::max(dirtyX_ + dirtyW_, px1), ey = std::max(dirtyY_ + dirtyH_, py1);
        dirtyX_ = std::min(dirtyX_, px0), dirtyY_ = std::min(dirtyY_, py0);
        dirtyW_ = ex - dirtyX_, dirtyH_ = ey - dirtyY_;
    }
}

void PaintCanvas::clear() {
    if (!texture_ || dirtyW_ == 0) return;
    int W = texture_->width();
    auto& px = texture_->rgba();
    for (int y = dirtyY_; y < dirtyY_ + dirtyH_; ++y)
        std::fill_n(px.begin() + (ptrdiff_t(y) * W + dirtyX_) * 4, size_t(dirtyW_) * 4, uint8_t(0));
    texture_->markDirty(dirtyX_, dirtyY_, dirtyW_, dirtyH_);
    dirtyX_ = dirtyY_ = dirtyW_ = dirtyH_ = 0;
}

Color PaintCanvas::colorAt(Vec2 p) const {
    if (!texture_ || dirtyW_ == 0) return Color::clear();
    int x = int(std::floor((p.x - area_.x) * ppu_)), yTop = int(std::floor((area_.yMax() - p.y) * ppu_));
    return texture_->getPixel(x, texture_->height() - 1 - yTop);
}

// Only the painted part of the canvas is drawn: the rest is transparent.
Bounds PaintCanvas::bounds() const {
    Bounds b;
    if (!texture_ || dirtyW_ == 0) return b;
    float z = object().position().z;
    b.encapsulate(Vec3{area_.x + float(dirtyX_) / ppu_, area_.yMax() - float(dirtyY_ + dirtyH_) / ppu_, z});
    b.encapsulate(Vec3{area_.x + float(dirtyX_ + dirtyW_) / ppu_, area_.yMax() - float(dirtyY_) / ppu_, z});
    return b;
}

void PaintCanvas::draw(DrawContext& ctx) {
    if (!texture_ || dirtyW_ == 0) return;
    float z = object().position().z;
    float W = float(texture_->width()), H = float(texture_->height());
    float x0 = area_.x + float(dirtyX_) / ppu_, x1 = area_.x + float(dirtyX_ + dirtyW_) / ppu_;
    float y1 = area_.yMax() - float(dirtyY_) / ppu_, y0 = area_.yMax() - float(dirtyY_ + dirtyH_) / ppu_;
    Vec3 c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    ctx.quad(texture_.get(), c, float(dirtyX_) / W, float(dirtyY_) / H, float(dirtyX_ + dirtyW_) / W,
             float(dirtyY_ + dirtyH_) / H, Color::white());
}

}  // namespace eng
