// The software rasterizer: a frame drawn in bands by several threads, or by fast paths, is the same
// pixel for pixel as one drawn whole by one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/render/raster.h"

namespace {

using namespace eng;

// A picture with detail in every texel (so that any sampling difference shows) and soft alpha.
std::shared_ptr<Texture> noisy(int w, int h, bool opaque) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    uint32_t s = 12345;
    for (size_t i = 0; i < px.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        px[i] = uint8_t(s >> 24);
        if (i % 4 == 3 && opaque) px[i] = 255;
    }
    return Texture::fromRgba(w, h, std::move(px));
}

SDL_Vertex vert(float x, float y, float u, float v, SDL_Color c = {255, 255, 255, 255}) {
    SDL_Vertex q;
    q.position = {x, y};
    q.color = c;
    q.tex_coord = {u, v};
    return q;
}

struct Shape {
    std::shared_ptr<Texture> texture;
    std::vector<SDL_Vertex> v;
    raster::Blend blend;
};

// Quads enlarged and shrunk, upright and turned, tinted and plain, clamped and repeated, partly off
// the screen, with every blend.
std::vector<Shape> scene(int W, int H) {
    std::vector<Shape> out;
    auto quad = [&](std::shared_ptr<Texture> t, float x0, float y0, float x1, float y1, raster::Blend b,
                    SDL_Color c = {255, 255, 255, 255}, float u1 = 1, float v1 = 1) {
        out.push_back({t, {vert(x0, y1, 0, v1, c), vert(x1, y1, u1, v1, c), vert(x1, y0, u1, 0, c), vert(x0, y0, 0, 0, c)}, b});
    };
    auto bg = noisy(97, 61, true);
    quad(bg, -W * 0.13f, -H * 0.17f, W * 1.19f, H * 1.23f, raster::Blend::Opaque);  // an enlarged background
    auto soft = noisy(33, 29, false);
    quad(soft, 10.3f, 20.7f, W * 0.8f, H * 0.9f, raster::Blend::Alpha);
    quad(soft, W * 0.2f, 5.5f, W * 0.7f, H * 0.6f, raster::Blend::Alpha, {200, 120, 255, 180});
    quad(soft, W * 0.5f, H * 0.3f, W * 1.3f, H * 0.8f, raster::Blend::Add);
    quad(soft, 0, H * 0.5f, W * 0.4f, H * 1.1f, raster::Blend::Multiply, {255, 255, 255, 200});
    auto tile = noisy(16, 16, false);
    tile->setWrap(WrapMode::Repeat);
    quad(tile, W * 0.1f, H * 0.6f, W * 0.9f, H * 0.95f, raster::Blend::Alpha, {255, 255, 255, 255}, 3.7f, 2.2f);
    auto small = noisy(200, 150, false);
    quad(small, W * 0.6f, H * 0.05f, W * 0.75f, H * 0.25f, raster::Blend::Alpha);  // shrunk: nearest
    // Turned and shrunk (nearest along a slanted line of texels), opaque and tinted, clamped and repeated.
    out.push_back({small,
                   {vert(W * 0.05f, H * 0.3f, 0, 0), vert(W * 0.35f, H * 0.22f, 1, 0), vert(W * 0.4f, H * 0.45f, 1, 1),
                    vert(W * 0.1f, H * 0.53f, 0, 1)},
                   raster::Blend::Opaque});
    auto bigTile = noisy(300, 240, false);
    bigTile->setWrap(WrapMode::Repeat);
    out.push_back({bigTile,
                   {vert(W * 0.55f, H * 0.6f, -0.4f, 0, {255, 200, 100, 220}), vert(W * 0.95f, H * 0.52f, 1.9f, 0.1f, {255, 200, 100, 220}),
                    vert(W * 1.05f, H * 0.98f, 2.1f, 1.7f, {255, 200, 100, 220}), vert(W * 0.6f, H * 1.02f, -0.2f, 1.5f, {255, 200, 100, 220})},
                   raster::Blend::Alpha});
    // Turned, enlarged.
    out.push_back({soft,
                   {vert(W * 0.3f, H * 0.1f, 0, 0), vert(W * 0.9f, H * 0.3f, 1, 0), vert(W * 0.7f, H * 0.9f, 1, 1),
                    vert(W * 0.1f, H * 0.7f, 0, 1)},
                   raster::Blend::Alpha});
    // Plain colour, gradients.
    out.push_back({nullptr,
                   {vert(5, 5, 0, 0, {10, 200, 30, 255}), vert(W * 0.4f, 5, 0, 0, {10, 200, 30, 255}),
                    vert(W * 0.4f, H * 0.3f, 0, 0, {10, 200, 30, 255}), vert(5, H * 0.3f, 0, 0, {10, 200, 30, 255})},
                   raster::Blend::Opaque});
    out.push_back({nullptr,
                   {vert(W * 0.5f, H * 0.5f, 0, 0, {255, 0, 0, 128}), vert(W, H * 0.5f, 0, 0, {0, 255, 0, 200}),
                    vert(W, H, 0, 0, {0, 0, 255, 255}), vert(W * 0.5f, H, 0, 0, {255, 255, 0, 60})},
                   raster::Blend::Alpha});
    return out;
}

