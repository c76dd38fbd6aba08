#pragma once
// A small triangle rasterizer for headless frames: draws straight into the offscreen RGBA surface,
// several times faster than SDL's generic software triangles. Pixel centres at +0.5, shared edges
// covered once; nearest sampling, bilinear where a picture is enlarged.
#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/texture.h"

namespace eng::raster {

// Over: straight-alpha compositing that keeps the target's alpha meaningful (painting into a
// transparent picture without darkening soft edges).
enum class Blend { Opaque, Alpha, Add, Multiply, Over };

struct Target {
    uint8_t* pixels = nullptr;  // RGBA bytes
    int width = 0, height = 0, pitch = 0;
    SDL_Rect clip{0, 0, 0, 0};
    // Pixels are written only inside the scissor (a changed region), exactly as a draw with the clip
    // alone would write them there.
    bool scissored = false;
    SDL_Rect scissor{0, 0, 0, 0};
};

// Triangles of `v` by `idx`, positions in target pixels (origin top left), colours 8-bit, texture
// coordinates 0..1 (texture null: plain colour).
void drawTriangles(Target& t, const Texture* texture, const SDL_Vertex* v, const int* idx, int indexCount, Blend blend);
// Pixel rectangles: the common part (empty when none), the smallest holding both (an empty one
// adds nothing), and whether two non-empty ones share a pixel.
inline SDL_Rect intersect(SDL_Rect a, SDL_Rect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}
inline SDL_Rect unite(SDL_Rect a, SDL_Rect b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
inline bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// Fills a rectangle with an opaque colour.
void fillRect(Target& t, SDL_Rect r, SDL_Color c);

// A few threads that draw horizontal bands of one frame side by side. Each band is drawn as a
// scissored region is (every row's pixels depend only on the record, never on other rows), so the
// frame is the same pixel for pixel as one drawn by a single thread.
class BandWorkers {
public:
    // `threads` threads besides the caller (0: everything on the caller).
    explicit BandWorkers(int threads);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // Threads that share a run, the caller included.
    int lanes() const { return int(threads_.size()) + 1; }
    // Runs job(k) for every k in [0, n) on the threads and the caller; returns when all are done.
    void run(int n, const std::function<void(int)>& job);
    // Threads worth starting on this machine besides the caller: the processors this process may
    // use, less one, at most 3.
    static int suggestedThreads();

private:
    void work();
    bool takeAndRun();
    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int n_ = 0, next_ = 0, finished_ = 0;
    uint64_t round_ = 0;
    bool stop_ = false;
};

}  // namespace eng::raster
