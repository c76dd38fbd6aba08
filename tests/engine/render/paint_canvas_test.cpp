// The paint canvas: lines baked into a runtime texture look as they did live, in both renderers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/paint_canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

namespace {

using namespace eng;

// A 200x200 screen showing world -1..1 at 100 pixels per unit over a light grey page.
struct CanvasScene {
    testkit::Headless h{{.width = 200, .height = 200}};
    CanvasScene() {
        Object* camObj = h.engine().create("Main Camera");
        camObj->setPosition({0, 0, -10});
        auto* cam = camObj->add<Camera>();
        cam->setOrthographicSize(1);
        cam->setBackgroundColor(Color(0.9f, 0.9f, 0.9f));
    }
    std::vector<uint8_t> frame(bool direct = true) {
        auto& r = h.engine().system<Renderer>();
        r.setDirectDrawing(direct);
        h.frames(1);
        r.drawFrame(true);
        SDL_RenderFlush(h.display().renderer());
        SDL_Surface* s = h.display().surface();
        std::vector<uint8_t> out(size_t(s->w) * size_t(s->h) * 4);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(out.data() + size_t(y) * size_t(s->w) * 4, static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                        size_t(s->w) * 4);
        return out;
    }
    LineRenderer* line(Color c, float width = 0.3f) {
        auto* l = h.engine().create("line")->add<LineRenderer>();
        l->setPositions({{-0.7f, -0.5f, 0}, {0.1f, 0.4f, 0}, {0.6f, -0.2f, 0}});
        l->setWidth(width);
        l->setColor(c);
        l->setNumCornerVertices(10);
        l->setNumCapVertices(10);
        l->setSortingLayerName("Background");
        return l;
    }
    PaintCanvas* canvas(Rect area = {-1, -1, 2, 2}) {
        auto* c = h.engine().create("canvas")->add<PaintCanvas>();
        c->setArea(area, 100);
        c->setSortingLayerName("Background");
        return c;
    }
};

// Pixels whose colour differs by more than a rounding step.
int differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + size_t(c)]) - int(b[i + size_t(c)])) > 3) {
                ++n;
                break;
            }
    return n;
}

int paintedPixels(const std::vector<uint8_t>& a, uint8_t background) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) n += std::abs(int(a[i + 1]) - background) > 3;
    return n;
}

