// Textures made at run time and loaded from files; gradients.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/resources.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/texture.h"
#include "support/headless.h"

namespace {

using namespace eng;

void expectColor(Color got, Color want, float tol = 0.01f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

TEST(Texture, GradientIsOnePixelWideWithColourKFromTheBottom) {
    std::vector<Color> colors{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1, 0.5f)};
    auto t = Texture::gradient(colors);
    ASSERT_EQ(t->width(), 1);
    ASSERT_EQ(t->height(), 3);
    EXPECT_EQ(t->filter(), FilterMode::Bilinear);
    EXPECT_EQ(t->wrap(), WrapMode::Clamp);
    for (int k = 0; k < 3; ++k) expectColor(t->getPixel(0, k), colors[size_t(k)]);
    // Bilinear and clamped: the ends hold their colour, halfway between pixel centres blends.
    expectColor(t->sample(0.5f, 0.0f), Color(1, 0, 0));
    expectColor(t->sample(0.5f, 1.0f), Color(0, 0, 1, 0.5f));
    expectColor(t->sample(0.5f, 1.0f / 3.0f), Color(0.5f, 0.5f, 0));
    expectColor(t->sample(0.5f, 0.5f), Color(0, 1, 0));
}

TEST(Texture, PixelsCodeWritesReadBackAndOutOfRangeIsHarmless) {
    auto t = Texture::create(4, 2, Color(0, 0, 0, 1));
    t->setPixel(3, 1, Color(1, 1, 0));
    t->setPixel(9, 9, Color(1, 1, 1));  // ignored
    expectColor(t->getPixel(3, 1), Color(1, 1, 0));
    expectColor(t->getPixel(0, 0), Color(0, 0, 0, 1));
    expectColor(t->getPixel(-1, 0), Color::clear());
    // Rows from the bottom in setPixels; raw bytes keep image order (top row first).
    std::vector<Color> px(8, Color(0, 0, 1));
    px[0] = Color(1, 0, 0);  // bottom-left
    t->setPixels(px);
    EXPECT_EQ(t->rgba()[(1 * 4 + 0) * 4 + 0], 255);  // bottom row is the second in memory
    t->setPixels({Color(1, 1, 1)});                  // too short: no change
    expectColor(t->getPixel(0, 0), Color(1, 0, 0));
}

TEST(Texture, LoadedOnceAndSharedMissingGivesNull) {
    testkit::Headless h;
    Engine& e = h.engine();
    int warnings = h.log().count(LogLevel::Warning);
    auto a = Texture::load(e, "Pictures/Things/cat");
    if (!a) GTEST_SKIP() << "built resources not present";
    auto b = Texture::load(e, "Pictures/Things/cat");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_GT(a->width(), 0);
    // Pixels of a loaded picture are read back from the file when asked for.
    EXPECT_GE(a->getPixel(a->width() / 2, a->height() / 2).a, 0.0f);
    EXPECT_EQ(Texture::load(e, "Pictures/no-such-picture"), nullptr);
    EXPECT_EQ(Texture::load(e, "../etc/passwd"), nullptr);
    EXPECT_EQ(h.log().count(LogLevel::Warning) - warnings, 2);
}

// A loaded picture is decoded when its pixels are first needed, with the same pixels as at once,
// edges bled: a scene's hidden pictures cost no decoding.
TEST(Texture, LoadedPictureIsDecodedOnFirstUse) {
    testkit::Headless h;
    auto& cache = h.engine().system<Renderer>().pictures();
    auto t = cache.load("Pictures/Things/cat");
    if (!t) GTEST_SKIP() << "built resources not present";
    EXPECT_FALSE(t->decoded());
    auto file = h.engine().resources().find("Pictures/Things/cat", {".png"});
    ASSERT_TRUE(file);
    auto bytes = Resources::readFile(*file);
    ASSERT_TRUE(bytes);
    auto eager = Texture::fromImageBytes(*bytes);
    ASSERT_TRUE(eager);
    eager->bleedEdges();
    EXPECT_EQ(t->width(), eager->width());
    EXPECT_EQ(t->height(), eager->height());
    EXPECT_TRUE(t->rgba() == eager->rgba());
    EXPECT_TRUE(t->decoded());
}

// Pictures stay decoded between scenes within the cache's budget: the next scene that asks for one
// gets the same texture, not a new decode; past the budget the oldest are let go.
TEST(TextureCache, KeepsPicturesBetweenScenesWithinItsBudget) {
    testkit::Headless h;
    auto& cache = h.engine().system<Renderer>().pictures();
    const char* paths[] = {"Pictures/Things/cat", "Pictures/Things/dog", "Pictures/Things/bird"};
    std::vector<Texture*> first;
    std::vector<uint64_t> ids;
    size_t bytes = 0;
    for (const char* p : paths) {
        auto t = cache.load(p);
        if (!t) GTEST_SKIP() << "built resources not present";
        t->rgba();  // drawn once
        ids.push_back(t->id());
        bytes += size_t(t->width()) * size_t(t->height()) * 4;
    }
    // Nothing holds them now (the scene is gone): the cache does.
    EXPECT_EQ(cache.keptBytes(), bytes);
    for (size_t i = 0; i < 3; ++i) {
        auto t = cache.load(paths[i]);
        EXPECT_EQ(t->id(), ids[i]);
        EXPECT_TRUE(t->decoded());
    }
    // A budget for two of them: the least recently asked for goes and is loaded afresh.
    cache.load(paths[1]);
    cache.load(paths[2]);
    cache.setBudget(bytes - 1);
    EXPECT_LT(cache.keptBytes(), bytes);
    EXPECT_NE(cache.load(paths[0])->id(), ids[0]);
    EXPECT_EQ(cache.load(paths[2])->id(), ids[2]);
    // One held by a scene stays shared whatever the budget.
    auto held = cache.load(paths[2]);
    cache.setBudget(0);
    EXPECT_EQ(cache.keptCount(), 0u);
    EXPECT_EQ(cache.load(paths[2]).get(), held.get());
}

// An 8 x 8 PNG, half of it clear (so that its edges are bled when decoded), at `file`.
void writeHalfClearPng(const std::string& file) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    SDL_Rect half{0, 0, 4, 8};
    SDL_FillRect(s, &half, SDL_MapRGBA(s->format, 200, 40, 90, 255));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// Waits (bounded) for the picture worker, which runs beside the test.
template <class Done>
bool waitFor(Done done) {
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Pictures read ahead load with no file access, with the pixels of a picture loaded from its file,
// also after the cache let them go; a missing one still gives its warning at load.
TEST(TextureCache, ReadAheadPicturesLoadWithoutTheirFiles) {
    testkit::TempDir dir;
    const std::string file = dir.path() + "/Pictures/dot.png";
    writeHalfClearPng(file);
    testkit::Headless h({.resourcesDir = dir.path()});
    auto& cache = h.engine().system<Renderer>().pictures();
    auto fromFile = Texture::loadFile(file);
    ASSERT_TRUE(fromFile);
    const std::vector<uint8_t> pixels = fromFile->rgba();

    auto ahead = cache.readAhead({"Pictures/dot", "Pictures/none"});
    ASSERT_TRUE(waitFor([&] { return ahead->readCount() == 2; }));
    EXPECT_EQ(ahead->bytes(), size_t(std::filesystem::file_size(file)));
    std::filesystem::remove(file);

    auto t = cache.load("Pictures/dot");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->decoded());
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 8);
    EXPECT_TRUE(t->rgba() == pixels);
    const uint64_t id = t->id();
    t.reset();
    cache.setBudget(0);
    auto again = cache.load("Pictures/dot");
    ASSERT_TRUE(again);
    EXPECT_NE(again->id(), id);
    EXPECT_TRUE(again->rgba() == pixels);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0) << h.errors();

    EXPECT_EQ(cache.load("Pictures/none"), nullptr);
    EXPECT_TRUE(h.log().contains("Picture not found: Pictures/none", LogLevel::Warning)) << h.errors();
    // Without its read-ahead, the file is looked for again.
    again.reset();
    ahead.reset();
    EXPECT_EQ(cache.load("Pictures/dot"), nullptr);
    EXPECT_TRUE(h.log().contains("Picture not found: Pictures/dot", LogLevel::Warning)) << h.errors();
}

