// Cost of one physics step with many bodies (reports only).
#include <benchmark/benchmark.h>

#include "engine/physics/physics.h"
#include "support/headless.h"

using namespace eng;

namespace {

// Counts contacts so that delivery is part of the cost.
class Listener : public Component, public ContactListener2D {
public:
    int n = 0;
    void onCollisionEnter2D(const Collision2D&) override { ++n; }
    void onCollisionStay2D(const Collision2D&) override { ++n; }
};

// A walled pit with `count` bodies dropped into it, half balls and half boxes.
void buildPit(Engine& e, int count, bool listeners, int kinematicMovers) {
    auto wall = [&](Vec2 p, Vec2 size) {
        Object* o = e.create("wall");
        o->setPosition(p);
        o->add<BoxCollider2D>()->setSize(size);
    };
    wall({0, -1}, {40, 2});
    wall({-20, 15}, {2, 34});
    wall({20, 15}, {2, 34});
    for (int i = 0; i < count; ++i) {
        Object* o = e.create("body");
        o->setPosition({-18.0f + float(i % 36), 1.0f + float(i / 36) * 1.1f, 0});
        o->add<Rigidbody2D>();
        if (i % 2) o->add<CircleCollider2D>()->setRadius(0.45f);
        else o->add<BoxCollider2D>()->setSize({0.9f, 0.9f});
        if (listeners) o->add<Listener>();
    }
    for (int i = 0; i < kinematicMovers; ++i) {
        Object* o = e.create("mover");
        o->setPosition({-18.0f + float(i % 36), 20, 0});
        o->add<BoxCollider2D>()->setTrigger(true);
    }
}

void stepPit(benchmark::State& state, bool listeners, int movers) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    buildPit(e, int(state.range(0)), listeners, movers);
    for (int i = 0; i < 100; ++i) p.simulate(0.02f);  // let the pile settle a little
    std::vector<Object*> moving;
    for (auto& o : e.objects())
        if (o->name == "mover") moving.push_back(o.get());
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t i = 0; i < moving.size(); ++i)
            moving[i]->setPosition({-18.0f + float(i % 36), 10 + 8 * std::sin(t + float(i)), 0});
        p.simulate(0.02f);
    }
    state.counters["bodies"] = double(p.bodyCount());
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PhysicsStep(benchmark::State& state) { stepPit(state, false, 0); }
void BM_PhysicsStepWithListeners(benchmark::State& state) { stepPit(state, true, 0); }
void BM_PhysicsStepWithCodeMovedTriggers(benchmark::State& state) { stepPit(state, true, 50); }

void BM_PhysicsRaycast(benchmark::State& state) {
    testkit::Headless h({.fps = 50});
    Engine& e = h.engine();
    auto& p = e.system<Physics2D>();
    buildPit(e, 500, false, 0);
    for (int i = 0; i < 100; ++i) p.simulate(0.02f);
    float x = -18;
    for (auto _ : state) {
        x = x > 18 ? -18 : x + 0.37f;
        benchmark::DoNotOptimize(p.raycast({x, 40}, {0, -1}, 50));
    }
}

}  // namespace

BENCHMARK(BM_PhysicsStep)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWithListeners)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWithCodeMovedTriggers)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMicrosecond);