// The scene drawn whole (bands 0), in horizontal bands by the workers, or (columns > 0) in a grid of
// scissored tiles one after another, as changed regions are.
std::vector<uint8_t> draw(int W, int H, raster::BandWorkers* workers, int bands, int columns = 0) {
    std::vector<uint8_t> px(size_t(W) * size_t(H) * 4, 0);
    auto shapes = scene(W, H);
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    auto tile = [&](int k, int cols) {
        raster::Target t{px.data(), W, H, W * 4, {0, 0, W, H}};
        const int rows = std::max(bands, 1), row = k / cols, col = k % cols;
        if (bands > 0) {
            t.scissored = true;
            t.scissor = {W * col / cols, H * row / rows, W * (col + 1) / cols - W * col / cols,
                         H * (row + 1) / rows - H * row / rows};
        }
        raster::fillRect(t, {3, 7, W / 2, H / 3}, {40, 50, 60, 255});
        for (auto& s : shapes) raster::drawTriangles(t, s.texture.get(), s.v.data(), idx, 6, s.blend);
    };
    if (bands == 0) tile(0, 1);
    else if (columns > 0)
        for (int k = 0; k < bands * columns; ++k) tile(k, columns);
    else workers->run(bands, [&](int k) { tile(k, 1); });
    return px;
}

size_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    return i;
}

TEST(Raster, BandsDrawnByThreadsMatchOneWholeDrawing) {
    for (auto [W, H] : {std::pair{320, 180}, std::pair{333, 517}}) {
        auto whole = draw(W, H, nullptr, 0);
        raster::BandWorkers workers(3);
        for (int bands : {1, 5, 13}) {
            auto banded = draw(W, H, &workers, bands);
            size_t diff = firstDifference(whole, banded);
            EXPECT_EQ(diff, whole.size()) << W << "x" << H << ", " << bands << " bands: first difference at pixel "
                                          << (diff / 4) % size_t(W) << "," << diff / 4 / size_t(W);
        }
    }
}

// Regions cut spans at their left edge: a span's texels there must be those of the whole span.
TEST(Raster, TilesDrawnOneByOneMatchOneWholeDrawing) {
    for (auto [W, H] : {std::pair{320, 180}, std::pair{333, 517}}) {
        auto whole = draw(W, H, nullptr, 0);
        for (auto [rows, cols] : {std::pair{1, 7}, std::pair{3, 11}, std::pair{5, 2}}) {
            size_t diff = firstDifference(whole, draw(W, H, nullptr, rows, cols));
            EXPECT_EQ(diff, whole.size()) << W << "x" << H << ", " << rows << "x" << cols << " tiles: first difference at pixel "
                                          << (diff / 4) % size_t(W) << "," << diff / 4 / size_t(W);
        }
    }
}

TEST(Raster, WorkersRunEveryJobOnceARunAndAgain) {
    for (int threads : {0, 1, 3}) {
        raster::BandWorkers workers(threads);
        EXPECT_EQ(workers.lanes(), threads + 1);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> hits(size_t(round % 9 + 1));
            workers.run(int(hits.size()), [&](int k) { hits[size_t(k)]++; });
            for (auto& h : hits) ASSERT_EQ(h.load(), 1) << threads << " threads, round " << round;
        }
        workers.run(0, [](int) { FAIL() << "no job to run"; });
    }
}

}  // namespace
