// What is drawn, in which order, and the colours a headless screenshot holds.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

namespace {

using namespace eng;

Camera* makeCamera(Engine& e, float size = 5, Color clear = Color::black()) {
    Object* o = e.create("Main Camera");
    o->tag = "MainCamera";
    o->setPosition({0, 0, -10});
    auto* c = o->add<Camera>();
    c->setOrthographicSize(size);
    c->setBackgroundColor(clear);
    return c;
}

SpriteRenderer* square(Engine& e, const std::string& name, Color c, const char* layer, int order, Vec3 pos = {}) {
    Object* o = e.create(name);
    o->setPosition(pos);
    auto* r = o->add<SpriteRenderer>();
    r->setSprite(Sprite::fromTexture(Texture::create(100, 100, Color::white())));
    r->setColor(c);
    r->setSortingLayerName(layer);
    r->setSortingOrder(order);
    return r;
}

std::vector<std::string> drawnNames(Engine& e) {
    std::vector<std::string> out;
    for (Renderable* r : e.system<Renderer>().lastDrawOrder()) out.push_back(r->object().name);
    return out;
}

struct Pixels {
    SDL_Surface* s = nullptr;
    explicit Pixels(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Pixels() {
        if (s) SDL_FreeSurface(s);
    }
    // x, y from the top left, as image files.
    SDL_Color at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

void expectNear(SDL_Color got, Color want, int tolerance = 6) {
    auto b = [](float v) { return int(std::lround(v * 255)); };
    EXPECT_NEAR(got.r, b(want.r), tolerance);
    EXPECT_NEAR(got.g, b(want.g), tolerance);
    EXPECT_NEAR(got.b, b(want.b), tolerance);
}

TEST(Sorting, LayerThenOrderThenCreation) {
    testkit::Headless h;
    Engine& e = h.engine();
    makeCamera(e);
    e.system<Renderer>().setAlwaysDraw(true);
    // Made in a scrambled order; drawn Background < Default < FrontUI, then by order, then creation.
    square(e, "front", Color::white(), "FrontUI", -100);
    square(e, "default+1 first", Color::white(), "Default", 1);
    square(e, "background+50", Color::white(), "Background", 50);
    square(e, "default-3", Color::white(), "Default", -3);
    square(e, "default+1 second", Color::white(), "Default", 1);
    square(e, "background-50", Color::white(), "Background", -50);
    h.frames(1);
    std::vector<std::string> want{"background-50", "background+50", "default-3", "default+1 first", "default+1 second",
                                  "front"};
    EXPECT_EQ(drawnNames(e), want);
}

TEST(Sorting, BackIsBehindTheBackgroundAndDefaulBetweenItAndDefault) {
    testkit::Headless h;
    Engine& e = h.engine();
    makeCamera(e);
    e.system<Renderer>().setAlwaysDraw(true);
    square(e, "default", Color::white(), "Default", -100);
    square(e, "defaul", Color::white(), "Defaul", 100);
    square(e, "background", Color::white(), "Background", 100);
    square(e, "back", Color::white(), "Back", 100);
    square(e, "front", Color::white(), "FrontUI", -100);
    h.frames(1);
    std::vector<std::string> want{"back", "background", "defaul", "default", "front"};
    EXPECT_EQ(drawnNames(e), want);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
}

TEST(Sorting, FartherFirstAtEqualOrderAndUnknownLayerIsDefault) {
    testkit::Headless h;
    Engine& e = h.engine();
    makeCamera(e);
    e.system<Renderer>().setAlwaysDraw(true);
    square(e, "near", Color::white(), "Default", 0, {0, 0, -1});
    square(e, "far", Color::white(), "Default", 0, {0, 0, 2});
    auto* odd = square(e, "odd layer", Color::white(), "Nonsense", 0, {0, 0, 5});
    EXPECT_EQ(odd->sortingLayer(), sorting::Default);
    h.frames(1);
    std::vector<std::string> want{"odd layer", "far", "near"};
    EXPECT_EQ(drawnNames(e), want);
    EXPECT_NE(h.log().count(LogLevel::Warning), 0);
}

TEST(Sorting, InactiveDisabledAndOffscreenAreNotDrawn) {
    testkit::Headless h;
    Engine& e = h.engine();
    makeCamera(e);
    e.system<Renderer>().setAlwaysDraw(true);
    square(e, "shown", Color::white(), "Default", 0);
    square(e, "inactive", Color::white(), "Default", 0)->object().setActive(false);
    square(e, "disabled", Color::white(), "Default", 0)->setEnabled(false);
    square(e, "far away", Color::white(), "Default", 0, {100, 0, 0});
    square(e, "transparent", Color::clear(), "Default", 0);  // drawn (sorted) but leaves no pixels
    h.frames(1);
    std::vector<std::string> want{"shown", "transparent"};
    EXPECT_EQ(drawnNames(e), want);
}

TEST(Screenshot, SizeAndKnownPixels) {
    testkit::Headless h({.width = 320, .height = 200});
    Engine& e = h.engine();
    // 200 px high, ortho 1: 100 px per unit. A 1x1 unit square at the centre, red over blue.
    makeCamera(e, 1, Color::rgba8(20, 40, 200));
    square(e, "red", Color::rgba8(230, 30, 30), "Default", 0);
    auto* half = square(e, "green half-transparent", Color::rgba8(0, 255, 0, 128), "Default", 1, {1.0f, 0.5f, 0});
    (void)half;
    std::string path = h.dataDir() + "/shot.png";
    h.display().requestScreenshot(0.05, path);
    h.seconds(0.1);
    ASSERT_TRUE(std::filesystem::exists(path));
    Pixels px(path);
    ASSERT_NE(px.s, nullptr);
    EXPECT_EQ(px.s->w, 320);
    EXPECT_EQ(px.s->h, 200);
    expectNear(px.at(160, 100), Color::rgba8(230, 30, 30));  // centre of the red square
    expectNear(px.at(5, 5), Color::rgba8(20, 40, 200));      // clear colour
    expectNear(px.at(115, 100), Color::rgba8(230, 30, 30));  // inside the square's left edge
    expectNear(px.at(105, 100), Color::rgba8(20, 40, 200));  // outside it
    // Half green over blue at (1, 0.5) world: screen (260, 50) from the top left.
    expectNear(px.at(260, 40), Color::rgba8(10, 148, 100), 8);
}

TEST(Screenshot, TakenByHandDrawsTheFrameFirst) {
    testkit::Headless h({.width = 64, .height = 64});
    Engine& e = h.engine();
    makeCamera(e, 1, Color::rgba8(255, 200, 0));
    h.frames(2);  // headless frames without a screenshot are not drawn
    std::string path = h.dataDir() + "/byhand.png";
    ASSERT_TRUE(h.display().saveScreenshot(path));
    Pixels px(path);
    ASSERT_NE(px.s, nullptr);
    expectNear(px.at(32, 32), Color::rgba8(255, 200, 0));
}

TEST(Screenshot, TurnedSpritesFaceAwayOrShowEdgeOn) {
    testkit::Headless h({.width = 200, .height = 200});
    Engine& e = h.engine();
    makeCamera(e, 1, Color::black());
    // Left half red, right half blue.
    auto tex = Texture::create(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) tex->setPixel(x, y, x < 50 ? Color(1, 0, 0) : Color(0, 0, 1));
    tex->setFilter(FilterMode::Point);
    auto make = [&](const char* name, Vec3 pos, Vec3 euler) {
        Object* o = e.create(name);
        o->setPosition(pos);
        o->setLocalEuler(euler);
        o->setLocalScale(0.8f);
        o->add<SpriteRenderer>()->setSprite(Sprite::fromTexture(tex));
    };
    make("plain", {-0.5f, 0.5f, 0}, {0, 0, 0});
    make("turned about y", {0.5f, 0.5f, 0}, {0, 180, 0});
    make("edge-on about x", {-0.5f, -0.5f, 0}, {90, 0, 0});
    make("flat about z", {0.5f, -0.5f, 0}, {0, 0, 180});
    std::string path = h.dataDir() + "/turned.png";
    h.display().requestScreenshot(0, path);
    h.frames(1);
    Pixels px(path);
    ASSERT_NE(px.s, nullptr);
    // Plain: red on the left. Turned 180 about y: blue on the left. 180 about z: blue on the left too.
    expectNear(px.at(30, 50), Color(1, 0, 0));
    expectNear(px.at(70, 50), Color(0, 0, 1));
    expectNear(px.at(130, 50), Color(0, 0, 1));
    expectNear(px.at(170, 50), Color(1, 0, 0));
    expectNear(px.at(130, 150), Color(0, 0, 1));
    // Edge-on: nothing but the clear colour.
    expectNear(px.at(50, 130), Color::black());
    expectNear(px.at(50, 170), Color::black());
}

TEST(Screenshot, OverlayIsDrawnOverEverything) {
    testkit::Headless h({.width = 50, .height = 50});
    Engine& e = h.engine();
    makeCamera(e, 1, Color::white());
    square(e, "front", Color(1, 0, 0), "FrontUI", 1000);
    e.system<Renderer>().setOverlayColor(Color(0, 0, 0, 0.5f));
    std::string path = h.dataDir() + "/overlay.png";
    h.display().requestScreenshot(0, path);
    h.frames(1);
    Pixels px(path);
    ASSERT_NE(px.s, nullptr);
    expectNear(px.at(25, 25), Color(0.5f, 0, 0));
    expectNear(px.at(2, 2), Color(0.5f, 0.5f, 0.5f));
}

TEST(Screenshot, OurRasterizerAndSdlsRendererAgree) {
    std::string paths[2];
    for (int way = 0; way < 2; ++way) {
        testkit::Headless h({.width = 120, .height = 80});
        Engine& e = h.engine();
        makeCamera(e, 1, Color::rgba8(10, 20, 30));
        e.system<Renderer>().setDirectDrawing(way == 0);
        square(e, "opaque", Color::rgba8(200, 100, 50), "Default", 0, {-0.6f, 0, 0});
        square(e, "blended", Color::rgba8(50, 200, 100, 100), "Default", 1, {0.6f, 0, 0});
        auto* turned = square(e, "turned", Color::rgba8(255, 255, 0), "Default", 2, {0, 0.6f, 0});
        turned->object().setLocalEuler({0, 0, 45});
        turned->object().setLocalScale(0.4f);
        paths[way] = h.dataDir() + "/way" + std::to_string(way) + ".png";
        ASSERT_TRUE(h.display().saveScreenshot(paths[way]));
        // The data folder goes with the harness: keep the picture elsewhere.
        std::string keep = testing::TempDir() + "/raster_way" + std::to_string(way) + ".png";
        std::filesystem::copy_file(paths[way], keep, std::filesystem::copy_options::overwrite_existing);
        paths[way] = keep;
    }
    Pixels a(paths[0]), b(paths[1]);
    ASSERT_TRUE(a.s && b.s);
    for (auto [x, y] : {std::pair{30, 40}, {90, 40}, {60, 16}, {5, 5}, {115, 75}}) {
        SDL_Color p = a.at(x, y), q = b.at(x, y);
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_NEAR(p.r, q.r, 3);
        EXPECT_NEAR(p.g, q.g, 3);
        EXPECT_NEAR(p.b, q.b, 3);
    }
}

TEST(Camera, MainIsTaggedThenNamed) {
    testkit::Headless h;
    Engine& e = h.engine();
    EXPECT_EQ(Camera::main(e), nullptr);
    Object* named = e.create("Main Camera");
    auto* byName = named->add<Camera>();
    EXPECT_EQ(Camera::main(e), byName);
    Object* tagged = e.create("Other");
    tagged->tag = "MainCamera";
    auto* byTag = tagged->add<Camera>();
    EXPECT_EQ(Camera::main(e), byTag);
    tagged->setActive(false);
    EXPECT_EQ(Camera::main(e), byName);
}

TEST(Camera, ShakeMovesThePictureNotTheObject) {
    testkit::Headless h;
    Engine& e = h.engine();
    Camera* cam = makeCamera(e);
    cam->shake(0.5f, 0.25f);
    h.frames(3);
    EXPECT_TRUE(cam->shaking());
    Vec3 off = cam->shakeOffset();
    EXPECT_LE(std::fabs(off.x), 0.5f);
    EXPECT_GT(std::fabs(off.x) + std::fabs(off.y), 0.0f);
    EXPECT_EQ(cam->object().position(), (Vec3{0, 0, -10}));
    h.seconds(0.3);
    EXPECT_FALSE(cam->shaking());
    EXPECT_EQ(cam->shakeOffset(), Vec3{});
}

}  // namespace