TEST(PaintCanvas, ABakedLineLooksLikeTheLiveOneAndIsDrawnAsOnePicture) {
    CanvasScene s;
    LineRenderer* live = s.line(Color(0.9f, 0.2f, 0.3f));
    std::vector<uint8_t> liveFrame = s.frame();
    int painted = paintedPixels(liveFrame, 230);
    ASSERT_GT(painted, 3000);

    PaintCanvas* canvas = s.canvas();
    EXPECT_TRUE(canvas->isEmpty());
    canvas->bake(*live);
    s.h.engine().destroy(&live->object());
    std::vector<uint8_t> bakedFrame = s.frame();
    // Only pixels along the edge may differ (the texture grid against the screen's).
    EXPECT_LT(differentPixels(liveFrame, bakedFrame), painted / 20);
    EXPECT_FALSE(canvas->isEmpty());
    EXPECT_EQ(s.h.engine().system<Renderer>().stats().triangles, 2);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(PaintCanvas, WindowAndHeadlessRenderersShowTheSamePaint) {
    CanvasScene s;
    LineRenderer* l = s.line(Color(0.1f, 0.6f, 0.9f));
    // The two renderers place edge pixels a little differently; the canvas adds no more than that.
    std::vector<uint8_t> liveHeadless = s.frame(true), liveWindow = s.frame(false);
    int rendererSpread = differentPixels(liveHeadless, liveWindow);
    PaintCanvas* canvas = s.canvas();
    canvas->bake(*l);
    s.h.engine().destroy(&l->object());
    std::vector<uint8_t> headless = s.frame(true);
    std::vector<uint8_t> window = s.frame(false);
    int painted = paintedPixels(headless, 230);
    ASSERT_GT(painted, 3000);
    EXPECT_LT(differentPixels(liveWindow, window), rendererSpread + painted / 20);
    EXPECT_LT(differentPixels(headless, window), rendererSpread + painted / 20);
    // Painting more after the first upload reaches the window renderer too (only the changed part
    // is uploaded).
    LineRenderer* more = s.h.engine().create("more")->add<LineRenderer>();
    more->setPositions({{-0.8f, 0.8f, 0}, {0.8f, 0.8f, 0}});
    more->setWidth(0.2f);
    more->setColor(Color(0, 0, 0));
    canvas->bake(*more);
    s.h.engine().destroy(&more->object());
    std::vector<uint8_t> after = s.frame(false);
    size_t at = (size_t(20) * 200 + 100) * 4;  // world (0, 0.8)
    EXPECT_LT(after[at], 20);
    EXPECT_GT(window[at], 200);
}

TEST(PaintCanvas, ClearWipesThePaintAndAnEmptyCanvasIsNotDrawn) {
    CanvasScene s;
    PaintCanvas* canvas = s.canvas();
    std::vector<uint8_t> blank = s.frame();
    EXPECT_TRUE(canvas->bounds().empty());
    LineRenderer* l = s.line(Color(0.2f, 0.8f, 0.2f));
    canvas->bake(*l);
    s.h.engine().destroy(&l->object());
    EXPECT_GT(differentPixels(blank, s.frame()), 3000);
    canvas->clear();
    EXPECT_TRUE(canvas->isEmpty());
    EXPECT_TRUE(canvas->bounds().empty());
    EXPECT_EQ(differentPixels(blank, s.frame()), 0);
    EXPECT_EQ(canvas->colorAt({0.1f, 0.4f}), Color::clear());
    // Painting again after a clear works as the first time.
    LineRenderer* again = s.line(Color(0.2f, 0.8f, 0.2f));
    canvas->bake(*again);
    EXPECT_GT(canvas->colorAt({0.1f, 0.4f}).a, 0.99f);
}

TEST(PaintCanvas, SoftPaintKeepsItsColourAndLayersOverOlderPaint) {
    CanvasScene s;
    PaintCanvas* canvas = s.canvas();
    auto* stroke = s.h.engine().create("stroke")->add<LineRenderer>();
    stroke->setPositions({{-0.8f, 0, 0}, {0.8f, 0, 0}});
    stroke->setWidth(0.4f);
    stroke->setColor(Color(1, 0, 0, 0.5f));
    canvas->bake(*stroke);
    Color c = canvas->colorAt({0, 0});
    // Not darkened towards black by the transparent canvas under it.
    EXPECT_NEAR(c.r, 1.0f, 0.01f);
    EXPECT_NEAR(c.g, 0.0f, 0.01f);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
    // Half blue over half red: alpha 0.75, a third red, two thirds blue.
    stroke->setColor(Color(0, 0, 1, 0.5f));
    canvas->bake(*stroke);
    c = canvas->colorAt({0, 0});
    EXPECT_NEAR(c.a, 0.75f, 0.01f);
    EXPECT_NEAR(c.r, 1.0f / 3.0f, 0.02f);
    EXPECT_NEAR(c.b, 2.0f / 3.0f, 0.02f);
}

TEST(PaintCanvas, PaintOutsideTheAreaIsCutOffAndOddInputIsHarmless) {
    CanvasScene s;
    PaintCanvas* canvas = s.canvas({-0.5f, -0.5f, 1, 1});
    auto* l = s.h.engine().create("line")->add<LineRenderer>();
    l->setPositions({{-3, 0, 0}, {3, 0, 0}});
    l->setWidth(0.2f);
    l->setColor(Color(0, 0, 0));
    canvas->bake(*l);
    EXPECT_GT(canvas->colorAt({0.2f, 0}).a, 0.99f);
    EXPECT_EQ(canvas->colorAt({0.7f, 0}), Color::clear());
    l->setEnabled(false);
    std::vector<uint8_t> f = s.frame();
    size_t inside = (size_t(100) * 200 + 120) * 4, outside = (size_t(100) * 200 + 170) * 4;
    EXPECT_LT(f[inside], 20);
    EXPECT_GT(f[outside], 200);

    // Far away, empty, broken indices, no area: nothing happens, nothing breaks.
    l->setPositions({{50, 50, 0}, {60, 50, 0}});
    canvas->bake(*l);
    canvas->bakeTriangles({}, {});
    canvas->bakeTriangles({{{0, 0, 0}, Color::white(), {}}}, {0, 7, -2});
    PaintCanvas* none = s.h.engine().create("none")->add<PaintCanvas>();
    none->bake(*l);
    EXPECT_TRUE(none->isEmpty());
    none->clear();
    s.frame();
    EXPECT_EQ(s.h.errors(), "");
}

}  // namespace
