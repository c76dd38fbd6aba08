#pragma once
// Draws every camera at Phase::Draw into the display's SDL renderer, then screen-space canvases and
// the overlay.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace eng {

class Camera;
class Display;
namespace raster {
class BandWorkers;
}

struct RenderStats {
    int cameras = 0;
    int renderables = 0;  // drawn this frame (counted once per camera)
    int drawCalls = 0;
    int triangles = 0;
};

class Renderer : public Subsystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    void phase(Phase p) override;

    // Prepares and draws a frame: in a window only when something drawn changed, and with our
    // rasterizer only where it changed (see DrawContext). Headless runs draw only the frames a
    // screenshot saves (or every frame whole with setAlwaysDraw); `force` draws the whole frame.
    void drawFrame(bool force = false);
    void setAlwaysDraw(bool a) { alwaysDraw_ = a; }
    // Headless frames drawn as a window's are: each frame with a change, only where it changed.
    void setDrawLikeWindow(bool w) { likeWindow_ = w; }
    // While no input has come for a second, frames whose changes are only regions (ambient
    // motion) are drawn every `n`th frame; the frames between keep their changes for the next one
    // drawn. 1: every frame. Windows draw ambient motion at half the frame rate.
    void setAmbientEvery(int n) { ambientEvery_ = std::max(1, n); }
    // Ambient motion paced as in a window (on in windows): the loop is asked for frames of twice
    // the frame time, and of those a frame is drawn once something moved by more than a pixel since
    // the one last drawn, or at the latest every third.
    void setPaced(bool p) { paced_ = p; }
    // A change not drawn yet is due at once.
    double secondsUntilDue() const override { return pendingChange_ ? 0 : std::numeric_limits<double>::infinity(); }
    // Frames drawn (and in a window presented) so far.
    int64_t presentedFrames() const { return presented_; }
    // The regions of the screen the last drawn frame redrew (pixels, origin top left).
    const std::vector<SDL_Rect>& lastRegions() const { return lastRegions_; }

    // What a frame's item is for comparing frames: its hash and screen bounds.
    struct ItemKey {
        uint64_t hash;
        SDL_Rect bounds;
    };
    // Checking (tests): each frame drawn in regions is also drawn whole into a surface of its own
    // and the two compared; the first differing pixel of the first frame that differed is kept.
    void setCheckRegions(bool c) { checkRegions_ = c; }
    int regionFramesChecked() const { return regionChecks_; }
    const std::string& regionMismatch() const { return regionMismatch_; }
    // The regions to redraw between two frames' items (none: no change), or nothing when the whole
    // frame is to be drawn. `shift`, when given: how far the changed items moved, the largest
    // distance in pixels of an edge of one from the same edge of the one it replaced (taken in
    // order); INT_MAX when items came or went.
    static std::optional<std::vector<SDL_Rect>> changedRegions(const std::vector<ItemKey>& before,
                                                               const std::vector<ItemKey>& now, int w, int h,
                                                               int* shift = nullptr);
    // Headless frames are drawn by our rasterizer; off, through SDL's renderer as windows are.
    void setDirectDrawing(bool d) { direct_ = d; }
    bool alwaysDraw() const { return alwaysDraw_; }
    // Frame count of the last frame drawn to the screen.
    int64_t lastDrawnFrame() const { return drawnFrame_; }

    // Texture cache: loaded once per path and shared while in use (see TextureCache).
    TexturePtr loadTexture(std::string_view path) { return pictures_.load(path); }
    TextureCache& pictures() { return pictures_; }
    // Keeps a picture loaded until the scene changes (for pictures that come and go often).
    void keepLoaded(const TexturePtr& t);

    // Full-screen overlay drawn last (fade screens): a colour (and optional texture) over the screen
    // while its alpha is above 0.
    Color overlayColor() const { return overlayColor_; }
    void setOverlayColor(Color c) { overlayColor_ = c; }
    void setOverlayTexture(TexturePtr t) { overlayTexture_ = std::move(t); }
    // An immediate-mode picture for this frame's overlay pass, at `depth` (lower is in front).
    // `screenRect` in pixels (origin bottom left); empty: the whole screen.
    void drawOverlay(TexturePtr texture, Color color, int depth, Rect screenRect = {});

    // Every camera, in drawing order (depth, then creation).
    std::vector<Camera*> cameras() const;
    const RenderStats& stats() const { return stats_; }
    // Renderables in the order the last frame drew them (for tests).
    const std::vector<Renderable*>& lastDrawOrder() const { return lastOrder_; }

    void sceneUnloading() override { kept_.clear(); }

private:
    struct QueuedOverlay {
        TexturePtr texture;
        Color color;
        int depth;
        Rect rect;
        int seq;
    };
    Engine& engine_;
    TextureCache pictures_;
    std::vector<TexturePtr> kept_;
    Color overlayColor_ = Color::clear();
    TexturePtr overlayTexture_;
    std::vector<QueuedOverlay> queued_;
    RenderStats stats_;
    std::vector<Renderable*> lastOrder_;
    void showFrame(Display& display, const std::vector<SDL_Rect>* regions);
    void checkAgainstWhole(DrawContext& ctx, const SDL_Surface& drawn);
    bool alwaysDraw_ = false;
    bool likeWindow_ = false;
    bool direct_ = true;
    // A window on SDL's software renderer: frames are drawn into this surface and its changed
    // regions copied to the window's.
    SDL_Surface* frame_ = nullptr;
    // The last drawn frame's items, size and target, to find what the next one changes.
    std::vector<ItemKey> lastItems_;
    int lastW_ = 0, lastH_ = 0;
    const SDL_Surface* lastTarget_ = nullptr;
    std::vector<SDL_Rect> lastRegions_;
    int64_t presented_ = 0;
    int ambientEvery_ = 0;  // 0: per path (paced in windows, 1 headless)
    int ambientSkipped_ = 0;
    bool paced_ = false;
    bool pendingChange_ = false;
    bool checkRegions_ = false;
    int regionChecks_ = 0;
    std::string regionMismatch_;
    int64_t drawnFrame_ = -1;
    // Threads that draw bands of a large frame side by side (made when first needed).
    std::unique_ptr<raster::BandWorkers> workers_;
    raster::BandWorkers* workers();
    bool hooked_ = false;
    std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace eng