// A picture the cache lets go is freed (on its worker); one that code still holds is not.
TEST(TextureCache, LetGoPicturesAreFreedAndHeldOnesStay) {
    testkit::TempDir dir;
    writeHalfClearPng(dir.path() + "/Pictures/a.png");
    writeHalfClearPng(dir.path() + "/Pictures/b.png");
    testkit::Headless h({.resourcesDir = dir.path()});
    auto& cache = h.engine().system<Renderer>().pictures();
    std::weak_ptr<Texture> gone = cache.load("Pictures/a");
    ASSERT_FALSE(gone.expired());
    auto held = cache.load("Pictures/b");
    held->rgba();
    cache.setBudget(0);
    EXPECT_EQ(cache.keptCount(), 0u);
    EXPECT_TRUE(waitFor([&] { return gone.expired(); }));
    EXPECT_EQ(held->width(), 8);
    EXPECT_EQ(cache.load("Pictures/b").get(), held.get());
}

TEST(Texture, BrokenImageBytesGiveNull) {
    std::vector<uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_EQ(Texture::fromImageBytes(junk), nullptr);
    EXPECT_EQ(Texture::fromImageBytes({}), nullptr);
}

TEST(Shapes, CircleAndRoundedRectAreAntialiasedAndTransparentOutside) {
    auto c = shapes::circle(64, Color(1, 0, 0));
    EXPECT_NEAR(c->getPixel(32, 32).a, 1.0f, 1e-3f);
    EXPECT_NEAR(c->getPixel(0, 0).a, 0.0f, 1e-3f);
    float edge = c->getPixel(0, 32).a;
    EXPECT_GT(edge, 0.0f);
    EXPECT_LT(edge, 1.0f);
    auto r = shapes::roundedRect(100, 50, 20, Color(0, 1, 0));
    EXPECT_NEAR(r->getPixel(50, 25).a, 1.0f, 1e-3f);
    EXPECT_NEAR(r->getPixel(0, 0).a, 0.0f, 1e-3f);   // cut corner
    EXPECT_NEAR(r->getPixel(50, 0).a, 1.0f, 0.51f);  // straight edge
    Sprite s = shapes::roundedRectSprite(100, 50, 20);
    EXPECT_TRUE(s.border.any());
}

