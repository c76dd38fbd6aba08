#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "computer/computer_builder.h"
#include "computer/screen_camera.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "localisation/multilanguage_manager.h"
#include "presentation/camera_components.h"
#include "support/headless.h"

using eng::Vec2;
using eng::Vec3;

namespace {

// The pretend computer showing its desktop screen, with a world of its own on the lit screen.
struct LitScreen {
    testkit::Headless h;
    computer::Computer pc;
    computer::ScreenWorld world;
    eng::Camera* room = nullptr;

    explicit LitScreen(int width = 1280, int height = 720)
        : h({.fps = 60, .width = width, .height = height, .lang = "en"}) {
        Model::MultilanguageManager::Init(h.engine());
        eng::Object* cam = h.engine().create("Main Camera");
        cam->tag = "MainCamera";
        cam->setLocalPosition({0, 0, -10});
        room = cam->add<eng::Camera>();
        room->setOrthographicSize(5.4f);
        room->setBackgroundColor(eng::Color::rgba8(0, 0, 0));
        cam->add<AdaptativeCameraLandscape>();
        pc = computer::buildComputer(h.engine(), {.backgroundPicture = "", .loadContent = false});
        world = computer::makeScreenWorld(h.engine(), pc.device(GameUI::Device::Screen), 12.48f,
                                          eng::Color::rgba8(0, 0, 255));
        pc.gameUI->selectDevice(GameUI::Device::Screen);
        h.frames(2);
    }

    const computer::Device& device() const { return pc.device(GameUI::Device::Screen); }
    // The lit screen's corners as the room's camera shows them, in pixels.
    eng::Rect expectedPixels() const {
        Vec2 half = device().screenSize * 0.5f;
        Vec3 lo = room->worldToScreen(device().screen->transformPoint({-half.x, -half.y, 0}));
        Vec3 hi = room->worldToScreen(device().screen->transformPoint({half.x, half.y, 0}));
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    eng::Color pixel(Vec2 screen) {
        h.engine().system<eng::Renderer>().drawFrame(true);
        SDL_Surface* surf = h.display().surface();
        int x = int(screen.x), y = surf->h - 1 - int(screen.y);
        Uint32 v = 0;
        SDL_LockSurface(surf);
        std::memcpy(&v, static_cast<uint8_t*>(surf->pixels) + y * surf->pitch + x * surf->format->BytesPerPixel,
                    surf->format->BytesPerPixel);
        SDL_UnlockSurface(surf);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, surf->format, &r, &g, &b, &a);
        return eng::Color::rgba8(r, g, b, a);
    }
};

eng::Sprite solid(eng::Color c) { return eng::Sprite::fromTexture(eng::Texture::create(8, 8, c), {0.5f, 0.5f}, 8); }

void expectRect(eng::Rect a, eng::Rect b) {
    EXPECT_NEAR(a.x, b.x, 1.5f);
    EXPECT_NEAR(a.y, b.y, 1.5f);
    EXPECT_NEAR(a.w, b.w, 1.5f);
    EXPECT_NEAR(a.h, b.h, 1.5f);
}

}  // namespace

TEST(ScreenCamera, ViewportFollowsTheLitScreenOnWideAndTallScreens) {
    for (auto size : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{800, 1280}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        LitScreen s(size.first, size.second);
        eng::Camera* cam = s.world.screenCamera->camera.get();
        eng::Rect want = s.expectedPixels();
        expectRect(cam->pixelRect(), want);
        // The world's width fills the lit screen: as many world units across as asked.
        EXPECT_NEAR(cam->pixelRect().w / cam->pixelsPerUnit(), 12.48f, 0.01f);
        EXPECT_GT(cam->depth(), s.room->depth());
        EXPECT_FALSE(s.room->draws(computer::ScreenCamera::LAYER));
        EXPECT_TRUE(cam->draws(computer::ScreenCamera::LAYER));
        EXPECT_FALSE(cam->draws(0));
        EXPECT_EQ(s.h.errors(), "");
    }
}

TEST(ScreenCamera, FollowsTheScreenWhenTheWindowChangesAndHidesWithTheDevice) {
    LitScreen s;
    eng::Camera* cam = s.world.screenCamera->camera.get();
    s.h.engine().setScreenSize(1024, 768);
    s.h.frames(3);
    expectRect(cam->pixelRect(), s.expectedPixels());
    // Another device: nothing of the world is drawn.
    s.pc.gameUI->selectDevice(GameUI::Device::Tablet);
    s.h.frames(1);
    EXPECT_LT(cam->pixelRect().w, 1);
    s.pc.gameUI->selectDevice(GameUI::Device::Screen);
    s.h.frames(1);
    expectRect(cam->pixelRect(), s.expectedPixels());
}

