// Frames drawn per second by the software renderer at 1280x720 (reports only).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mask.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

namespace {

using namespace eng;

void fillScene(testkit::Headless& h, int sprites, int lines, int particleCount, bool turned) {
    Engine& e = h.engine();
    Object* camObj = e.create("Main Camera");
    camObj->setPosition({0, 0, -10});
    camObj->add<Camera>()->setOrthographicSize(5);
    e.system<Renderer>().setAlwaysDraw(true);
    Random r(3);
    // A few shared pictures, as a scene has.
    TexturePtr pics[4] = {shapes::circle(64, Color(1, 0.5f, 0.2f)), shapes::roundedRect(64, 64, 16, Color(0.2f, 0.6f, 1)),
                          shapes::star(64, Color(1, 0.9f, 0.1f)), shapes::softDot(64)};
    for (int i = 0; i < sprites; ++i) {
        Object* o = e.create("s");
        o->setPosition({r.range(-8.5f, 8.5f), r.range(-4.8f, 4.8f), 0});
        if (turned) o->setLocalEuler({0, 0, r.range(0.0f, 360.0f)});
        auto* s = o->add<SpriteRenderer>();
        s->setSprite(Sprite::fromTexture(pics[i % 4]));
        s->setSortingOrder(i % 4);  // runs of one picture
    }
    for (int i = 0; i < lines; ++i) {
        auto* l = e.create("l")->add<LineRenderer>();
        std::vector<Vec3> pts;
        float y = r.range(-4.5f, 4.5f);
        for (int k = 0; k < 10; ++k) pts.push_back({-8 + float(k) * 1.7f, y + std::sin(float(k)) * 0.4f, 0});
        l->setPositions(pts);
        l->setWidth(0.1f);
        l->setNumCapVertices(4);
        l->setNumCornerVertices(4);
        l->setSortingOrder(10);
    }
    if (particleCount > 0) {
        auto* ps = e.create("p")->add<ParticleSystem>();
        ps->main.maxParticles = particleCount;
        ps->main.startLifetime = 1000;
        ps->main.startSpeed = 0;
        ps->main.startSize = 0.15f;
        ps->shape.shape = EmitShape::Box;
        ps->shape.boxSize = {16, 9, 0};
        ps->emission.rateOverTime = 0;
        ps->setSortingOrder(20);
        ps->emit(particleCount);
    }
    h.frames(1);
}

void BM_SpritesLinesParticles(benchmark::State& state) {
    testkit::Headless h({.width = 1280, .height = 720});
    fillScene(h, 2000, 50, 1000, state.range(0) != 0);
    for (auto _ : state) h.frames(1);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = h.engine().system<Renderer>().stats().drawCalls;
}
BENCHMARK(BM_SpritesLinesParticles)->Arg(0)->Arg(1)->ArgNames({"turned"})->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
    testkit::Headless h({.width = 1280, .height = 720});
    fillScene(h, 0, 0, 0, false);
    for (auto _ : state) h.frames(1);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// Headless frames without a screenshot skip the drawing itself (what tests pay).
void BM_SceneWithoutDrawing(benchmark::State& state) {
    testkit::Headless h({.width = 1280, .height = 720});
    fillScene(h, 2000, 50, 1000, false);
    h.engine().system<Renderer>().setAlwaysDraw(false);
    for (auto _ : state) h.frames(1);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneWithoutDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

// Rubbing dust off a 1920 x 1080 picture: one mark a move. Marks that stay as objects are all
// scanned every frame; marks stamped once for good go, so a frame's cost stays flat however long
// the child rubs. Arg: marks made before measuring; second arg 1 stamps them once.
void BM_DustMarks(benchmark::State& state) {
    testkit::Headless h({.width = 1280, .height = 720});
    auto& e = h.engine();
    e.create("cam")->add<eng::Camera>()->setOrthographicSize(5.4f);
    eng::Object* dust = e.create("dust");
    auto* sr = dust->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::fromTexture(eng::Texture::create(1920, 1080, eng::Color(0.6f, 0.5f, 0.4f))));
    sr->setMaskInteraction(eng::MaskInteraction::VisibleOutsideMask);
    bool once = state.range(1) != 0;
    int made = 0;
    auto mark = [&] {
        eng::Object* m = e.create("mark", dust);
        float t = float(made++);
        m->setPosition({std::fmod(t * 0.37f, 18.0f) - 9.0f, std::fmod(t * 0.11f, 10.0f) - 5.0f, 0});
        auto* mk = m->add<eng::MaskMark>();
        mk->setRadius(0.75f);
        mk->setStampOnce(once);
    };
    for (int i = 0; i < state.range(0); ++i) {
        mark();
        if (i % 60 == 59) h.frames(1);
    }
    h.frames(4);
    for (auto _ : state) {
        mark();
        h.frames(1);
    }
    state.counters["marks_alive"] = double(e.findComponents<eng::MaskMark>().size());
}
BENCHMARK(BM_DustMarks)
    ->Args({80, 0})->Args({2000, 0})->Args({5000, 0})->Args({80, 1})->Args({2000, 1})->Args({5000, 1})
    ->ArgNames({"marks", "once"})->Unit(benchmark::kMillisecond);
