/*
 * Draws each frame by recording it first: the draw phase gathers the enabled renderables, cameras
 * and overlays into a DrawContext back to front, one item per draw. The items' hashes and bounds
 * are then compared with those of the frame last drawn, which yields nothing to do, a few
 * rectangles, or the whole screen. The record is replayed into a surface, or through SDL when
 * there is none, and then shown. lastItems_, lastW_, lastH_ and lastTarget_ describe the pixels
 * already on the target, so they change together, and not when a frame is put off.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/display.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/raster.h"

namespace eng {

Renderer::Renderer(Engine& engine) : engine_(engine), pictures_(engine.log(), engine.resources()) {}

Renderer::~Renderer() {
    if (frame_) SDL_FreeSurface(frame_);
}

// Created at the first call, so a renderer that draws through SDL alone never builds the workers.
raster::BandWorkers* Renderer::workers() {
    if (!workers_) workers_ = std::make_unique<raster::BandWorkers>(raster::BandWorkers::suggestedThreads());
    return workers_.get();
}

void Renderer::phase(Phase p) {
    if (p == Phase::Draw) {
        drawFrame();
        // Queued overlays last for one draw phase, even if drawFrame returned early, so a lasting
        // one must be queued again each frame.
        queued_.clear();
    }
}

void Renderer::keepLoaded(const TexturePtr& t) {
    // Null and textures already held are ignored; the search is linear.
    if (t && std::find(kept_.begin(), kept_.end(), t) == kept_.end()) kept_.push_back(t);
}

void Renderer::drawOverlay(TexturePtr texture, Color color, int depth, Rect screenRect) {
    // The rectangle may be empty: screenQuad then covers the whole screen.
    queued_.push_back({std::move(texture), color, depth, screenRect, int(queued_.size())});
}

std::vector<Camera*> Renderer::cameras() const {
    std::vector<Camera*> cams;
    for (Camera* c : engine_.findComponents<Camera>())
        if (c->enabled()) cams.push_back(c);
    // Lower depth draws first, so a camera of higher depth paints over it.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        if (a->depth() != b->depth()) return a->depth() < b->depth();
        return a->creationOrder() < b->creationOrder();
    });
    return cams;
}

namespace {

// The comparisons include equality, so rectangles sharing just an edge count: x 0 to 10 and x 10
// to 15 touch.
bool touches(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

// Returns nullopt when the whole screen must be redrawn, an empty list when nothing visible
// changed, otherwise separate rectangles inside w by h. `shift` may be null; an early return
// leaves it as the caller set it.
std::optional<std::vector<SDL_Rect>> Renderer::changedRegions(const std::vector<ItemKey>& before,
                                                              const std::vector<ItemKey>& now, int w, int h,
                                                              int* shift) {
    std::vector<SDL_Rect> dirty;
    std::vector<SDL_Rect> cameNew, wentOld;
    auto add = [&](SDL_Rect r) {
        SDL_Rect c;
        SDL_Rect screen{0, 0, w, h};
        // Clipped to the screen; an item that changed wholly outside it adds no region.
        if (r.w > 0 && r.h > 0 && SDL_IntersectRect(&r, &screen, &c)) dirty.push_back(c);
    };
    // Items found in both frames must keep their order; the others are redrawn where they were and
    // where they are.
    std::unordered_multimap<uint64_t, size_t> old;
    // A multimap, because identical items may occur several times in one frame.
    old.reserve(before.size());
    for (size_t i = 0; i < before.size(); ++i) old.emplace(before[i].hash, i);
    std::vector<char> used(before.size(), 0);
    size_t last = 0;
    bool first = true;
    for (const ItemKey& k : now) {
        auto range = old.equal_range(k.hash);
        size_t pick = SIZE_MAX;
        for (auto it = range.first; it != range.second; ++it) {
            size_t i = it->second;
            // Each old item can be matched once, and equal hashes count only with equal bounds.
            if (used[i] || !SDL_RectEquals(&before[i].bounds, &k.bounds)) continue;
            // Prefers the nearest match at or after `last`. With twins at 2 and 5 and `last` 3 it
            // takes 5, in whichever order the map lists them; taking 2 would look like a
            // reordering and redraw everything.
            if (pick == SIZE_MAX || (i >= last && (pick < last || i < pick))) pick = i;
        }
        if (pick == SIZE_MAX) {
            add(k.bounds);
            if (shift) cameNew.push_back(k.bounds);
            continue;
        }
        // Before A, B and now B, A: B matches 1, then A matches 0, which is less. No item's pixels
        // changed, yet where they overlap the other one is now on top.
        if (!first && pick < last) return std::nullopt;  // drawn in another order: all of it
        used[pick] = 1;
        last = pick;
        first = false;
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!used[i]) {
            add(before[i].bounds);
            if (shift) wentOld.push_back(before[i].bounds);
        }
    // Pairs the new and vanished items by position and takes the largest move of an edge. From x
    // 10, width 20 to x 11, width 22, the left edge moves 1 and the right 3, giving 3. Unequal
    // counts give the maximum, and a change of content within the same bounds gives 0.
    if (shift) {
        *shift = cameNew.size() == wentOld.size() ? 0 : std::numeric_limits<int>::max();
        for (size_t i = 0; i < cameNew.size() && i < wentOld.size(); ++i) {
            const SDL_Rect &a = cameNew[i], &b = wentOld[i];
            *shift = std::max({*shift, std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.x + a.w - b.x - b.w),
                               std::abs(a.y + a.h - b.y - b.h)});
        }
    }
    // Overlapping or touching regions become one; many or most of the screen: all of it.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < dirty.size() && !merged; ++i)
            for (size_t j = i + 1; j < dirty.size(); ++j)
                if (touches(dirty[i], dirty[j])) {
                    dirty[i] = raster::unite(dirty[i], dirty[j]);
                    dirty.erase(dirty.begin() + long(j));
                    merged = true;
                    break;
                }
    }
    // The rectangles no longer overlap, so their sum is the true area. On a 1000 by 500 screen,
    // more than 300000 pixels means a full redraw.
    double area = 0;
    for (auto& r : dirty) area += double(r.w) * double(r.h);
    if (dirty.size() > 16 || area > 0.6 * double(w) * double(h)) return std::nullopt;
    return dirty;
}

// With `force`, prepareDraw is skipped and the whole frame is drawn, past the headless and ambient
// shortcuts; a missing SDL renderer or a minimized display still stops it.
void Renderer::drawFrame(bool force) {
    Display* display = engine_.findSystem<Display>();
    SDL_Renderer* sdl = display ? display->renderer() : nullptr;
    if (display && !hooked_) {
        hooked_ = true;
        // The callback may outlive this renderer, so it checks the weak token before touching
        // `this`. It draws only if the current frame is not yet on the target.
        std::weak_ptr<bool> alive = token_;
        display->setBeforeSave([this, alive] {
            if (!alive.expired() && drawnFrame_ != engine_.time().frameCount) drawFrame(true);
        });
    }

    std::vector<Renderable*> all;
    for (Renderable* r : engine_.findComponents<Renderable>())
        if (r->enabled()) all.push_back(r);
    // Runs before the early returns below, so simulation and layout go on while minimized or
    // headless. A forced draw leaves it out so as not to step them again.
    if (!force)
        for (Renderable* r : all) engine_.guarded(r, "prepareDraw", [&] { r->prepareDraw(); });
    if (!sdl || display->minimized()) return;
    const bool headless = display->headless();
    if (headless && !force && !alwaysDraw_ && !likeWindow_ && !display->screenshotDue()) return;
    RenderStats stats;
    std::vector<Renderable*> order;

    int W = 0, H = 0;
    SDL_GetRendererOutputSize(sdl, &W, &H);
    DrawContext ctx(engine_, sdl, display->rendererLife());
    ctx.setTargetSize(W, H);
    // Headless frames and a window on SDL's software renderer are drawn by our rasterizer (SDL's
    // software triangles misplace pictures that cross the screen's edge); a window's frame goes
    // into a surface of ours whose changed regions are then shown through the window's surface.
    SDL_Surface* target = nullptr;
    // This surface belongs to the display; only frame_ is freed here.
    if (headless && direct_) {
        target = display->surface();
    } else if (!headless && direct_ && display->softwareRenderer()) {
        if (!frame_ || frame_->w != W || frame_->h != H) {
            if (frame_) SDL_FreeSurface(frame_);
            frame_ = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
            if (frame_) SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
            // A new surface holds no earlier pixels; with no last items the whole frame is drawn.
            // If creation failed, the target is null and the frame goes through SDL.
            lastItems_.clear();
        }
        target = frame_;
    }

    ctx.beginScreen();
    ctx.beginItem();
    // Black lies under everything, for pixels that no camera clears.
    ctx.fillOpaque({0, 0, float(W), float(H)}, Color::black());
    ctx.endItem();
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
            order.push_back(it.r);
            ++stats.renderables;
            ctx.beginItem();
            engine_.guarded(it.r, "draw", [&] { it.r->draw(ctx); });
            ctx.endItem();
        }
    };

    for (Camera* cam : cameras()) {
        Rect pr = cam->pixelRect();
        // A camera covering less than a pixel either way is skipped, its clear included.
        if (pr.w < 1 || pr.h < 1) continue;
        ++stats.cameras;
        ctx.beginCamera(cam, pr, cam->shakeOffset());
        if (cam->clearFlags() == ClearFlags::SolidColor) {
            ctx.beginItem();
            ctx.fillOpaque(pr, cam->backgroundColor());
            ctx.endItem();
        }
        // A camera that draws no layers still clears its rectangle.
        if (cam->cullingMask() == 0) continue;
        Rect vis = ctx.visibleRect();
        Vec3 fwd = cam->object().rotation().rotate({0, 0, 1});
        Vec3 cpos = cam->object().position();
        items.clear();
        for (Renderable* r : all) {
            if (r->drawsInScreenSpace() || !r->drawnBy(cam) || !cam->draws(r->object().layer)) continue;
            Bounds b = r->bounds();
            // Culls by x and y alone; bounds that just meet the edge of the view are kept.
            if (b.empty() || b.max.x < vis.x || b.min.x > vis.xMax() || b.max.y < vis.y || b.min.y > vis.yMax()) continue;
            // Distance along the view direction, not straight-line: a camera at z -10 facing +z
            // gives 15 for a centre at z 5, whatever its x and y.
            float depth = Vec3::dot(fwd, b.center() - cpos);
            items.push_back({r, r->sortingLayer(), r->sortingOrder(), depth, r->object().creationIndex()});
        }
        drawItems(items);
    }

    // Screen-space canvases, then the overlay pass.
    ctx.beginScreen();
    items.clear();
    // Not culled, and all at depth 0, so ties fall to creation order.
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
    // Numbered after the drawers, so at equal depth a queued overlay is in front of them.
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
        ctx.beginItem();
        if (o.drawer) engine_.guarded(o.drawer, "drawOverlay", [&] { o.drawer->drawOverlay(ctx); });
        else if (o.queued->color.a > 0) screenQuad(o.queued->texture.get(), o.queued->rect, o.queued->color);
        ctx.endItem();
    }
    ctx.beginItem();
    // Comes last, so this colour covers the other overlays too.
    if (overlayColor_.a > 0) screenQuad(overlayTexture_.get(), {}, overlayColor_);
    ctx.endItem();
    // Closes the last batch before the items are read.
    ctx.flush();
    lastOrder_ = std::move(order);

    // What changed since the frame on the target.
    std::vector<ItemKey> keys;
    keys.reserve(ctx.items().size());
    for (const DrawItem& it : ctx.items()) keys.push_back({it.hash, it.bounds});
    bool exposed = !headless && display->takeExposed();
    // In each of these cases the target's pixels cannot be built upon.
    bool whole = force || alwaysDraw_ || exposed || lastItems_.empty() || W != lastW_ || H != lastH_ ||
                 (target && target != lastTarget_);
    std::optional<std::vector<SDL_Rect>> regions;
    int shift = std::numeric_limits<int>::max();
    if (!whole) {
        regions = changedRegions(lastItems_, keys, W, H, &shift);
        // A GPU's frame is drawn whole: its back buffer keeps nothing.
        if (regions && !target && !regions->empty()) regions.reset();
    }
    // Ambient motion alone, with nobody touching: every n-th frame is drawn, the others leave their
    // changes to it (the frame last drawn stays what is compared with).
    // Paced (windows), the loop then steps every other frame only (see Engine::setFramePace), and
    // of those draws one only once something moved by more than a pixel since the frame last drawn,
    // or at the latest every third: slow motion (a sway) looks the same drawn at 10 frames a second,
    // and faster motion stays at 30.
    const bool paced = (paced_ || !headless) && ambientEvery_ == 0;
    // A positive ambientEvery_ sets the interval itself. A negative one turns off both pacing and
    // skipping: paced is false and every is 1.
    const int every = ambientEvery_ > 0 ? ambientEvery_ : (paced ? 3 : 1);
    bool ambient = false;
    if (regions && !regions->empty() && every > 1) {
        const Input* input = engine_.findSystem<Input>();
        // Without an Input system nobody can be touching, so the motion counts as ambient.
        ambient = !input || engine_.time().unscaledTime - input->lastActivity() > 1.0;
    }
    if (paced) engine_.setFramePace(ambient ? 2 * engine_.frameTime() : 0);
    // The counter rises only when the earlier tests pass. With every at 3 it reaches 1 and 2 on
    // skipped frames, and the third is drawn.
    if (ambient && (!paced || shift <= 1) && ++ambientSkipped_ < every) {
        pendingChange_ = true;
        return;
    }
    ambientSkipped_ = 0;
    pendingChange_ = false;
    // From here the record counts as being on the target, so the code below must draw it unless
    // nothing changed.
    lastItems_ = std::move(keys);
    lastW_ = W, lastH_ = H;
    lastTarget_ = target;
    if (regions && regions->empty()) {
        stats_.renderables = stats.renderables;
        stats_.cameras = stats.cameras;
        if (target) drawnFrame_ = engine_.time().frameCount;  // the target holds this frame already
        return;  // nothing changed: nothing drawn, nothing presented
    }
    drawnFrame_ = engine_.time().frameCount;
    lastRegions_ = regions ? *regions : std::vector<SDL_Rect>{SDL_Rect{0, 0, W, H}};
    if (target) {
        if (regions)
            for (const SDL_Rect& r : *regions) ctx.replay(target, &r, workers());
        else
            ctx.replay(target, nullptr, workers());
    } else {
        ctx.replay(sdl);
    }
    stats.drawCalls = ctx.drawCalls();
    stats.triangles = ctx.trianglesDrawn();
    // Tests the partial redraw against a full one of the same record, hence after the replay.
    if (checkRegions_ && target && regions) checkAgainstWhole(ctx, *target);
    stats_ = stats;
    ++presented_;
    if (target && target == frame_) showFrame(*display, regions ? &*regions : nullptr);
    else if (!headless) display->requestPresent();
}

void Renderer::checkAgainstWhole(DrawContext& ctx, const SDL_Surface& drawn) {
    ++regionChecks_;
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, drawn.w, drawn.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!whole) return;
    ctx.replay(whole, nullptr, workers());
    // Keeps the first mismatch found and compares no more once one is set. Rows are stepped by
    // pitch, as they may be padded; byte 9 of a row is pixel 2, channel 1.
    for (int y = 0; y < drawn.h && regionMismatch_.empty(); ++y) {
        const auto* a = static_cast<const uint8_t*>(drawn.pixels) + size_t(y) * size_t(drawn.pitch);
        const auto* b = static_cast<const uint8_t*>(whole->pixels) + size_t(y) * size_t(whole->pitch);
        for (int x = 0; x < drawn.w * 4; ++x)
            if (a[x] != b[x]) {
                regionMismatch_ = "frame " + std::to_string(engine_.time().frameCount) + ", pixel " + std::to_string(x / 4) +
                                  "," + std::to_string(y) + " channel " + std::to_string(x % 4) + ": " +
                                  std::to_string(a[x]) + " instead of " + std::to_string(b[x]);
                break;
            }
    }
    SDL_FreeSurface(whole);
}

void Renderer::showFrame(Display& display, const std::vector<SDL_Rect>* regions) {
    SDL_Window* win = display.window();
    // Fetched anew each time, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* ws = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!ws) return;
    std::vector<SDL_Rect> all;
    // If the sizes differ, the regions may not fit the window, so the area common to both is
    // copied.
    if (!regions || ws->w != frame_->w || ws->h != frame_->h) {
        all.push_back({0, 0, std::min(ws->w, frame_->w), std::min(ws->h, frame_->h)});
        regions = &all;
    }
    for (SDL_Rect r : *regions) {
        // SDL_BlitSurface writes the clipped result into its destination rectangle, so it gets a
        // copy.
        SDL_Rect d = r;
        SDL_BlitSurface(frame_, &r, ws, &d);
    }
    if (SDL_UpdateWindowSurfaceRects(win, regions->data(), int(regions->size())) == 0) display.noteShown();
}

}  // namespace eng