struct GradientCase {
    float t;
    Color want;
};

TEST(Gradient, EvaluateBlendsAndClamps) {
    Gradient g({{Color(1, 0, 0), 0.25f}, {Color(0, 0, 1), 0.75f}}, {{1, 0}, {0, 1}});
    const GradientCase cases[] = {
        {-1, Color(1, 0, 0, 1)},       {0, Color(1, 0, 0, 1)},       {0.25f, Color(1, 0, 0, 0.75f)},
        {0.5f, Color(0.5f, 0, 0.5f, 0.5f)}, {0.75f, Color(0, 0, 1, 0.25f)}, {1, Color(0, 0, 1, 0)},
        {7, Color(0, 0, 1, 0)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        expectColor(g.evaluate(c.t), c.want);
    }
    expectColor(Gradient().evaluate(0.3f), Color::white());
    expectColor(Gradient::even({Color(0, 0, 0), Color(1, 1, 1)}).evaluate(0.5f), Color(0.5f, 0.5f, 0.5f));
}

TEST(Curve, PiecewiseLinearAndClamped) {
    Curve c({{0, 0}, {0.5f, 2}, {1, 1}});
    EXPECT_FLOAT_EQ(c.evaluate(-3), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.25f), 1);
    EXPECT_FLOAT_EQ(c.evaluate(0.75f), 1.5f);
    EXPECT_FLOAT_EQ(c.evaluate(2), 1);
    EXPECT_FLOAT_EQ(Curve().evaluate(0.4f), 1);
}

}  // namespace
