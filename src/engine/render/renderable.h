#pragma once
// Base of everything drawn in the world: sorting, bounds and a draw that submits triangles.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/texture.h"
#include "engine/render/types.h"

namespace eng {

class Camera;
namespace raster {
class BandWorkers;
}

// How the drawing module knows what changed (for frames that are not drawn when nothing changed,
// and that are redrawn only where something did):
//   Everything drawn goes through a DrawContext, which records it (triangles in screen pixels,
//   texture id and version, blend, clip) as one item per draw call (a renderable for one camera,
//   a camera's clear, an overlay). Each frame's items are compared with the last frame's: a frame
//   whose items are all the same is not drawn or presented; otherwise the union of the old and new
//   screen bounds of the items that differ is redrawn (the whole frame when that is most of the
//   screen or the order of unchanged items changed). Camera moves change every item's pixels and
//   so redraw the whole frame by themselves.
//   A drawable therefore reports its changes simply by drawing what it shows now: nothing else is
//   needed, and one that draws differently can never be left stale. The one thing to remember is
//   textures whose pixels are changed in place (canvases, masks, runtime textures): write them
//   through Texture's setters, or call markDirty() after writing rgba(), which raises the texture's
//   version (without it the GPU would not see the change either).

// One run of triangles with one texture, blend and clip (or an opaque fill), in the frame's record.
struct DrawBatch {
    Texture* texture = nullptr;
    uint64_t textureId = 0, textureVersion = 0;
    BlendMode blend = BlendMode::Alpha;
    bool opaque = false;
    bool fill = false;         // an opaque rectangle (fillRect) instead of triangles
    SDL_Color fillColor{0, 0, 0, 255};
    SDL_Rect fillRect{0, 0, 0, 0};
    SDL_Rect clip{0, 0, 0, 0};  // pixels, origin top left, inside the screen
    int v0 = 0, vn = 0, i0 = 0, in = 0;  // the frame's vertices and indices (relative to v0)
    SDL_Rect bounds{0, 0, 0, 0};  // pixels it may touch (empty: none)
};

// What one draw call recorded: its batches, a hash of all they hold, and their screen bounds.
struct DrawItem {
    uint64_t hash = 0;
    SDL_Rect bounds{0, 0, 0, 0};
    int b0 = 0, bn = 0;
};

// Collects textured, coloured triangles into the frame's record (see above); the renderer then draws
// the record, each run of one texture and blend mode in one call. Positions are world space; on
// screen-space canvases they are screen pixels (origin bottom left).
class DrawContext {
public:
    DrawContext(Engine& engine, SDL_Renderer* renderer, std::shared_ptr<Lifetime> rendererLife);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    Engine& engine() const { return engine_; }
    SDL_Renderer* sdl() const { return renderer_; }
    const std::shared_ptr<Lifetime>& rendererLife() const { return life_; }

