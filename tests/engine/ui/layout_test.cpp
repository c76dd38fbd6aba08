// Interface rectangles: anchors, pivots and canvas scaling on different screens.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "support/headless.h"

namespace {

using namespace eng;

struct LayoutCase {
    const char* name;
    int w, h;
    float match;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect screen;  // expected, pixels from the bottom left
};

class Anchors : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Anchors, PlaceTheRectangleOnScreen) {
    const LayoutCase& c = GetParam();
    testkit::Headless h({.width = c.w, .height = c.h});
    Object* co = h.engine().create("Canvas");
    auto* canvas = co->add<Canvas>();
    canvas->setMatchWidthOrHeight(c.match);
    Object* o = h.engine().create("element", co);
    auto* rt = o->add<RectTransform>();
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setAnchoredPosition(c.position);
    rt->setSizeDelta(c.size);
    Rect r = rt->screenRect();
    EXPECT_NEAR(r.x, c.screen.x, 0.05f) << c.name;
    EXPECT_NEAR(r.y, c.screen.y, 0.05f) << c.name;
    EXPECT_NEAR(r.w, c.screen.w, 0.05f) << c.name;
    EXPECT_NEAR(r.h, c.screen.h, 0.05f) << c.name;
}

// Reference 1920x1080. Matching width on 1280x1024 scales by 2/3: the canvas is 1920x1536 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, Anchors,
    ::testing::Values(
        LayoutCase{"top right corner 1920x1080", 1920, 1080, 0, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100},
                   {1700, 950, 200, 100}},
        LayoutCase{"top right corner 1280x1024", 1280, 1024, 0, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100},
                   {1133.333f, 937.333f, 133.333f, 66.667f}},
        LayoutCase{"stretched bottom half 1920x1080", 1920, 1080, 0, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, -20},
                   {20, 10, 1880, 520}},
        LayoutCase{"stretched bottom half 1280x1024", 1280, 1024, 0, {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, -20},
                   {13.333f, 6.667f, 1253.333f, 498.667f}},
        LayoutCase{"centre, pivot bottom left 1280x720", 1280, 720, 0.5f, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 60},
                   {300, 150}, {660, 400, 200, 100}},
        LayoutCase{"match height 1280x1024", 1280, 1024, 1, {0, 1}, {0, 1}, {0, 1}, {277, -531}, {100, 100},
                   {262.637f, 425.719f, 94.815f, 94.815f}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Layout, NestedRectanglesAndExternalMovesFollowTheAnchoredPosition) {
    testkit::Headless h({.width = 1920, .height = 1080});
    Object* co = h.engine().create("Canvas");
    co->add<Canvas>();
    Object* p = h.engine().create("parent", co);
    auto* prt = p->add<RectTransform>();
    prt->setPivot({0, 0});
    prt->setSizeDelta({800, 400});
    Object* c = h.engine().create("child", p);
    auto* crt = c->add<RectTransform>();
    crt->setAnchoredPosition({100, 0});
    Rect r = crt->screenRect();
    EXPECT_NEAR(r.x, 1410, 0.01f);
    EXPECT_NEAR(r.y, 690, 0.01f);
    // A tween moving the object moves its anchored position along.
    c->setLocalPosition(c->localPosition() + Vec3{50, 10, 0});
    EXPECT_EQ(crt->anchoredPosition(), (Vec2{150, 10}));
    h.frames(1);
    EXPECT_NEAR(crt->screenRect().x, 1460, 0.01f);
    // Sizing with stretched anchors.
    crt->setAnchors({0, 0}, {1, 1});
    crt->setSize({300, 200});
    EXPECT_EQ(crt->sizeDelta(), (Vec2{-500, -200}));
    EXPECT_EQ(crt->size(), (Vec2{300, 200}));
}

TEST(Layout, CameraCanvasCoversWhatTheCameraShows) {
    testkit::Headless h({.width = 1280, .height = 720});
    Object* camObj = h.engine().create("Main Camera");
    camObj->setPosition({3, 2, -10});
    auto* cam = camObj->add<Camera>();
    cam->setOrthographicSize(5);
    Object* co = h.engine().create("Canvas");
    auto* canvas = co->add<Canvas>();
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    canvas->setPlaneDistance(10);
    Object* o = h.engine().create("full", co);
    auto* rt = o->add<RectTransform>();
    rt->fillParent();
    Vec3 corners[4];
    rt->worldCorners(corners);
    Rect vis = cam->visibleWorldRect();
    EXPECT_NEAR(corners[0].x, vis.x, 1e-3f);
    EXPECT_NEAR(corners[0].y, vis.y, 1e-3f);
    EXPECT_NEAR(corners[2].x, vis.xMax(), 1e-3f);
    EXPECT_NEAR(corners[2].y, vis.yMax(), 1e-3f);
    EXPECT_NEAR(corners[0].z, 0, 1e-3f);  // ten units in front of the camera
    Rect sr = rt->screenRect();
    EXPECT_NEAR(sr.w, 1280, 0.05f);
    EXPECT_NEAR(sr.h, 720, 0.05f);
}

TEST(Layout, ImageKeepsAspectAndSetsNativeSize) {
    testkit::Headless h({.width = 1920, .height = 1080});
    Object* co = h.engine().create("Canvas");
    co->add<Canvas>();
    Object* o = h.engine().create("image", co);
    auto* img = o->add<Image>();
    img->setSprite(Sprite::fromTexture(Texture::create(200, 100, Color::white())));
    img->setNativeSize();
    EXPECT_EQ(img->rectTransform()->size(), (Vec2{200, 100}));
    EXPECT_EQ(img->preferredSize(), (Vec2{200, 100}));
}

}  // namespace
