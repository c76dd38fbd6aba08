// Screen <-> world through cameras with offset viewports.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "support/headless.h"

namespace {

using namespace eng;

struct ViewCase {
    const char* name;
    int w, h;
    Vec3 camPos;
    float size;
    Rect viewport;
    Vec2 screen;     // pixels, origin bottom left
    Vec2 world;      // expected
};

class ScreenToWorld : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ScreenToWorld, MapsAndComesBack) {
    const ViewCase& c = GetParam();
    testkit::Headless h({.width = c.w, .height = c.h});
    Object* o = h.engine().create("cam");
    o->setPosition(c.camPos);
    auto* cam = o->add<Camera>();
    cam->setOrthographicSize(c.size);
    cam->setViewport(c.viewport);
    Vec3 w = cam->screenToWorld(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-3f) << c.name;
    EXPECT_NEAR(w.y, c.world.y, 1e-3f) << c.name;
    Vec3 back = cam->worldToScreen(w);
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f) << c.name;
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f) << c.name;
}

// 800x600 screen. Viewport (0.25, 0.1, 0.5, 0.8) is 400x480 pixels from (200, 60): ortho 3 gives 80 px
// per unit; its centre (400, 300) shows the camera's position.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenToWorld,
    ::testing::Values(
        ViewCase{"full screen centre", 800, 600, {0, 0, -10}, 5, {0, 0, 1, 1}, {400, 300}, {0, 0}},
        ViewCase{"full screen corner", 800, 600, {0, 0, -10}, 5, {0, 0, 1, 1}, {0, 0}, {-6.6667f, -5}},
        ViewCase{"moved camera", 800, 600, {2, 1, -10}, 5, {0, 0, 1, 1}, {800, 600}, {8.6667f, 6}},
        ViewCase{"offset viewport centre", 800, 600, {2, 1, -10}, 3, {0.25f, 0.1f, 0.5f, 0.8f}, {400, 300}, {2, 1}},
        ViewCase{"offset viewport corner", 800, 600, {2, 1, -10}, 3, {0.25f, 0.1f, 0.5f, 0.8f}, {200, 60}, {-0.5f, -2}},
        ViewCase{"outside the viewport", 800, 600, {2, 1, -10}, 3, {0.25f, 0.1f, 0.5f, 0.8f}, {0, 0}, {-3, -2.75f}},
        ViewCase{"side bars", 2400, 1080, {0, 0, -10}, 5.4f, {0.1f, 0, 0.8f, 1}, {240, 0}, {-9.6f, -5.4f}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Camera, ViewportFractionsAndVisibleRect) {
    testkit::Headless h({.width = 800, .height = 600});
    Object* o = h.engine().create("cam");
    o->setPosition({2, 1, -10});
    auto* cam = o->add<Camera>();
    cam->setOrthographicSize(3);
    cam->setViewport({0.25f, 0.1f, 0.5f, 0.8f});
    EXPECT_EQ(cam->pixelRect(), (Rect{200, 60, 400, 480}));
    EXPECT_NEAR(cam->aspect(), 400.0f / 480.0f, 1e-5f);
    Rect vis = cam->visibleWorldRect();
    EXPECT_NEAR(vis.x, -0.5f, 1e-4f);
    EXPECT_NEAR(vis.w, 5.0f, 1e-4f);
    EXPECT_NEAR(vis.h, 6.0f, 1e-4f);
    Vec3 vp = cam->worldToViewport({2, 1, 0});
    EXPECT_NEAR(vp.x, 0.5f, 1e-5f);
    EXPECT_NEAR(vp.y, 0.5f, 1e-5f);
    EXPECT_NEAR(vp.z, 10.0f, 1e-5f);  // distance in front of the camera
    Vec3 w = cam->viewportToWorld({1, 1, 10});
    EXPECT_NEAR(w.x, 4.5f, 1e-4f);
    EXPECT_NEAR(w.y, 4.0f, 1e-4f);
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
}

TEST(Camera, ViewportOutsideTheScreenIsClamped) {
    testkit::Headless h({.width = 100, .height = 100});
    auto* cam = h.engine().create("cam")->add<Camera>();
    cam->setViewport({-0.5f, 0.5f, 1, 1});
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 50, 50, 50}));
}

}  // namespace