    // `texture` null draws plain colour. Indices refer to `vertices`.
    void triangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                   BlendMode blend = BlendMode::Alpha);
    void triangles(Texture* texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                   BlendMode blend = BlendMode::Alpha) {
        triangles(texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()), blend);
    }
    // Corners bottom-left, bottom-right, top-right, top-left; uv u0, v0 top-left to u1, v1 bottom-right.
    void quad(Texture* texture, const Vec3 corners[4], float u0, float v0, float u1, float v1, Color color,
              BlendMode blend = BlendMode::Alpha);
    // Closes the batch being collected.
    void flush();

    // The camera drawing now; null when drawing in screen space.
    Camera* camera() const { return camera_; }
    bool screenSpace() const { return camera_ == nullptr; }
    // Screen pixels per world unit (1 in screen space).
    float pixelsPerUnit() const { return ppu_; }
    // World position to screen pixels, origin bottom left.
    Vec2 toScreen(Vec3 p) const;
    // The visible world rectangle (screen space: the screen).
    Rect visibleRect() const { return visible_; }
    // Restricts drawing to a screen rectangle (pixels, origin bottom left), intersected with the
    // current one; pop restores it.
    void pushClip(Rect screenRect);
    void popClip();

    // Set up by the renderer: the size of the target in pixels.
    void setTargetSize(int w, int h);
    // Fills a screen rectangle (pixels, origin bottom left) with an opaque colour.
    void fillOpaque(Rect r, Color c);
    void beginCamera(Camera* cam, Rect pixelRect, Vec3 shakeOffset);
    void beginScreen();
    // Around each draw call, so that the record knows which batches are whose.
    void beginItem();
    void endItem();
    // A drawable made of many separate parts (a canvas of graphics) calls this between parts, so
    // that a change in one part redraws only that part's region.
    void splitItem() {
        if (itemB0_ >= 0) {
            endItem();
            beginItem();
        }
    }

    // The frame's record.
    const std::vector<SDL_Vertex>& vertices() const { return verts_; }
    const std::vector<int>& indices() const { return idx_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    const std::vector<DrawItem>& items() const { return items_; }

    // Draws the record with our rasterizer into an RGBA surface; `region` (pixels, origin top left)
    // limits it to a changed region, drawn exactly as the whole frame would be there. With
    // `workers`, a large area is drawn in horizontal bands side by side (the same pixels).
    void replay(SDL_Surface* target, const SDL_Rect* region = nullptr, raster::BandWorkers* workers = nullptr);
    // Draws the record through the SDL renderer.
    void replay(SDL_Renderer* target);
    int drawCalls() const { return drawCalls_; }
    int trianglesDrawn() const { return triangles_; }

private:
    void applyClip();
    Engine& engine_;
    SDL_Renderer* renderer_;
    std::shared_ptr<Lifetime> life_;
    Camera* camera_ = nullptr;
    float m_[8] = {1, 0, 0, 0, 0, -1, 0, 0};  // world x, y, z -> SDL pixel x, y (y down)
    float ppu_ = 1;
    Rect visible_;
    int screenW_ = 1, screenH_ = 1;
    Rect baseClip_;
    std::vector<Rect> clips_;
    SDL_Rect clip_{0, 0, 0, 0};  // the current clip in target pixels, origin top left
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    std::vector<DrawBatch> batches_;
    std::vector<DrawItem> items_;
    int batchV0_ = 0, batchI0_ = 0;
    int itemB0_ = -1;
    Texture* batchTex_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;
    bool batchOpaque_ = false;  // opaque texture, opaque colours: no blending needed
    int drawCalls_ = 0, triangles_ = 0;
};

// A component that draws. Sorted by sorting layer ("Background", "Default", "FrontUI"), then sorting
// order, then distance from the camera (farther first), then creation order.
class Renderable : public Component {
public:
    // Makes sure the drawing module runs (subclasses that override awake call this too).
    void awake() override;

    const std::string& sortingLayerName() const { return layerName_; }
    // An unknown name logs a warning and counts as "Default".
    void setSortingLayerName(std::string name);
    int sortingLayer() const { return layer_; }
    int sortingOrder() const { return order_; }
    void setSortingOrder(int order) { order_ = order; }

    // World-space box of what it draws (empty when it draws nothing).
    virtual Bounds bounds() const = 0;
    virtual void draw(DrawContext& ctx) = 0;
    // Drawn after the cameras, in screen pixels (screen-space canvases).
    virtual bool drawsInScreenSpace() const { return false; }
    // Whether `cam` draws it (besides the camera's culling mask of object layers).
    virtual bool drawnBy(const Camera*) const { return true; }
    // Called once a frame before any camera draws (simulation, layout, mask updates).
    virtual void prepareDraw() {}

private:
    std::string layerName_ = "Default";
    int layer_ = sorting::Default;
    int order_ = 0;
};

// A component drawn in the last pass over the whole screen, in screen pixels (fades). Higher depth is
// drawn first, so lower depth is in front.
class OverlayDrawer : public Component {
public:
    int drawDepth() const { return depth_; }
    void setDrawDepth(int d) { depth_ = d; }
    // Called each frame at drawing time; draw with ctx (screen pixels, origin bottom left).
    virtual void drawOverlay(DrawContext& ctx) = 0;

private:
    int depth_ = 0;
};

}  // namespace eng
