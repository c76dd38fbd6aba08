#include "engine/render/renderable.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/raster.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

uint8_t byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply: return SDL_BLENDMODE_MUL;
        default: return SDL_BLENDMODE_BLEND;
    }
}

Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

DrawContext::DrawContext(Engine& engine, SDL_Renderer* renderer, std::shared_ptr<Lifetime> rendererLife)
    : engine_(engine), renderer_(renderer), life_(std::move(rendererLife)) {
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &screenW_, &screenH_);
    verts_.reserve(4096);
    idx_.reserve(6144);
}

DrawContext::~DrawContext() { flush(); }

void DrawContext::beginCamera(Camera* cam, Rect pr, Vec3 shake) {
    flush();
    camera_ = cam;
    ppu_ = cam->pixelsPerUnit();
    Quat r = cam->object().rotation();
    Vec3 c = cam->object().position() + shake;
    Vec3 rx = r.rotate({1, 0, 0}), ry = r.rotate({0, 1, 0});
    float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    m_[0] = ppu_ * rx.x, m_[1] = ppu_ * rx.y, m_[2] = ppu_ * rx.z, m_[3] = cx - ppu_ * Vec3::dot(rx, c);
    m_[4] = -ppu_ * ry.x, m_[5] = -ppu_ * ry.y, m_[6] = -ppu_ * ry.z;
    m_[7] = (float(screenH_) - cy) + ppu_ * Vec3::dot(ry, c);
    Vec2 lo = cam->screenToWorld(Vec2{pr.x, pr.y}).xy(), hi = cam->screenToWorld(Vec2{pr.xMax(), pr.yMax()}).xy();
    Vec2 a = cam->screenToWorld(Vec2{pr.x, pr.yMax()}).xy(), b = cam->screenToWorld(Vec2{pr.xMax(), pr.y}).xy();
    float x0 = std::min({lo.x, hi.x, a.x, b.x}), x1 = std::max({lo.x, hi.x, a.x, b.x});
    float y0 = std::min({lo.y, hi.y, a.y, b.y}), y1 = std::max({lo.y, hi.y, a.y, b.y});
    visible_ = {x0 + shake.x, y0 + shake.y, x1 - x0, y1 - y0};
    baseClip_ = pr;
    clips_.clear();
    applyClip();
}

void DrawContext::beginScreen() {
    flush();
    camera_ = nullptr;
    ppu_ = 1;
    m_[0] = 1, m_[1] = 0, m_[2] = 0, m_[3] = 0;
    m_[4] = 0, m_[5] = -1, m_[6] = 0, m_[7] = float(screenH_);
    visible_ = {0, 0, float(screenW_), float(screenH_)};
    baseClip_ = visible_;
    clips_.clear();
    applyClip();
}

Vec2 DrawContext::toScreen(Vec3 p) const {
    float sx = m_[0] * p.x + m_[1] * p.y + m_[2] * p.z + m_[3];
    float sy = m_[4] * p.x + m_[5] * p.y + m_[6] * p.z + m_[7];
    return {sx, float(screenH_) - sy};
}

void DrawContext::pushClip(Rect r) {
    flush();
    Rect cur = clips_.empty() ? baseClip_ : clips_.back();
    clips_.push_back(intersect(cur, r));
    applyClip();
}

void DrawContext::popClip() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void DrawContext::setDirectTarget(SDL_Surface* s) {
    flush();
    direct_ = s;
    if (s) {
        screenW_ = s->w;
        screenH_ = s->h;
    }
}

void DrawContext::applyClip() {
    if (!renderer_) return;
    Rect c = clips_.empty() ? baseClip_ : clips_.back();
    int x0 = int(std::floor(c.x + 0.5f)), x1 = int(std::floor(c.xMax() + 0.5f));
    int y0 = int(std::floor(c.y + 0.5f)), y1 = int(std::floor(c.yMax() + 0.5f));
    SDL_Rect r{x0, screenH_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (direct_) {
        int cx0 = std::max(0, r.x), cy0 = std::max(0, r.y);
        int cx1 = std::min(screenW_, r.x + r.w), cy1 = std::min(screenH_, r.y + r.h);
        directClip_ = {cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0)};
        return;
    }
    if (r.w == 0 || r.h == 0) r = {-1, -1, 0, 0};  // nothing visible
    SDL_RenderSetClipRect(renderer_, &r);
}

