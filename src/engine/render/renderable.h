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

// Collects textured, coloured triangles and sends each run of one texture and blend mode to the SDL
// renderer in one SDL_RenderGeometry call. Positions are world space; on screen-space canvases they
// are screen pixels (origin bottom left).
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
    // Sends what is batched.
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

    // Set up by the renderer. With a direct target (the headless surface) triangles are drawn by our
    // own rasterizer instead of SDL's software one.
    void setDirectTarget(SDL_Surface* s);
    bool direct() const { return direct_ != nullptr; }
    // Fills a screen rectangle (pixels, origin bottom left) with an opaque colour.
    void fillOpaque(Rect r, Color c);
    void beginCamera(Camera* cam, Rect pixelRect, Vec3 shakeOffset);
    void beginScreen();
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
    SDL_Surface* direct_ = nullptr;
    SDL_Rect directClip_{0, 0, 0, 0};
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    Texture* batchTex_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;
    bool batchOpaque_ = false;
    int softwareSdl_ = -1;  // SDL's renderer is the software one (unknown yet: -1)  // opaque texture, opaque colours: no blending needed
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
