#pragma once
// A headless world for touch tests: the shared dispatcher, a camera at the origin showing 5 units
// above and below (72 pixels per unit on 1280 x 720), touches given in world points.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "input/touch_handler_extended.h"
#include "support/headless.h"

namespace {

// A camera at the origin showing 5 units above and below: 72 pixels per unit on 1280 x 720.
struct World : ::testing::Test {
    testkit::Headless h;
    eng::Camera* cam = nullptr;
    void SetUp() override {
        TouchHandlerExtended::Init(h.engine());
        eng::Object* c = h.engine().create("Main Camera");
        c->setPosition({0, 0, -10});
        cam = c->add<eng::Camera>();
        cam->setOrthographicSize(5);
    }
    void TearDown() override { EXPECT_EQ(h.errors(), ""); }
    eng::Vec2 screen(eng::Vec2 w) { return cam->worldToScreen({w.x, w.y, 0}).xy(); }
    void down(int finger, eng::Vec2 w) { h.input().touchDown(100 + finger, screen(w), finger); }
    void move(int finger, eng::Vec2 w) { h.input().touchMove(100 + finger, screen(w)); }
    void up(int finger, eng::Vec2 w) { h.input().touchUp(100 + finger, screen(w)); }

    template <class T>
    T* touchable(const std::string& name, eng::Vec2 at, float z = 0, eng::Vec2 size = {2, 2}) {
        eng::Object* o = h.engine().create(name);
        o->setPosition({at.x, at.y, z});
        o->add<eng::BoxCollider2D>()->setSize(size);
        return o->add<T>();
    }
};

}  // namespace