void DrawContext::fillOpaque(Rect r, Color c) {
    flush();
    SDL_Color col{byte(c.r), byte(c.g), byte(c.b), 255};
    SDL_Rect pr{int(std::floor(r.x + 0.5f)), screenH_ - int(std::floor(r.yMax() + 0.5f)), int(std::floor(r.w + 0.5f)),
                int(std::floor(r.h + 0.5f))};
    if (direct_) {
        raster::Target t{static_cast<uint8_t*>(direct_->pixels), direct_->w, direct_->h, direct_->pitch,
                         {0, 0, direct_->w, direct_->h}};
        raster::fillRect(t, pr, col);
        return;
    }
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, 255);
    SDL_RenderFillRect(renderer_, &pr);
    applyClip();
}

void DrawContext::triangles(Texture* texture, const Vertex* v, int n, const int* idx, int ni, BlendMode blend) {
    if (n <= 0 || ni <= 0 || !renderer_) return;
    bool opaque = blend == BlendMode::Alpha && texture && texture->opaque();
    for (int i = 0; opaque && i < n; ++i) opaque = v[i].color.a >= 1.0f;
    if (texture != batchTex_ || blend != batchBlend_ || opaque != batchOpaque_) {
        flush();
        batchTex_ = texture;
        batchBlend_ = blend;
        batchOpaque_ = opaque;
    }
    int base = int(verts_.size());
    for (int i = 0; i < n; ++i) {
        const Vertex& s = v[i];
        SDL_Vertex d;
        d.position.x = m_[0] * s.position.x + m_[1] * s.position.y + m_[2] * s.position.z + m_[3];
        d.position.y = m_[4] * s.position.x + m_[5] * s.position.y + m_[6] * s.position.z + m_[7];
        d.color = {byte(s.color.r), byte(s.color.g), byte(s.color.b), byte(s.color.a)};
        d.tex_coord = {s.uv.x, s.uv.y};
        verts_.push_back(d);
    }
    for (int i = 0; i < ni; ++i) {
        int k = idx[i];
        idx_.push_back(base + (k >= 0 && k < n ? k : 0));
    }
    if (verts_.size() > 60000) flush();
}

void DrawContext::quad(Texture* texture, const Vec3 c[4], float u0, float v0, float u1, float v1, Color color,
                       BlendMode blend) {
    Vertex v[4] = {{c[0], color, {u0, v1}}, {c[1], color, {u1, v1}}, {c[2], color, {u1, v0}}, {c[3], color, {u0, v0}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    triangles(texture, v, 4, idx, 6, blend);
}

void DrawContext::flush() {
    if (verts_.empty() || !renderer_) {
        verts_.clear();
        idx_.clear();
        return;
    }
    if (direct_) {
        raster::Blend b = batchOpaque_ ? raster::Blend::Opaque
                          : batchBlend_ == BlendMode::Additive ? raster::Blend::Add
                          : batchBlend_ == BlendMode::Multiply ? raster::Blend::Multiply
                                                               : raster::Blend::Alpha;
        raster::Target t{static_cast<uint8_t*>(direct_->pixels), direct_->w, direct_->h, direct_->pitch, directClip_};
        raster::drawTriangles(t, batchTex_, verts_.data(), idx_.data(), int(idx_.size()), b);
        ++drawCalls_;
        triangles_ += int(idx_.size()) / 3;
        verts_.clear();
        idx_.clear();
        return;
    }
    SDL_Texture* t = batchTex_ ? batchTex_->sdlTexture(renderer_, life_) : nullptr;
    if (batchTex_ && !t) {
        verts_.clear();
        idx_.clear();
        return;
    }
    if (t) SDL_SetTextureBlendMode(t, batchOpaque_ ? SDL_BLENDMODE_NONE : sdlBlend(batchBlend_));
    else SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(batchBlend_));
    SDL_RenderGeometry(renderer_, t, verts_.data(), int(verts_.size()), idx_.data(), int(idx_.size()));
    ++drawCalls_;
    triangles_ += int(idx_.size()) / 3;
    verts_.clear();
    idx_.clear();
}

void Renderable::awake() { engine().system<Renderer>(); }

void Renderable::setSortingLayerName(std::string name) {
    if (!sorting::isKnownLayer(name))
        engine().log().warning("Unknown sorting layer '" + name + "' on " + describe() + "; drawn in Default");
    layer_ = sorting::layerOrder(name);
    layerName_ = std::move(name);
}

}  // namespace eng
