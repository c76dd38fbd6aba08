#include "engine/core/display.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>

#include "engine/input/input.h"

namespace eng {

namespace {

// The GL_RENDERER string of an OpenGL renderer just made (its context is current); empty otherwise.
std::string glRendererString(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::string_view(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const unsigned char* s = getString(0x1F01);  // GL_RENDERER
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

}  // namespace

bool Display::isSoftwareGl(std::string_view glRenderer) {
    std::string s(glRenderer);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

Display::~Display() {
    rendererLife_->alive = false;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Display::open(const std::string& title) {
    const EngineConfig& c = engine_.config();
    if (c.headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface_) {
            engine_.log().error(std::string("Cannot create the offscreen surface: ") + SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        engine_.setScreenSize(c.width, c.height);
        return renderer_ != nullptr;
    }
    // A touch screen's fingers come as touches only, and the mouse never pretends to be one.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine_.log().error(std::string("Cannot start video: ") + SDL_GetError());
        return false;
    }
    videoInit_ = true;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width, c.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        engine_.log().error(std::string("Cannot open a window: ") + SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool noScreen = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    noScreen_ = noScreen;
    if (noScreen) {
        // No display to show a window on: draw in software rather than spin up a software GPU.
        engine_.log().warning(std::string("No display found (") + driver + " video); the window is not visible");
    } else {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    std::string why;
    if (renderer_) {
        // OpenGL drawn in software costs several times the CPU and memory of our own rasterizer.
        std::string gl = glRendererString(renderer_);
        if (isSoftwareGl(gl)) {
            why = " (OpenGL is drawn in software: " + gl + ")";
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (renderer_) {
        SDL_RendererInfo ri{};
        SDL_GetRendererInfo(renderer_, &ri);
        vsync_ = (ri.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    if (!renderer_) {
        // Else SDL would show the window's surface through an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        engine_.log().error(std::string("Cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    engine_.setScreenSize(w, h);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    engine_.log().info(std::string("Display: ") + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") +
                       " video, " + (info.name ? info.name : "?") + " renderer, drawn by " +
                       (softwareRenderer_ ? "our rasterizer" : "the SDL renderer") + why + ", " + std::to_string(w) +
                       "x" + std::to_string(h));
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) engine_.setScreenDpi(ddpi);
    return true;
}

bool Display::resizeHeadless(int w, int h) {
    if (!headless()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        if (s) SDL_FreeSurface(s);
        engine_.log().error(std::string("Cannot resize the offscreen surface: ") + SDL_GetError());
        return false;
    }
    // Textures made on the old renderer go with it.
    rendererLife_->alive = false;
    rendererLife_ = std::make_shared<Lifetime>();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = r;
    surface_ = s;
    engine_.setScreenSize(s->w, s->h);
    exposed_ = true;
    return true;
}

void Display::toggleFullscreen() {
    if (!window_) return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Display::pump() {
    Input* input = engine_.findSystem<Input>();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: engine_.requestQuit(); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized_ = true;
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    minimized_ = false;
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_MAXIMIZED || ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    exposed_ = true;
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(renderer_, &w, &h);
                    engine_.setScreenSize(w, h);
                }
                break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_F11) {
                    if (!ev.key.repeat) toggleFullscreen();
                    break;
                }
                if (input) input->handleSdlEvent(ev);
                break;
            default:
                if (input) input->handleSdlEvent(ev);
                break;
        }
    }
}

double Display::secondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (auto& s : shots_) due = std::min(due, std::max(0.0, s.first - engine_.time().unscaledTime));
    return due;
}

bool Display::screenshotDue() const {
    double now = engine_.time().unscaledTime;
    for (auto& s : shots_)
        if (now + 1e-6 >= s.first) return true;
    return false;
}

void Display::requestScreenshot(double t, std::string path) { shots_.emplace_back(t, std::move(path)); }

bool Display::saveScreenshot(const std::string& path) {
    if (!renderer_) return false;
    if (beforeSave_) beforeSave_();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    // The frame is opaque; read-back alpha of the software target may be anything.
    if (ok) {
        auto* px = static_cast<uint8_t*>(shot->pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[y * shot->pitch + x * 4 + 3] = 255;
    }
    ok = ok && IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) engine_.log().error("Cannot save screenshot " + path + ": " + SDL_GetError());
    else engine_.log().info("Screenshot saved: " + path);
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

void Display::phase(Phase p) {
    if (p == Phase::FrameStart && !headless()) pump();
    if (p != Phase::FrameEnd) return;
    double now = engine_.time().unscaledTime;
    for (size_t i = 0; i < shots_.size();) {
        if (now + 1e-6 >= shots_[i].first) {
            saveScreenshot(shots_[i].second);
            shots_.erase(shots_.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (!headless() && renderer_ && presentRequested_) {
        SDL_RenderPresent(renderer_);
        noteShown();
    }
    presentRequested_ = false;
}

}  // namespace eng
