// Lines, particle effects and masks.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mask.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

namespace {

using namespace eng;

// ---- lines ----

TEST(Line, WidthColoursAndBounds) {
    testkit::Headless h;
    auto* line = h.engine().create("line")->add<LineRenderer>();
    line->setPositions({{0, 0, 0}, {4, 0, 0}});
    line->setStartWidth(1);
    line->setEndWidth(0.5f);
    line->setStartColor(Color(1, 0, 0));
    line->setEndColor(Color(0, 0, 1));
    Bounds b = line->bounds();
    EXPECT_NEAR(b.min.x, -0.5f, 1e-5f);
    EXPECT_NEAR(b.max.x, 4.5f, 1e-5f);
    std::vector<Vertex> v;
    std::vector<int> idx;
    line->buildMesh(v, idx);
    ASSERT_EQ(v.size(), 4u);  // one segment, square ends
    EXPECT_EQ(idx.size(), 6u);
    float y0 = std::fabs(v[0].position.y), y1 = std::fabs(v[3].position.y);
    EXPECT_NEAR(y0, 0.5f, 1e-5f);   // half the start width
    EXPECT_NEAR(y1, 0.25f, 1e-5f);  // half the end width
    EXPECT_NEAR(v[0].color.r, 1, 1e-5f);
    EXPECT_NEAR(v[3].color.b, 1, 1e-5f);
    EXPECT_NEAR(line->colorAt(0.5f).r, 0.5f, 1e-5f);
}

TEST(Line, CornersAndCapsAddVertices) {
    testkit::Headless h;
    auto* line = h.engine().create("line")->add<LineRenderer>();
    line->setPositions({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    std::vector<Vertex> sharp, round;
    std::vector<int> i1, i2;
    line->buildMesh(sharp, i1);
    line->setNumCornerVertices(10);
    line->setNumCapVertices(10);
    line->buildMesh(round, i2);
    EXPECT_GT(round.size(), sharp.size() + 30);
    // A round cap reaches half the width beyond the end point.
    float minX = 0;
    for (auto& p : round) minX = std::min(minX, p.position.x);
    EXPECT_NEAR(minX, -0.05f, 1e-3f);
}

TEST(Line, PointsInLocalSpaceFollowTheObjectAndOddInputIsHarmless) {
    testkit::Headless h;
    Object* o = h.engine().create("line");
    o->setPosition({10, 0, 0});
    auto* line = o->add<LineRenderer>();
    line->setUseWorldSpace(false);
    line->setPositions({{0, 0, 0}, {1, 0, 0}});
    EXPECT_NEAR(line->worldPoints()[1].x, 11, 1e-5f);
    line->setPositionCount(4);  // grows with copies of the last point
    EXPECT_EQ(line->getPosition(3), (Vec3{1, 0, 0}));
    line->setPosition(99, {5, 5, 5});  // ignored
    EXPECT_EQ(line->getPosition(99), Vec3{});
    std::vector<Vertex> v;
    std::vector<int> idx;
    line->setPositions({{1, 1, 0}, {1, 1, 0}});  // no direction: nothing to draw
    line->buildMesh(v, idx);
    EXPECT_TRUE(idx.empty());
    line->clearPositions();
    line->buildMesh(v, idx);
    EXPECT_TRUE(idx.empty());
}

// ---- particles ----

ParticleSystem* effect(testkit::Headless& h, const char* name = "fx") {
    auto* ps = h.engine().create(name)->add<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->main.startLifetime = 1;
    ps->main.startSpeed = 1;
    return ps;
}

TEST(Particles, RateBurstsAndLifetime) {
    testkit::Headless h;
    auto* ps = effect(h);
    ps->emission.rateOverTime = 30;
    ps->emission.bursts = {{0.5f, 12, 1, 0.1f}};
    ps->main.startLifetime = 10;
    h.seconds(0.49);
    int beforeBurst = ps->particleCount();
    EXPECT_NEAR(beforeBurst, 14, 1);  // 30 per second for 29 frames
    h.seconds(0.05);
    EXPECT_GE(ps->particleCount(), beforeBurst + 12);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
}

TEST(Particles, StopLetsLiveParticlesFinishThenIsNotPlaying) {
    testkit::Headless h;
    auto* ps = effect(h);
    ps->main.startLifetime = 0.5f;
    ps->emit(20);
    EXPECT_EQ(ps->particleCount(), 20);
    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // particles still alive
    h.seconds(0.6);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    ps->emit(5);
    ps->stop(StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->emit(3);
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(Particles, NotLoopingEndsAfterItsDuration) {
    testkit::Headless h;
    auto* ps = effect(h);
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.2f;
    ps->emission.rateOverTime = 20;
    h.seconds(0.6);
    EXPECT_FALSE(ps->isEmitting());
    h.seconds(0.3);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(Particles, WorldParticlesStayBehindAMovingEmitterLocalOnesFollow) {
    testkit::Headless h;
    auto* world = effect(h, "world");
    world->main.simulationSpace = SimulationSpace::World;
    world->main.startSpeed = 0;
    world->shape.enabled = false;
    auto* local = effect(h, "local");
    local->main.startSpeed = 0;
    local->shape.enabled = false;
    world->emit(1);
    local->emit(1);
    world->object().setPosition({5, 0, 0});
    local->object().setPosition({5, 0, 0});
    h.frames(1);
    EXPECT_NEAR(world->bounds().center().x, 0, 1e-3f);
    EXPECT_NEAR(local->bounds().center().x, 5, 1e-3f);
}

TEST(Particles, GravitySimulationSpeedAndRateMultiplier) {
    testkit::Headless h;
    auto* a = effect(h, "normal");
    auto* b = effect(h, "fast");
    for (auto* ps : {a, b}) {
        ps->main.startSpeed = 0;
        ps->main.gravityModifier = 1;
        ps->main.simulationSpace = SimulationSpace::World;
        ps->shape.enabled = false;
        ps->emit(1);
    }
    b->main.simulationSpeed = 2;
    h.seconds(0.25);
    float fallA = -a->particles()[0].position.y, fallB = -b->particles()[0].position.y;
    EXPECT_GT(fallA, 0.2f);
    EXPECT_NEAR(fallB / fallA, 4.0f, 0.5f);  // twice the time: four times the fall

    auto* c = effect(h, "rate");
    c->emission.rateOverTime = 10;
    c->emission.rateMultiplier = 3;
    c->main.startLifetime = 5;
    h.seconds(1.0);
    EXPECT_NEAR(c->particleCount(), 30, 1);
}

TEST(Particles, ScaleWithTheObjectAndStartRotation) {
    testkit::Headless h;
    auto* ps = effect(h);
    ps->main.simulationSpace = SimulationSpace::World;
    ps->main.startSize = 0.5f;
    ps->main.startRotation = {90, 90};
    ps->object().setLocalScale(2);
    ps->emit(1);
    EXPECT_NEAR(ps->particles()[0].size, 1.0f, 1e-5f);
    EXPECT_NEAR(ps->particles()[0].rotation, 90.0f, 1e-5f);
}

TEST(Particles, PresetsEmitAndDraw) {
    testkit::Headless h({.width = 160, .height = 90});
    Object* camObj = h.engine().create("Main Camera");
    camObj->setPosition({0, 0, -10});
    camObj->add<Camera>();
    h.engine().system<Renderer>().setAlwaysDraw(true);
    using Preset = void (*)(ParticleSystem&);
    Preset presets[] = {particles::sparkles, particles::dust, particles::confetti, particles::smokePuff, particles::splash};
    for (Preset p : presets) {
        auto* ps = h.engine().create("preset")->add<ParticleSystem>();
        p(*ps);
        ps->play();
    }
    h.seconds(0.2);
    for (auto* ps : h.engine().findComponents<ParticleSystem>()) EXPECT_GT(ps->particleCount(), 0);
    EXPECT_GT(h.engine().system<Renderer>().stats().triangles, 0);
    EXPECT_EQ(h.errors(), "");
}

// ---- masks ----

TEST(Mask, MarksRevealWhatLiesUnderAndComeBackWhenRemoved) {
    testkit::Headless h({.width = 200, .height = 200});
    Engine& e = h.engine();
    Object* camObj = e.create("Main Camera");
    camObj->setPosition({0, 0, -10});
    auto* cam = camObj->add<Camera>();
    cam->setOrthographicSize(1);
    cam->setBackgroundColor(Color(0, 0, 1));  // what lies under the dust
    Object* dustObj = e.create("dust");
    auto* dust = dustObj->add<SpriteRenderer>();
    dust->setSprite(Sprite::fromTexture(Texture::create(200, 200, Color(0.5f, 0.3f, 0.1f))));  // 2x2 units
    dust->setMaskInteraction(MaskInteraction::VisibleOutsideMask);
    h.frames(1);
    EXPECT_FLOAT_EQ(dust->maskedFraction(), 0.0f);

    Object* mark = e.create("mark", dustObj);
    mark->setLocalPosition({0.5f, 0.5f, 0});
    auto* mk = mark->add<MaskMark>();
    mk->setRadius(0.3f);
    mk->setSoftness(0);
    h.frames(1);
    float f = dust->maskedFraction();
    EXPECT_NEAR(f, 3.14159f * 0.09f / 4.0f, 0.01f);  // a circle of radius 0.3 out of 2x2

    std::string path = h.dataDir() + "/mask.png";
    h.display().requestScreenshot(0, path);
    h.frames(1);
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    auto px = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4; };
    // The mark at (0.5, 0.5) world is pixel (150, 50) from the top left: blue shows through.
    EXPECT_GT(px(150, 50)[2], 200);
    EXPECT_LT(px(150, 50)[0], 40);
    // Elsewhere the dust.
    EXPECT_NEAR(px(50, 150)[0], 128, 3);
    SDL_FreeSurface(s);
    SDL_FreeSurface(raw);

    // Moving the mark redraws; destroying it brings the dust back.
    mark->setLocalPosition({-0.5f, -0.5f, 0});
    h.frames(1);
    EXPECT_NEAR(dust->maskedFraction(), f, 0.005f);
    e.destroy(mark);
    h.frames(2);
    EXPECT_FLOAT_EQ(dust->maskedFraction(), 0.0f);
}

TEST(Mask, InsideShowsOnlyUnderMarksAndScopeLimitsMarks) {
    testkit::Headless h;
    Engine& e = h.engine();
    auto make = [&](const char* name, float x) {
        Object* o = e.create(name);
        o->setPosition({x, 0, 0});
        auto* r = o->add<SpriteRenderer>();
        r->setSprite(Sprite::fromTexture(Texture::create(100, 100, Color::white())));
        r->setMaskInteraction(MaskInteraction::VisibleInsideMask);
        return r;
    };
    auto* a = make("a", 0);
    auto* b = make("b", 0);
    h.frames(1);
    EXPECT_FLOAT_EQ(a->maskedFraction(), 0.0f);  // nothing shown yet
    Object* mark = e.create("mark");
    auto* m = mark->add<MaskMark>();
    m->setRadius(0.25f);
    m->setSoftness(0);
    m->setScope(&a->object());
    h.frames(1);
    EXPECT_NEAR(a->maskedFraction(), 3.14159f * 0.0625f, 0.02f);
    EXPECT_FLOAT_EQ(b->maskedFraction(), 0.0f);
}

}  // namespace

namespace {

// Marks stamped once for good: their objects go, the dust they took stays gone, also through a
// rebuild caused by an ordinary mark moving; a frame then scans only the marks still alive.
TEST(Mask, MarksStampedOnceStayAfterTheirObjectsGo) {
    testkit::Headless h({.width = 200, .height = 200});
    eng::Engine& e = h.engine();
    eng::Object* camObj = e.create("Main Camera");
    camObj->setPosition({0, 0, -10});
    camObj->add<eng::Camera>()->setOrthographicSize(1);
    eng::Object* dustObj = e.create("dust");
    auto* dust = dustObj->add<eng::SpriteRenderer>();
    dust->setSprite(eng::Sprite::fromTexture(eng::Texture::create(200, 200, eng::Color(0.5f, 0.3f, 0.1f))));
    dust->setMaskInteraction(eng::MaskInteraction::VisibleOutsideMask);
    h.frames(1);
    for (int i = 0; i < 40; ++i) {
        eng::Object* m = e.create("rub", dustObj);
        m->setLocalPosition({-0.8f + 0.04f * float(i), 0.5f, 0});
        auto* mk = m->add<eng::MaskMark>();
        mk->setRadius(0.2f);
        mk->setSoftness(0);
        mk->setStampOnce(true);
        h.frames(1);
    }
    h.frames(3);
    EXPECT_TRUE(e.findComponents<eng::MaskMark>().empty());
    float rubbed = dust->maskedFraction();
    EXPECT_GT(rubbed, 0.1f);
    // An ordinary mark comes and goes: the rebuilds keep what was rubbed for good.
    eng::Object* finger = e.create("finger", dustObj);
    finger->setLocalPosition({0, -0.5f, 0});
    auto* fm = finger->add<eng::MaskMark>();
    fm->setRadius(0.2f);
    fm->setSoftness(0);
    h.frames(1);
    EXPECT_GT(dust->maskedFraction(), rubbed + 0.01f);
    finger->setLocalPosition({0.3f, -0.5f, 0});
    h.frames(1);
    e.destroy(finger);
    h.frames(2);
    EXPECT_NEAR(dust->maskedFraction(), rubbed, 0.002f);
    // A mark outside every picture goes too.
    eng::Object* far = e.create("far");
    far->setPosition({50, 50, 0});
    far->add<eng::MaskMark>()->setStampOnce(true);
    h.frames(5);
    EXPECT_TRUE(e.findComponents<eng::MaskMark>().empty());
    EXPECT_EQ(h.errors(), "");
}

}  // namespace
