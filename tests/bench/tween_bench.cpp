// Cost of playing many tweens in one frame (reports only).
#include <benchmark/benchmark.h>

#include "engine/tween/tween.h"
#include "support/headless.h"

using namespace eng;

namespace {

void BM_TweensMoveObjects(benchmark::State& state) {
    testkit::Headless h({.fps = 60});
    Engine& e = h.engine();
    int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        Object* o = e.create("o");
        tween::moveTo(o, {float(i % 100), float(i / 100), 0}, 1.0f + float(i % 7) * 0.1f)
            .setEase(Ease(i % kEaseCount))
            .setLoops(-1, LoopType::Yoyo);
    }
    auto& tw = e.system<Tweens>();
    e.time().deltaTime = e.time().unscaledDeltaTime = 1.0f / 60;
    for (auto _ : state) tw.phase(Phase::Tweens);
    state.counters["tweens"] = double(tw.activeCount());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TweensValues(benchmark::State& state) {
    testkit::Headless h({.fps = 60});
    Engine& e = h.engine();
    int n = int(state.range(0));
    std::vector<float> values(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[size_t(i)];
        tween::to<float>(e, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 2).setLoops(-1, LoopType::Restart);
    }
    auto& tw = e.system<Tweens>();
    e.time().deltaTime = e.time().unscaledDeltaTime = 1.0f / 60;
    for (auto _ : state) tw.phase(Phase::Tweens);
    benchmark::DoNotOptimize(values.data());
}

void BM_TweensInSequences(benchmark::State& state) {
    testkit::Headless h({.fps = 60});
    Engine& e = h.engine();
    int n = int(state.range(0));
    for (int i = 0; i < n / 5; ++i) {
        Object* o = e.create("o");
        Sequence s = tween::sequence(e);
        for (int k = 0; k < 5; ++k) s.append(tween::moveX(o, float(k), 0.3f));
        s.setLoops(-1, LoopType::Yoyo);
    }
    auto& tw = e.system<Tweens>();
    e.time().deltaTime = e.time().unscaledDeltaTime = 1.0f / 60;
    for (auto _ : state) tw.phase(Phase::Tweens);
}

// Creating and finishing short tweens every frame (the churn of a busy scene).
void BM_TweensCreateAndFinish(benchmark::State& state) {
    testkit::Headless h({.fps = 60});
    Engine& e = h.engine();
    Object* o = e.create("o");
    auto& tw = e.system<Tweens>();
    e.time().deltaTime = e.time().unscaledDeltaTime = 1.0f / 60;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) tween::scaleTo(o, 1.0f + float(i) * 0.01f, 0.05f);
        tw.phase(Phase::Tweens);
    }
}

}  // namespace

BENCHMARK(BM_TweensMoveObjects)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweensValues)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweensInSequences)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweensCreateAndFinish)->Unit(benchmark::kMicrosecond);
