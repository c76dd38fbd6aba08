#pragma once
// Draws every camera at Phase::Draw into the display's SDL renderer, then screen-space canvases and
// the overlay.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace eng {

class Camera;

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

    // Prepares and draws a frame. Headless runs draw only the frames a screenshot saves (or every frame
    // with setAlwaysDraw); `force` draws anyway.
    void drawFrame(bool force = false);
    void setAlwaysDraw(bool a) { alwaysDraw_ = a; }
    // Headless frames are drawn by our rasterizer; off, through SDL's renderer as windows are.
    void setDirectDrawing(bool d) { direct_ = d; }
    bool alwaysDraw() const { return alwaysDraw_; }
    // Frame count of the last frame drawn to the screen.
    int64_t lastDrawnFrame() const { return drawnFrame_; }

    // Texture cache: loaded once per path and shared while in use.
    TexturePtr loadTexture(std::string_view path);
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
    std::unordered_map<std::string, std::weak_ptr<Texture>> cache_;
    std::unordered_set<std::string> warnedPictures_;
    std::vector<TexturePtr> kept_;
    Color overlayColor_ = Color::clear();
    TexturePtr overlayTexture_;
    std::vector<QueuedOverlay> queued_;
    RenderStats stats_;
    std::vector<Renderable*> lastOrder_;
    bool alwaysDraw_ = false;
    bool direct_ = true;
    // A window on SDL's software renderer: frames are drawn into this surface and copied over.
    int softwareWindow_ = -1;
    SDL_Surface* frame_ = nullptr;
    SDL_Texture* frameTex_ = nullptr;
    std::shared_ptr<Lifetime> frameLife_;
    int64_t drawnFrame_ = -1;
    bool hooked_ = false;
    std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace eng
