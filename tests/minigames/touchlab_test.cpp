#include <gtest/gtest.h>

#include <string>

#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/services/device.h"
#include "engine/ui/rect_transform.h"
#include "input/touch_handler_interface.h"
#include "minigames/touchlab/touchlab.h"
#include "minigames/touchlab/touchlab_scene.h"
#include "presentation/camera_components.h"
#include "support/headless.h"

namespace {

struct Lab {
    testkit::Headless h;
    touchlab::GameControllerTouchLab* game = nullptr;
    eng::Camera* cam = nullptr;

    explicit Lab(testkit::HeadlessOptions o = {}) : h(o) {
        h.engine().setBuildList({{"TouchLabLandscape", touchlab::buildTouchLabScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        game = h.engine().findComponent<touchlab::GameControllerTouchLab>();
        cam = eng::Camera::main(h.engine());
    }
    eng::Object* find(const char* name) { return h.engine().find(name); }
    eng::Vec2 screenOf(eng::Object* o) { return cam->worldToScreen(o->position()).xy(); }
    int clips(const std::string& path) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    void tapOn(eng::Object* o, int finger = 0) {
        h.input().touchDown(500 + finger, screenOf(o), finger);
        h.frames(1);
        h.input().touchUp(500 + finger, screenOf(o));
        h.frames(1);
    }
};

TEST(TouchLab, StartsWithItsControllerCameraAndHomeButton) {
    Lab lab;
    ASSERT_NE(lab.game, nullptr);
    ASSERT_NE(lab.cam, nullptr);
    EXPECT_EQ(lab.clips("Sounds/magic"), 1);  // the welcome, from Init
    EXPECT_NE(lab.cam->object().get<AdaptativeCameraLandscape>(), nullptr);
    EXPECT_NEAR(lab.cam->orthographicSize(), 5.4f, 1e-4);
    eng::Object* home = lab.find("scene-home-btn");
    ASSERT_NE(home, nullptr);
    auto* rt = home->get<eng::RectTransform>();
    EXPECT_EQ(rt->anchorMin(), (eng::Vec2{0, 1}));
    EXPECT_NEAR(rt->anchoredPosition().x, 277, 1e-3);
    EXPECT_NEAR(rt->anchoredPosition().y, -531, 1e-3);
    EXPECT_FLOAT_EQ(home->localScale().x, 2.4f);
    EXPECT_EQ(lab.h.errors(), "");
}

TEST(TouchLab, TouchedToysAnswerWithMotionAndSound) {
    Lab lab;
    lab.h.seconds(1);
    eng::Object* teddy = lab.find("teddy");
    lab.tapOn(teddy);
    lab.h.seconds(0.1);
    EXPECT_GT(teddy->localScale().x, 1.05f);
    EXPECT_EQ(lab.clips("Sounds/squeak"), 1);
    EXPECT_EQ(lab.h.engine().system<eng::Device>().vibrations(), 1);

    eng::Object* gift = lab.find("gift");
    lab.tapOn(gift);
    EXPECT_EQ(lab.clips("Sounds/pop"), 1);
    int bursting = 0;
    for (auto* ps : lab.h.engine().findComponents<eng::ParticleSystem>()) bursting += ps->isPlaying();
    EXPECT_EQ(bursting, 1);

    lab.tapOn(lab.find("wall-star"));
    EXPECT_EQ(lab.clips("Sounds/sparkle"), 1);
    lab.h.seconds(1);
    EXPECT_NEAR(teddy->localScale().x, 1, 1e-3);
    EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());
    EXPECT_EQ(lab.h.errors(), "");
}

TEST(TouchLab, TheMouseDragsTheDuck) {
    Lab lab;
    eng::Object* duck = lab.find("duck");
    eng::Vec2 from = lab.screenOf(duck);
    auto& in = lab.h.input();
    in.mouseButton(0, true, from);
    lab.h.frames(1);
    EXPECT_TRUE(duck->get<DragGameObject>()->isTouch());
    for (int i = 1; i <= 10; ++i) {
        in.mouseMove(from + eng::Vec2{float(i) * 20, float(i) * 15});
        lab.h.frames(1);
    }
    in.mouseButton(0, false, from + eng::Vec2{200, 150});
    lab.h.frames(2);
    EXPECT_NEAR(lab.screenOf(duck).x, from.x + 200, 1);
    EXPECT_NEAR(lab.screenOf(duck).y, from.y + 150, 1);
    EXPECT_EQ(lab.clips("Sounds/squeak"), 1);  // the grab
    EXPECT_EQ(lab.clips("Sounds/land"), 1);    // the drop
}

TEST(TouchLab, TheBallIsThrownAndStaysInTheRoom) {
    Lab lab;
    lab.h.seconds(1);  // settled on the floor
    eng::Object* ball = lab.find("ball");
    auto* rb = ball->get<eng::Rigidbody2D>();
    eng::Vec2 at = lab.screenOf(ball);
    lab.h.input().touchDown(7, at, 0);
    lab.h.frames(1);
    for (int i = 1; i <= 6; ++i) {
        lab.h.input().touchMove(7, at + eng::Vec2{-float(i) * 8, float(i) * 14});
        lab.h.frames(1);
    }
    lab.h.input().touchUp(7, at + eng::Vec2{-48, 84});
    lab.h.frames(1);
    EXPECT_LT(rb->velocity().x, -1);
    EXPECT_GT(rb->velocity().y, 1);
    EXPECT_EQ(lab.clips("Sounds/whoosh"), 1);
    lab.h.seconds(6);
    eng::Vec3 p = ball->position();
    EXPECT_GT(p.x, -9.6f);
    EXPECT_LT(p.x, 9.6f);
    EXPECT_GT(p.y, -5.4f);
    EXPECT_GE(lab.clips("Sounds/boing"), 1);  // it landed
}

TEST(TouchLab, RestartPutsToysBackAndExitStopsTheDecorations) {
    Lab lab;
    eng::Object* duck = lab.find("duck");
    eng::Vec3 home = duck->position();
    duck->setPosition({0, 0, home.z});
    lab.game->Restart();
    EXPECT_EQ(duck->position(), home);
    eng::Object* heli = lab.find("helicopter");
    eng::Object* mobile = lab.find("mobile");
    lab.h.seconds(3);  // a flight's first half stroke has no stored tween to pause
    lab.game->Exit();
    lab.h.seconds(0.5);
    float x = heli->position().x;
    float angle = mobile->euler().z;
    lab.h.seconds(1);
    EXPECT_FLOAT_EQ(heli->position().x, x);
    EXPECT_FLOAT_EQ(mobile->euler().z, angle);
    EXPECT_FALSE(lab.find("room"));  // the panel is hidden
}

TEST(TouchLab, SurvivesRandomChildTouchesOnEveryScreenShape) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1560, 720}, std::pair{800, 800}}) {
        Lab lab({.width = w, .height = hgt});
        auto& rnd = lab.h.engine().random();
        for (int i = 0; i < 240; ++i) {
            int finger = rnd.range(0, 3);
            eng::Vec2 p{rnd.range(0.0f, float(w)), rnd.range(0.0f, float(hgt))};
            switch (rnd.range(0, 4)) {
                case 0: lab.h.input().touchDown(900 + finger, p, finger); break;
                case 1: lab.h.input().touchMove(900 + finger, p); break;
                case 2: lab.h.input().touchUp(900 + finger, p); break;
                default: lab.h.input().mouseButton(0, rnd.range(0, 2) == 0, p); break;
            }
            lab.h.frames(1);
        }
        for (int f = 0; f < 3; ++f) lab.h.input().touchUp(900 + f, {0, 0});
        lab.h.input().mouseButton(0, false, {0, 0});
        lab.h.frames(3);
        EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty()) << w << "x" << hgt;
        EXPECT_EQ(lab.h.errors(), "") << w << "x" << hgt;
    }
}

}  // namespace
