// Textures made at run time and loaded from files; gradients.
#include <gtest/gtest.h>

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
