#include <gtest/gtest.h>

#include "engine/input/pointer2d.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

using namespace eng;

namespace {

// Notes every pointer event of its object as "name:event".
class Journal : public Component, public PointerListener2D {
public:
    std::vector<std::string>* out = nullptr;
    std::vector<Vec2> drags;
    std::function<void()> onDown;
    void note(const char* what) { out->push_back(object().name + ":" + what); }
    void onPointerDown2D(const PointerEvent2D&) override {
        note("down");
        if (onDown) onDown();
    }
    void onPointerUp2D(const PointerEvent2D&) override { note("up"); }
    void onPointerUpAsButton2D(const PointerEvent2D&) override { note("click"); }
    void onPointerDrag2D(const PointerEvent2D& e) override {
        note("drag");
        drags.push_back(e.worldDelta);
    }
    void onPointerEnter2D(const PointerEvent2D&) override { note("enter"); }
    void onPointerExit2D(const PointerEvent2D&) override { note("exit"); }
};

// A camera of size 5 at the origin: 72 pixels per unit on a 1280 x 720 screen.
struct Scene {
    testkit::Headless h{{.fps = 50}};
    std::vector<std::string> log;
    Scene() {
        Object* cam = h.engine().create("Main Camera");
        cam->setPosition({0, 0, -10});
        cam->add<Camera>()->setOrthographicSize(5);
    }
    Journal* box(const std::string& name, Vec3 pos, int sortingOrder = 0, const char* layer = nullptr) {
        Object* o = h.engine().create(name);
        o->setPosition(pos);
        o->add<BoxCollider2D>()->setSize({2, 2});
        auto* r = o->add<SpriteRenderer>();
        r->setSortingOrder(sortingOrder);
        if (layer) r->setSortingLayerName(layer);
        auto* j = o->add<Journal>();
        j->out = &log;
        return j;
    }
    // World point to the screen fractions (from the top left) that tests feed.
    static float fx(float x) { return 0.5f + x * 72 / 1280; }
    static float fy(float y) { return 0.5f - y * 72 / 720; }
    void tap(Vec2 w) { h.tap(fx(w.x), fy(w.y)); }
};

}  // namespace

struct TopCase {
    const char* name;
    Vec3 aPos, bPos;
    int aOrder, bOrder;
    const char* aLayer;
    const char* winner;
};

class TopCases : public ::testing::TestWithParam<TopCase> {};

TEST_P(TopCases, ThePressGoesToTheTopCollider) {
    const TopCase& c = GetParam();
    Scene s;
    s.box("a", c.aPos, c.aOrder, c.aLayer);
    s.box("b", c.bPos, c.bOrder);
    s.tap({0.5f, 0.5f});
    std::string w = c.winner;
    EXPECT_EQ(s.log, (std::vector<std::string>{w + ":enter", w + ":down", w + ":up", w + ":click", w + ":exit"})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pointer2D, TopCases,
                         ::testing::Values(TopCase{"order", {0, 0, 0}, {1, 1, 0}, 5, 0, nullptr, "a"},
                                           TopCase{"order wins over recency", {0, 0, 0}, {1, 1, 0}, 0, 3, nullptr, "b"},
                                           TopCase{"layer wins over order", {0, 0, 0}, {1, 1, 0}, -10, 100, "FrontUI", "a"},
                                           TopCase{"nearer z", {0, 0, -1}, {1, 1, 0}, 0, 0, nullptr, "a"},
                                           TopCase{"newest on ties", {0, 0, 0}, {1, 1, 0}, 0, 0, nullptr, "b"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(Pointer2D, DragSlideOffAndReleaseElsewhere) {
    Scene s;
    Journal* a = s.box("a", {0, 0, 0});
    s.box("b", {4, 0, 0});
    s.h.touchDown(0, Scene::fx(0), Scene::fy(0));
    s.h.frames(1);
    s.h.touchMove(0, Scene::fx(0.5f), Scene::fy(0));
    s.h.frames(1);
    s.h.touchMove(0, Scene::fx(4), Scene::fy(0));  // onto b
    s.h.frames(1);
    s.h.touchUp(0, Scene::fx(4), Scene::fy(0));
    s.h.frames(1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"a:enter", "a:down", "a:drag", "a:exit", "b:enter", "a:drag", "a:up", "b:exit"}));
    ASSERT_EQ(a->drags.size(), 2u);
    EXPECT_NEAR(a->drags[0].x, 0.5f, 0.02f);
    EXPECT_NEAR(a->drags[1].x, 3.5f, 0.02f);
}

TEST(Pointer2D, MouseIsPointerMinusOne) {
    Scene s;
    s.box("a", {0, 0, 0});
    auto& in = s.h.input();
    Vec2 px = s.h.screenPoint(Scene::fx(0), Scene::fy(0));
    in.mouseMove({1, 1});
    s.h.frames(1);
    EXPECT_TRUE(s.log.empty());  // the bottom-left corner is empty
    in.mouseMove(px);
    s.h.frames(1);
    in.mouseButton(0, true, px);
    s.h.frames(1);
    EXPECT_NE(s.h.engine().system<PointerEvents2D>().pressedBy(-1), nullptr);
    s.h.frames(1);
    in.mouseButton(0, false, px);
    s.h.frames(1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"a:enter", "a:down", "a:drag", "a:up", "a:click"}));
    EXPECT_EQ(s.h.engine().system<PointerEvents2D>().pressedBy(-1), nullptr);
}

TEST(Pointer2D, ObjectDestroyedWhilePressedAndIgnoredLayers) {
    Scene s;
    Journal* a = s.box("a", {0, 0, 0});
    a->onDown = [&] { s.h.engine().destroy(&a->object()); };
    Journal* hidden = s.box("hidden", {3, 0, 0});
    hidden->object().layer = kIgnoreRaycastLayer;
    Journal* off = s.box("off", {-3, 0, 0});
    off->setEnabled(false);
    s.tap({0, 0});
    s.tap({3, 0});
    s.tap({-3, 0});
    EXPECT_EQ(s.log, (std::vector<std::string>{"a:enter", "a:down"}));
    EXPECT_EQ(s.h.log().count(LogLevel::Error), 0) << s.h.errors();
}

TEST(Pointer2D, TwoFingersPressTwoObjects) {
    Scene s;
    s.box("a", {-3, 0, 0});
    s.box("b", {3, 0, 0});
    s.h.touchDown(0, Scene::fx(-3), Scene::fy(0));
    s.h.touchDown(1, Scene::fx(3), Scene::fy(0));
    s.h.frames(1);
    s.h.touchUp(1, Scene::fx(3), Scene::fy(0));
    s.h.frames(1);
    s.h.touchUp(0, Scene::fx(-3), Scene::fy(0));
    s.h.frames(1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"a:enter", "a:down", "b:enter", "b:down", "a:drag", "b:up", "b:click",
                                               "b:exit", "a:up", "a:click", "a:exit"}));
}
