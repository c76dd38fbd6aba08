// What canvases and labels put on the screen.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "support/headless.h"

namespace {

using namespace eng;

struct Shot {
    SDL_Surface* s = nullptr;
    Shot(testkit::Headless& h, const std::string& name) {
        std::string path = h.dataDir() + "/" + name + ".png";
        if (!h.display().saveScreenshot(path)) return;
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // From the bottom left, as screen positions.
    SDL_Color at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

RectTransform* element(Engine& e, Object* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object* o = e.create("element", parent);
    auto* rt = o->add<RectTransform>();
    rt->setAnchor(anchor);
    rt->setAnchoredPosition(pos);
    rt->setSizeDelta(size);
    return rt;
}

TEST(CanvasDrawing, ImagesTextAndClipping) {
    testkit::Headless h({.width = 480, .height = 270});  // a quarter of the reference size
    Engine& e = h.engine();
    Object* camObj = e.create("Main Camera");
    camObj->setPosition({0, 0, -10});
    camObj->add<Camera>()->setBackgroundColor(Color(0, 0, 0));
    Object* co = e.create("Canvas");
    co->add<Canvas>();
    // A red image at the bottom-left corner, 400x200 units (100x50 pixels).
    auto* a = element(e, co, {0, 0}, {200, 100}, {400, 200});
    a->object().add<Image>()->setColor(Color(1, 0, 0));
    // A sliced rounded panel at the top right.
    auto* b = element(e, co, {1, 1}, {-200, -100}, {400, 200});
    auto* bi = b->object().add<Image>();
    bi->setSprite(shapes::roundedRectSprite(64, 64, 24, Color::white()));
    bi->setType(ImageType::Sliced);
    bi->setColor(Color(0, 1, 0));
    // A clipping window in the middle with a big blue child.
    auto* w = element(e, co, {0.5f, 0.5f}, {0, 0}, {200, 200});
    w->object().add<RectMask>();
    auto* big = element(e, &w->object(), {0.5f, 0.5f}, {0, 0}, {1000, 1000});
    big->object().add<Image>()->setColor(Color(0, 0, 1));
    // White text at the bottom right.
    auto* t = element(e, co, {1, 0}, {-300, 100}, {600, 200});
    auto* text = t->object().add<Text>();
    text->setText("Olá");
    text->setFontSize(150);
    text->setAlignment(TextAnchor::MiddleCenter);
    text->setColor(Color::white());
    h.frames(1);
    Shot s(h, "canvas");
    ASSERT_NE(s.s, nullptr);
    EXPECT_EQ(s.at(50, 25).r, 255);    // red image
    EXPECT_EQ(s.at(105, 25).r, 0);     // beside it
    EXPECT_EQ(s.at(430, 245).g, 255);  // middle of the green panel
    EXPECT_EQ(s.at(479, 269).g, 0);    // its cut corner
    EXPECT_EQ(s.at(240, 135).b, 255);  // inside the window
    EXPECT_EQ(s.at(240, 170).b, 0);    // the child clipped away outside it
    int lit = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 330; x < 480; ++x) lit += s.at(x, y).r > 200 && s.at(x, y).g > 200;
    EXPECT_GT(lit, 200) << h.errors();  // the label's strokes
}

TEST(CanvasDrawing, AGroupFadesEverythingBelowIt) {
    testkit::Headless h({.width = 100, .height = 100});
    Engine& e = h.engine();
    Object* co = e.create("Canvas");
    co->add<Canvas>()->setScaleMode(ScaleMode::ConstantPixelSize);
    auto* a = element(e, co, {0.5f, 0.5f}, {0, 0}, {100, 100});
    a->object().add<Image>()->setColor(Color(1, 1, 1));
    a->object().add<CanvasGroup>()->setAlpha(0.5f);
    h.frames(1);
    Shot s(h, "group");
    ASSERT_NE(s.s, nullptr);
    EXPECT_NEAR(s.at(50, 50).r, 128, 2);
}

TEST(WorldText, ALabelDrawsItsWordsInTheWorld) {
    testkit::Headless h({.width = 200, .height = 100});
    Engine& e = h.engine();
    Object* camObj = e.create("Main Camera");
    camObj->setPosition({0, 0, -10});
    auto* cam = camObj->add<Camera>();
    cam->setOrthographicSize(1);
    cam->setBackgroundColor(Color(0, 0, 0));
    Object* o = e.create("label");
    o->setPosition({0.5f, 0, 0});
    auto* label = o->add<TextLabel>();
    label->setText("<color=#FFFF00>Sí</color>");
    label->setFontSize(80);
    h.frames(1);
    Shot s(h, "label");
    ASSERT_NE(s.s, nullptr);
    int leftLit = 0, rightLit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            SDL_Color c = s.at(x, y);
            bool yellow = c.r > 200 && c.g > 200 && c.b < 80;
            (x < 100 ? leftLit : rightLit) += yellow;
        }
    EXPECT_EQ(leftLit, 0);  // the label sits right of the centre
    EXPECT_GT(rightLit, 100) << h.errors();
    Bounds b = label->bounds();
    EXPECT_GT(b.min.x, 0.0f);
    EXPECT_LT(b.min.x, 0.5f);
}

}  // namespace
