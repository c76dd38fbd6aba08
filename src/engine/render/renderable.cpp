/*
 * Records drawing as batches of screen-space triangles and opaque fills, then plays that record
 * onto a pixel surface or an SDL renderer. beginCamera or beginScreen must first set the matrix
 * and clip; triangles then appends transformed vertices to an open batch, which flush closes when
 * the texture, blend, opacity or clip changes. beginItem and endItem bracket a group of batches
 * and give it a hash and bounds for comparing frames. Batches point into shared vertex and index
 * arrays by offset and hold plain texture pointers, so the textures must live until replay is
 * over.
 */
#include "engine/render/renderable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/camera.h"
#include "engine/render/raster.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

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

// 64-bit hash of a frame's recorded bytes (changed frames are found by comparing these).
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void word(uint64_t w) {
        // The shifts mix in the hash so far, so the order of the words matters, not just their
        // values.
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            word(w);
        }
        // The last 0 to 7 bytes, padded with zeros, are mixed with the length: 12 bytes give one
        // whole word, then a word of 4 bytes with 12 in its top byte. Without the length, trailing
        // zero bytes could go unnoticed.
        uint64_t rest = 0;
        std::memcpy(&rest, b + i, n - i);
        word(rest ^ (uint64_t(n) << 56));
    }
    void rect(const SDL_Rect& r) {
        // The cast to 32 bits first keeps a negative y from sign-extending over the half that
        // holds x.
        word((uint64_t(uint32_t(r.x)) << 32) | uint32_t(r.y));
        word((uint64_t(uint32_t(r.w)) << 32) | uint32_t(r.h));
    }
};

// Opaque is tested first because such a batch still carries BlendMode::Alpha; see triangles.
raster::Blend rasterBlend(const DrawBatch& b) {
    return b.opaque                              ? raster::Blend::Opaque
           : b.blend == BlendMode::Additive      ? raster::Blend::Add
           : b.blend == BlendMode::Multiply      ? raster::Blend::Multiply
                                                 : raster::Blend::Alpha;
}

}  // namespace

DrawContext::DrawContext(Engine& engine, SDL_Renderer* renderer, std::shared_ptr<Lifetime> rendererLife)
    : engine_(engine), renderer_(renderer), life_(std::move(rendererLife)) {
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &screenW_, &screenH_);
    verts_.reserve(4096);
    idx_.reserve(6144);
}

DrawContext::~DrawContext() = default;

// Closes the open batch under the old size. The matrix and clip are not recomputed here, so
// beginCamera or beginScreen has to follow before more drawing.
void DrawContext::setTargetSize(int w, int h) {
    flush();
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
}

void DrawContext::beginCamera(Camera* cam, Rect pr, Vec3 shake) {
    flush();
    camera_ = cam;
    ppu_ = cam->pixelsPerUnit();
    Quat r = cam->object().rotation();
    Vec3 c = cam->object().position() + shake;
    Vec3 rx = r.rotate({1, 0, 0}), ry = r.rotate({0, 1, 0});
    float cx = pr.x + pr.w * 0.5f, cy = pr.y + pr.h * 0.5f;
    // Maps world to pixels with y pointing down, while `pr` has y pointing up, hence the negated
    // second row. With 100 pixels per unit, no rotation, a view centre of (400, 300) and height
    // 600, a point one unit right of and above the camera lands at (500, 200).
    m_[0] = ppu_ * rx.x, m_[1] = ppu_ * rx.y, m_[2] = ppu_ * rx.z, m_[3] = cx - ppu_ * Vec3::dot(rx, c);
    m_[4] = -ppu_ * ry.x, m_[5] = -ppu_ * ry.y, m_[6] = -ppu_ * ry.z;
    m_[7] = (float(screenH_) - cy) + ppu_ * Vec3::dot(ry, c);
    // All four corners are needed: under a rotated camera any of them may be the extreme one. The
    // shake is added to the resulting box afterwards.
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
    // One unit is one pixel, origin bottom left: y = 10 on a 600 high target becomes 590.
    m_[4] = 0, m_[5] = -1, m_[6] = 0, m_[7] = float(screenH_);
    visible_ = {0, 0, float(screenW_), float(screenH_)};
    baseClip_ = visible_;
    clips_.clear();
    applyClip();
}

// Uses the same matrix as the vertices, then turns y back so that the result points up like the
// clip rectangles.
Vec2 DrawContext::toScreen(Vec3 p) const {
    float sx = m_[0] * p.x + m_[1] * p.y + m_[2] * p.z + m_[3];
    float sy = m_[4] * p.x + m_[5] * p.y + m_[6] * p.z + m_[7];
    return {sx, float(screenH_) - sy};
}

