#pragma once
// The window (or, headless, an offscreen surface) and the SDL renderer that draws into it.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class Display : public Subsystem {
public:
    explicit Display(Engine& e) : engine_(e) {}
    ~Display() override;

    // Opens a resizable window, or headless an offscreen surface of the configured size.
    bool open(const std::string& title);
    bool headless() const { return window_ == nullptr; }
    // A window that someone can see: false headless and where the system has no display.
    bool visible() const { return window_ != nullptr && !noScreen_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Reads as not alive once the renderer (and with it every texture made on it) is gone.
    const std::shared_ptr<Lifetime>& rendererLife() const { return rendererLife_; }
    // Headless target; windowed runs read pixels back from the renderer instead.
    SDL_Surface* surface() const { return surface_; }
    bool minimized() const { return minimized_; }
    bool vsync() const { return vsync_; }
    // Whether the SDL renderer is the software one (frames then drawn by our rasterizer and shown
    // through the window's surface).
    bool softwareRenderer() const { return softwareRenderer_; }
    // An OpenGL renderer string that names a software rasterizer (Mesa's llvmpipe, softpipe, swrast).
    static bool isSoftwareGl(std::string_view glRenderer);
    // The window's pixels may be lost (shown, exposed, resized): the next frame is drawn whole.
    // Reading clears it.
    bool takeExposed() {
        bool e = exposed_;
        exposed_ = false;
        return e;
    }
    // The drawing module asks for the SDL renderer's present at this frame's end (frames with no
    // change are not presented; frames shown through the window's surface present themselves).
    void requestPresent() { presentRequested_ = true; }
    // A frame reached the window (presented, or its surface updated): the first one's time is kept.
    void noteShown() {
        if (!firstShown_) firstShown_ = std::chrono::steady_clock::now();
    }
    std::optional<std::chrono::steady_clock::time_point> firstShown() const { return firstShown_; }
    void toggleFullscreen();
    // Headless: a new offscreen surface of this size, as a window resized to it (tests).
    bool resizeHeadless(int w, int h);
    // Saves the frame drawn at (or first after) unscaled time `t` as PNG.
    void requestScreenshot(double t, std::string path);
    // Saves what the renderer holds now (after the drawing module brings it up to date).
    bool saveScreenshot(const std::string& path);
    // Called before a screenshot is read back (the drawing module draws a frame it skipped).
    void setBeforeSave(std::function<void()> f) { beforeSave_ = std::move(f); }
    int pendingScreenshots() const { return int(shots_.size()); }
    // Whether this frame's end saves a screenshot (headless runs draw only such frames).
    bool screenshotDue() const;

    void phase(Phase p) override;
    double secondsUntilDue() const override;

private:
    void pump();
    Engine& engine_;
    std::optional<std::chrono::steady_clock::time_point> firstShown_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool minimized_ = false;
    bool vsync_ = false;
    bool softwareRenderer_ = false;
    bool exposed_ = true;
    bool presentRequested_ = false;
    bool videoInit_ = false;
    bool noScreen_ = false;
    std::vector<std::pair<double, std::string>> shots_;
    std::shared_ptr<Lifetime> rendererLife_ = std::make_shared<Lifetime>();
    std::function<void()> beforeSave_;
};

}  // namespace eng
