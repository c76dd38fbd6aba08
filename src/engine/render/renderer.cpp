#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/display.h"
#include "engine/render/camera.h"

namespace eng {

Renderer::Renderer(Engine& engine) : engine_(engine) {}

Renderer::~Renderer() {
    if (frameTex_ && frameLife_ && frameLife_->alive) SDL_DestroyTexture(frameTex_);
    if (frame_) SDL_FreeSurface(frame_);
}

void Renderer::phase(Phase p) {
    if (p == Phase::Draw) {
        drawFrame();
        queued_.clear();
    }
}

TexturePtr Renderer::loadTexture(std::string_view path) {
    std::string key(path);
    auto it = cache_.find(key);
    if (it != cache_.end())
        if (auto t = it->second.lock()) return t;
    // A picture that is missing or broken is asked for again at every visit of its scene: it is
    // logged the first time only.
    auto warnOnce = [&](const std::string& text) {
        if (warnedPictures_.insert(key).second) engine_.log().warning(text);
    };
    if (!Resources::isSafePath(path)) {
        warnOnce("Picture path refused: " + key);
        return nullptr;
    }
    auto file = engine_.resources().find(path, {".png", ".jpg", ".bmp", ""});
    if (!file) {
        warnOnce("Picture not found: " + key);
        return nullptr;
    }
    auto t = Texture::loadFile(*file, key);
    if (!t) {
        warnOnce("Picture cannot be read: " + key + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    cache_[key] = t;
    return t;
}

void Renderer::keepLoaded(const TexturePtr& t) {
    if (t && std::find(kept_.begin(), kept_.end(), t) == kept_.end()) kept_.push_back(t);
}

void Renderer::drawOverlay(TexturePtr texture, Color color, int depth, Rect screenRect) {
    queued_.push_back({std::move(texture), color, depth, screenRect, int(queued_.size())});
}

std::vector<Camera*> Renderer::cameras() const {
    std::vector<Camera*> cams;
    for (Camera* c : engine_.findComponents<Camera>())
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        if (a->depth() != b->depth()) return a->depth() < b->depth();
        return a->creationOrder() < b->creationOrder();
    });
    return cams;
}

void Renderer::drawFrame(bool force) {
    Display* display = engine_.findSystem<Display>();
    SDL_Renderer* sdl = display ? display->renderer() : nullptr;
    if (display && !hooked_) {
        hooked_ = true;
        std::weak_ptr<bool> alive = token_;
        display->setBeforeSave([this, alive] {
            if (!alive.expired() && drawnFrame_ != engine_.time().frameCount) drawFrame(true);
        });
    }

    std::vector<Renderable*> all;
    for (Renderable* r : engine_.findComponents<Renderable>())
        if (r->enabled()) all.push_back(r);
    if (!force)
        for (Renderable* r : all) engine_.guarded(r, "prepareDraw", [&] { r->prepareDraw(); });
    if (!sdl || display->minimized()) return;
    if (display->headless() && !force && !alwaysDraw_ && !display->screenshotDue()) return;
    stats_ = {};
    lastOrder_.clear();
    drawnFrame_ = engine_.time().frameCount;

    int W = 0, H = 0;
    SDL_GetRendererOutputSize(sdl, &W, &H);
    DrawContext ctx(engine_, sdl, display->rendererLife());
    SDL_Surface* direct = display->headless() && direct_ ? display->surface() : nullptr;
    if (!display->headless() && direct_) {
        // SDL's software triangles misplace pictures that cross the screen's edge: a window without a
        // GPU is drawn by our rasterizer into a surface that is then copied to the window.
        if (softwareWindow_ < 0) {
            SDL_RendererInfo info;
            softwareWindow_ = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) ? 1 : 0;
        }
        if (softwareWindow_ == 1) {
            if (!frame_ || frame_->w != W || frame_->h != H) {
                if (frame_) SDL_FreeSurface(frame_);
                if (frameTex_ && frameLife_ && frameLife_->alive) SDL_DestroyTexture(frameTex_);
                frame_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
                frameTex_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, W, H);
                frameLife_ = display->rendererLife();
                if (frameTex_) SDL_SetTextureBlendMode(frameTex_, SDL_BLENDMODE_NONE);
            }
            if (frame_ && frameTex_) direct = frame_;
        }
    }
    if (direct) {
        SDL_RenderFlush(sdl);
        ctx.setDirectTarget(direct);
    }
    ctx.beginScreen();
    ctx.fillOpaque({0, 0, float(W), float(H)}, Color::black());
    struct Item {
        Renderable* r;
        int layer, order;
        float depth;
        int creation;
    };
    std::vector<Item> items;
    auto drawItems = [&](std::vector<Item>& list) {
        std::stable_sort(list.begin(), list.end(), [](const Item& a, const Item& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;  // farther first
            return a.creation < b.creation;
        });
        for (auto& it : list) {
            lastOrder_.push_back(it.r);
            ++stats_.renderables;
            engine_.guarded(it.r, "draw", [&] { it.r->draw(ctx); });
        }
    };

    for (Camera* cam : cameras()) {
        Rect pr = cam->pixelRect();
        if (pr.w < 1 || pr.h < 1) continue;
        ++stats_.cameras;
        ctx.beginCamera(cam, pr, cam->shakeOffset());
        if (cam->clearFlags() == ClearFlags::SolidColor) ctx.fillOpaque(pr, cam->backgroundColor());
        if (cam->cullingMask() == 0) continue;
        Rect vis = ctx.visibleRect();
        Vec3 fwd = cam->object().rotation().rotate({0, 0, 1});
        Vec3 cpos = cam->object().position();
        items.clear();
        for (Renderable* r : all) {
            if (r->drawsInScreenSpace() || !r->drawnBy(cam) || !cam->draws(r->object().layer)) continue;
            Bounds b = r->bounds();
            if (b.empty() || b.max.x < vis.x || b.min.x > vis.xMax() || b.max.y < vis.y || b.min.y > vis.yMax()) continue;
            float depth = Vec3::dot(fwd, b.center() - cpos);
            items.push_back({r, r->sortingLayer(), r->sortingOrder(), depth, r->object().creationIndex()});
        }
        drawItems(items);
    }

    // Screen-space canvases, then the overlay pass.
    ctx.beginScreen();
    items.clear();
    for (Renderable* r : all)
        if (r->drawsInScreenSpace())
            items.push_back({r, r->sortingLayer(), r->sortingOrder(), 0, r->object().creationIndex()});
    drawItems(items);

    struct Over {
        int depth, seq;
        OverlayDrawer* drawer;
        const QueuedOverlay* queued;
    };
    std::vector<Over> overs;
    int seq = 0;
    for (OverlayDrawer* d : engine_.findComponents<OverlayDrawer>())
        if (d->enabled()) overs.push_back({d->drawDepth(), seq++, d, nullptr});
    for (auto& q : queued_) overs.push_back({q.depth, seq++, nullptr, &q});
    std::stable_sort(overs.begin(), overs.end(), [](const Over& a, const Over& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
    auto screenQuad = [&](Texture* t, Rect r, Color c) {
        if (r.w <= 0 || r.h <= 0) r = {0, 0, float(W), float(H)};
        Vec3 corners[4] = {{r.x, r.y, 0}, {r.xMax(), r.y, 0}, {r.xMax(), r.yMax(), 0}, {r.x, r.yMax(), 0}};
        ctx.quad(t, corners, 0, 0, 1, 1, c);
    };
    for (auto& o : overs) {
        if (o.drawer) engine_.guarded(o.drawer, "drawOverlay", [&] { o.drawer->drawOverlay(ctx); });
        else if (o.queued->color.a > 0) screenQuad(o.queued->texture.get(), o.queued->rect, o.queued->color);
    }
    if (overlayColor_.a > 0) screenQuad(overlayTexture_.get(), {}, overlayColor_);
    ctx.flush();
    stats_.drawCalls = ctx.drawCalls();
    stats_.triangles = ctx.trianglesDrawn();
    if (direct && direct == frame_) {
        SDL_UpdateTexture(frameTex_, nullptr, frame_->pixels, frame_->pitch);
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_RenderCopy(sdl, frameTex_, nullptr, nullptr);
    }
    if (!direct) SDL_RenderSetClipRect(sdl, nullptr);
}

}  // namespace eng