// A nested clip can only shrink the current one. The flush comes first so that triangles already
// recorded keep the clip they were drawn under.
void DrawContext::pushClip(Rect r) {
    flush();
    Rect cur = clips_.empty() ? baseClip_ : clips_.back();
    clips_.push_back(intersect(cur, r));
    applyClip();
}

// With no clip pushed, this falls back to the base clip, so a surplus pop does no harm.
void DrawContext::popClip() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void DrawContext::applyClip() {
    Rect c = clips_.empty() ? baseClip_ : clips_.back();
    // Edges are rounded, not the width, so clips that share an edge meet without gap or overlap: x
    // = 10.4 with width 5.3 covers pixels 10 to 15, and a neighbour starting at 15.7 begins at 16.
    int x0 = int(std::floor(c.x + 0.5f)), x1 = int(std::floor(c.xMax() + 0.5f));
    int y0 = int(std::floor(c.y + 0.5f)), y1 = int(std::floor(c.yMax() + 0.5f));
    SDL_Rect r{x0, screenH_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    clip_ = raster::intersect(r, {0, 0, screenW_, screenH_});
}

// Ignores the colour's alpha and the clip stack; only the target's edges limit it. It becomes a
// batch of its own without vertices, keeping its place in the drawing order.
void DrawContext::fillOpaque(Rect r, Color c) {
    flush();
    DrawBatch b;
    b.fill = true;
    b.fillColor = {channelByte(c.r), channelByte(c.g), channelByte(c.b), 255};
    b.fillRect = {int(std::floor(r.x + 0.5f)), screenH_ - int(std::floor(r.yMax() + 0.5f)), int(std::floor(r.w + 0.5f)),
                  int(std::floor(r.h + 0.5f))};
    b.clip = {0, 0, screenW_, screenH_};
    b.bounds = raster::intersect(b.fillRect, b.clip);
    b.v0 = int(verts_.size()), b.i0 = int(idx_.size());
    batches_.push_back(b);
}

void DrawContext::triangles(Texture* texture, const Vertex* v, int n, const int* idx, int ni, BlendMode blend) {
    if (n <= 0 || ni <= 0 || !renderer_) return;
    // Blending can be skipped only if the picture and every vertex are fully opaque; one
    // translucent vertex makes the whole call blend.
    bool opaque = blend == BlendMode::Alpha && texture && texture->opaque();
    for (int i = 0; opaque && i < n; ++i) opaque = v[i].color.a >= 1.0f;
    if (texture != batchTex_ || blend != batchBlend_ || opaque != batchOpaque_) {
        // Must come before the new state is stored, since flush labels the finished batch with the
        // batch fields.
        flush();
        batchTex_ = texture;
        batchBlend_ = blend;
        batchOpaque_ = opaque;
    }
    // Indices count from the batch's first vertex, not from the start of the array. If the batch
    // already holds 8 vertices, index 2 of this call is stored as 10.
    int base = int(verts_.size()) - batchV0_;
    for (int i = 0; i < n; ++i) {
        const Vertex& s = v[i];
        SDL_Vertex d;
        d.position.x = m_[0] * s.position.x + m_[1] * s.position.y + m_[2] * s.position.z + m_[3];
        d.position.y = m_[4] * s.position.x + m_[5] * s.position.y + m_[6] * s.position.z + m_[7];
        d.color = {channelByte(s.color.r), channelByte(s.color.g), channelByte(s.color.b), channelByte(s.color.a)};
        d.tex_coord = {s.uv.x, s.uv.y};
        verts_.push_back(d);
    }
    for (int i = 0; i < ni; ++i) {
        int k = idx[i];
        // An index outside the call's vertices falls back to its first one, so replay never reads
        // past the array.
        idx_.push_back(base + (k >= 0 && k < n ? k : 0));
    }
    // Tested after appending, so a batch can exceed this by the size of one call; a call is never
    // split.
    if (int(verts_.size()) - batchV0_ > 60000) flush();
}

// Corners go round the outline; `c[0]` and `c[1]` take `v1`, the other two `v0`. Both triangles
// share the diagonal from `c[0]` to `c[2]`.
void DrawContext::quad(Texture* texture, const Vec3 c[4], float u0, float v0, float u1, float v1, Color color,
                       BlendMode blend) {
    Vertex v[4] = {{c[0], color, {u0, v1}}, {c[1], color, {u1, v1}}, {c[2], color, {u1, v0}}, {c[3], color, {u0, v0}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    triangles(texture, v, 4, idx, 6, blend);
}

// Closes the open batch and starts the next at the arrays' end. Texture, blend and opacity stay
// set, so later calls with the same state carry on in a new batch. With nothing pending it adds
// nothing, so it can be called freely.
void DrawContext::flush() {
    int vn = int(verts_.size()) - batchV0_, in = int(idx_.size()) - batchI0_;
    if (vn > 0 && in > 0) {
        DrawBatch b;
        b.texture = batchTex_;
        if (batchTex_) b.textureId = batchTex_->id(), b.textureVersion = batchTex_->version();
        b.blend = batchBlend_;
        b.opaque = batchOpaque_;
        b.clip = clip_;
        b.v0 = batchV0_, b.vn = vn, b.i0 = batchI0_, b.in = in;
        if (clip_.w > 0 && clip_.h > 0) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (int i = batchV0_; i < int(verts_.size()); ++i) {
                x0 = std::min(x0, verts_[size_t(i)].position.x), x1 = std::max(x1, verts_[size_t(i)].position.x);
                y0 = std::min(y0, verts_[size_t(i)].position.y), y1 = std::max(y1, verts_[size_t(i)].position.y);
            }
            // A pixel more on each side: pixel centres, rounding.
            x0 = std::max(x0, -1e6f), y0 = std::max(y0, -1e6f), x1 = std::min(x1, 1e6f), y1 = std::min(y1, 1e6f);
            // For x from 10.2 to 20.5 this gives a left edge of 9 and a width of 13, that is
            // pixels 9 to 21.
            SDL_Rect r{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, 0, 0};
            r.w = int(std::ceil(x1)) + 1 - r.x, r.h = int(std::ceil(y1)) + 1 - r.y;
            if (x1 >= x0 && y1 >= y0) b.bounds = raster::intersect(r, clip_);
        }
        batches_.push_back(b);
    } else {
        verts_.resize(size_t(batchV0_));
        idx_.resize(size_t(batchI0_));
    }
    batchV0_ = int(verts_.size());
    batchI0_ = int(idx_.size());
}

// The flush keeps earlier triangles out of the item. Items do not nest: a second call before
// endItem moves the start.
void DrawContext::beginItem() {
    flush();
    itemB0_ = int(batches_.size());
}

// Without a matching beginItem this only flushes, and an item that drew nothing is not listed.
void DrawContext::endItem() {
    flush();
    if (itemB0_ < 0) return;
    DrawItem item;
    item.b0 = itemB0_;
    item.bn = int(batches_.size()) - itemB0_;
    itemB0_ = -1;
    if (item.bn == 0) return;
    Hasher h;
    // Vertices are hashed after transformation, so camera movement changes the hash too. The
    // texture's version stands in for its pixels, which are not read here.
    for (int k = item.b0; k < item.b0 + item.bn; ++k) {
        const DrawBatch& b = batches_[size_t(k)];
        h.word(b.textureId);
        h.word(b.textureVersion);
        h.word(uint64_t(b.blend) | uint64_t(b.opaque) << 8 | uint64_t(b.fill) << 9);
        h.rect(b.clip);
        if (b.fill) {
            h.rect(b.fillRect);
            h.word(uint64_t(b.fillColor.r) | uint64_t(b.fillColor.g) << 8 | uint64_t(b.fillColor.b) << 16);
        } else {
            h.bytes(verts_.data() + b.v0, size_t(b.vn) * sizeof(SDL_Vertex));
            h.bytes(idx_.data() + b.i0, size_t(b.in) * sizeof(int));
        }
        item.bounds = raster::unite(item.bounds, b.bounds);
    }
    item.hash = h.h;
    items_.push_back(item);
}

// Draws the record into `s`, limited to `region` (null: the whole surface). The record is kept, so
// it can be replayed again for another region.
void DrawContext::replay(SDL_Surface* s, const SDL_Rect* region, raster::BandWorkers* workers) {
    flush();
    SDL_Rect area = raster::intersect(region ? *region : SDL_Rect{0, 0, s->w, s->h}, {0, 0, s->w, s->h});
    if (area.w <= 0 || area.h <= 0) return;
    // The batches that touch the area; their pictures' pixels are made ready here, before any band
    // thread reads them.
    std::vector<const DrawBatch*> todo;
    todo.reserve(batches_.size());
    for (const DrawBatch& b : batches_) {
        if (!raster::overlaps(b.bounds, area)) continue;
        if (!b.fill) {
            ++drawCalls_;
            triangles_ += b.in / 3;
        }
        // A picture whose pixels cannot be had draws nothing (the rasterizer skips it too); left
        // out here, so that no band thread tries to read it back.
        if (b.texture) {
            const Texture* tex = b.texture;
            if (tex->rgba().size() < size_t(tex->width()) * size_t(tex->height()) * 4) continue;
        }
        todo.push_back(&b);
    }
    auto draw = [&](SDL_Rect band) {
        // Each band gets its own target, so threads share only data they read and the surface,
        // where their rows do not overlap.
        raster::Target t{static_cast<uint8_t*>(s->pixels), s->w, s->h, s->pitch, {0, 0, s->w, s->h}};
        // A band or region is drawn scissored: exactly as the whole frame is there.
        bool whole = band.x == 0 && band.y == 0 && band.w == s->w && band.h == s->h;
        t.scissored = !whole;
        t.scissor = band;
        for (const DrawBatch* b : todo) {
            if (!raster::overlaps(b->bounds, band)) continue;
            t.clip = raster::intersect(b->clip, {0, 0, s->w, s->h});
            if (b->fill) raster::fillRect(t, b->fillRect, b->fillColor);
            else raster::drawTriangles(t, b->texture, verts_.data() + b->v0, idx_.data() + b->i0, b->in, rasterBlend(*b));
        }
    };
    // Small areas are not worth waking the threads for. More bands than threads, so that a thread
    // whose band is cheap takes another.
    int lanes = workers ? workers->lanes() : 1;
    // 640 by 300 (192000 pixels) stays on the caller; 640 by 360 (230400) is split.
    if (lanes <= 1 || double(area.w) * double(area.h) < 200000.0) {
        draw(area);
        return;
    }
    // Four lanes and 720 rows give 12 bands of 60 rows; with 40 rows the height limits it to 2.
    int bands = std::min(lanes * 3, std::max(1, area.h / 16));
    workers->run(bands, [&](int k) {
        // A band ends by the same formula by which the next begins, so no row is lost or drawn
        // twice: 100 rows in 3 bands split at 33 and 66.
        int y0 = area.y + area.h * k / bands, y1 = area.y + area.h * (k + 1) / bands;
        draw({area.x, y0, area.w, y1 - y0});
    });
}

void DrawContext::replay(SDL_Renderer* r) {
    flush();
    // Neighbouring batches of one texture, blend and clip go in one call.
    std::vector<SDL_Vertex> v;
    std::vector<int> ix;
    // First batch of the run being gathered; its state stands for all of them. It points into
    // `batches_`, which must not grow during the loop.
    const DrawBatch* run = nullptr;
    auto send = [&] {
        if (!run || ix.empty()) return;
        // If no SDL texture can be had, the run is dropped and the buffers are still cleared for
        // the next.
        SDL_Texture* t = run->texture ? run->texture->sdlTexture(r, life_) : nullptr;
        if (!run->texture || t) {
            SDL_Rect c = run->clip;
            if (c.w == 0 || c.h == 0) c = {-1, -1, 0, 0};  // nothing visible
            SDL_RenderSetClipRect(r, &c);
            // SDL takes the blend mode from the texture when there is one, otherwise from the
            // renderer's draw mode.
            if (t) SDL_SetTextureBlendMode(t, run->opaque ? SDL_BLENDMODE_NONE : sdlBlend(run->blend));
            else SDL_SetRenderDrawBlendMode(r, sdlBlend(run->blend));
            SDL_RenderGeometry(r, t, v.data(), int(v.size()), ix.data(), int(ix.size()));
            ++drawCalls_;
            triangles_ += int(ix.size()) / 3;
        }
        v.clear();
        ix.clear();
    };
    for (const DrawBatch& b : batches_) {
        if (b.fill) {
            // Sends what was gathered before the fill, or the fill would end up beneath it.
            // Clearing `run` then stops later batches from joining across it.
            send();
            run = nullptr;
            SDL_RenderSetClipRect(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, b.fillColor.r, b.fillColor.g, b.fillColor.b, 255);
            SDL_RenderFillRect(r, &b.fillRect);
            continue;
        }
        if (!run || run->texture != b.texture || run->blend != b.blend || run->opaque != b.opaque ||
            !SDL_RectEquals(&run->clip, &b.clip)) {
            send();
            run = &b;
        }
        // Each batch counts its indices from its own first vertex; with 40 vertices gathered, its
        // index 3 becomes 43.
        int base = int(v.size());
        v.insert(v.end(), verts_.begin() + b.v0, verts_.begin() + b.v0 + b.vn);
        for (int k = 0; k < b.in; ++k) ix.push_back(base + idx_[size_t(b.i0 + k)]);
    }
    send();
    SDL_RenderSetClipRect(r, nullptr);
}

void Renderable::awake() { engine().system<Renderer>(); }

// An unknown name is still stored and only logged. The order is looked up before the name is moved
// away.
void Renderable::setSortingLayerName(std::string name) {
    if (!sorting::isKnownLayer(name))
        engine().log().warning("Unknown sorting layer '" + name + "' on " + describe() + "; drawn in Default");
    layer_ = sorting::layerOrder(name);
    layerName_ = std::move(name);
}

}  // namespace eng