TEST(ScreenCamera, DrawsItsLayerOnlyInsideTheLitScreen) {
    LitScreen s;
    // A red square larger than the screen's world, on the world's layer.
    eng::Object* red = s.h.engine().create("Red", s.world.root);
    auto* sr = red->add<eng::SpriteRenderer>();
    sr->setSprite(solid(eng::Color::rgba8(255, 0, 0)));
    red->setLocalScale(Vec3{3000, 3000, 1});
    computer::setLayerTree(s.world.root);
    // The same square in the room, on the screen's layer: the room's camera leaves it out.
    eng::Object* roomRed = s.h.engine().create("RoomRed");
    roomRed->add<eng::SpriteRenderer>()->setSprite(solid(eng::Color::rgba8(255, 0, 0)));
    roomRed->setLocalScale(Vec3{3000, 3000, 1});
    roomRed->layer = computer::ScreenCamera::LAYER;
    s.h.frames(1);
    eng::Rect lit = s.expectedPixels();
    eng::Color inside = s.pixel(lit.center());
    EXPECT_GT(inside.r, 0.9f);
    EXPECT_LT(inside.b, 0.1f);
    eng::Color outside = s.pixel({lit.x - 30, lit.center().y});
    EXPECT_LT(outside.r, 0.5f);
}

TEST(ScreenCamera, TapsOnTheLitScreenReachTheScreensWorld) {
    LitScreen s;
    eng::Object* thing = s.h.engine().create("Thing", s.world.root);
    thing->setLocalPosition({3, -1, 0});
    thing->add<eng::BoxCollider2D>()->setSize({1, 1});
    computer::setLayerTree(s.world.root);
    std::vector<computer::ScreenTouches::Touch> presses, releases;
    s.world.touches->onPress = [&](const auto& t) { presses.push_back(t); };
    s.world.touches->onRelease = [&](const auto& t) { releases.push_back(t); };
    s.h.frames(1);

    // The centre of the lit screen is the world's origin; a point 3 right and 1 down lands on the thing.
    eng::Rect lit = s.expectedPixels();
    float ppu = lit.w / 12.48f;
    Vec2 at{lit.center().x + 3 * ppu, lit.center().y - 1 * ppu};
    Vec2 worldAt = s.room->screenToWorld(at).xy();
    auto mapped = s.world.screenCamera->toScreenWorld(worldAt);
    ASSERT_TRUE(mapped);
    Vec3 origin = s.world.root->position();
    EXPECT_NEAR(mapped->x, origin.x + 3, 0.02f);
    EXPECT_NEAR(mapped->y, origin.y - 1, 0.02f);
    EXPECT_EQ(s.world.screenCamera->pick(worldAt), thing->get<eng::BoxCollider2D>());

    s.h.input().touchDown(5, at, 3);
    s.h.frames(1);
    s.h.input().touchUp(5, at);
    s.h.frames(1);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].pointerId, 3);
    EXPECT_EQ(presses[0].collider, thing->get<eng::BoxCollider2D>());
    ASSERT_EQ(releases.size(), 1u);

    // Off the lit screen: nothing, and the room's taps never pick the world's colliders.
    Vec2 off = s.room->screenToWorld(Vec2{lit.x - 20, lit.center().y}).xy();
    EXPECT_FALSE(s.world.screenCamera->toScreenWorld(off));
    EXPECT_EQ(s.world.screenCamera->pick(off), nullptr);
    EXPECT_EQ(s.h.engine().system<eng::PointerEvents2D>().pick(thing->position().xy()), nullptr);
    // An empty spot of the lit screen is a press with no collider.
    s.h.input().touchDown(6, lit.center(), 0);
    s.h.frames(1);
    s.h.input().touchUp(6, lit.center());
    s.h.frames(1);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].collider, nullptr);
}

TEST(ScreenCamera, TheRoomPicksTheLayerAgainOnceTheScreensWorldIsGone) {
    LitScreen s;
    auto& pointers = s.h.engine().system<eng::PointerEvents2D>();
    EXPECT_EQ(pointers.layerMask() & (1u << computer::ScreenCamera::LAYER), 0u);
    s.h.engine().destroy(&s.world.screenCamera->object());
    s.h.frames(1);
    EXPECT_NE(pointers.layerMask() & (1u << computer::ScreenCamera::LAYER), 0u);
}
