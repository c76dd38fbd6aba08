// Cost of skeletal characters: 50 hamsters advanced and posed per frame, alone and as components of
// an engine frame (with and without drawing). Reports only.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "support/headless.h"

namespace {

std::shared_ptr<const eng::SkeletonData> hamster(eng::Log& log) {
    std::ifstream f(std::string(PLAYDESK_SOURCE_DIR) + "/resources/Characters/Hamster/hamster.json");
    std::stringstream ss;
    ss << f.rdbuf();
    return eng::SkeletonData::fromJson(ss.str(), "hamster", log);
}

const char* kAnims[] = {"idle", "run", "jump"};

void BM_Update50Skeletons(benchmark::State& st) {
    eng::Log log;
    log.setEcho(false);
    auto data = hamster(log);
    if (!data) {
        st.SkipWithError("no hamster data");
        return;
    }
    std::vector<eng::Skeleton> skeletons;
    std::vector<std::unique_ptr<eng::AnimationState>> states;
    for (int i = 0; i < 50; ++i) {
        skeletons.emplace_back(data);
        states.push_back(std::make_unique<eng::AnimationState>(data));
        states.back()->setAnimation(0, kAnims[i % 3], true)->trackTime = 0.07 * i;
    }
    for (auto _ : st) {
        for (int i = 0; i < 50; ++i) {
            states[size_t(i)]->update(1.0f / 60.0f);
            states[size_t(i)]->apply(skeletons[size_t(i)]);
            skeletons[size_t(i)].updateWorldTransform();
        }
        benchmark::DoNotOptimize(skeletons.front().bones().back().worldX);
    }
    st.SetLabel("50 skeletons, " + std::to_string(data->bones.size()) + " bones each");
}
BENCHMARK(BM_Update50Skeletons);

void BM_Frame50Characters(benchmark::State& st) {
    bool draw = st.range(0) != 0;
    testkit::Headless h;
    h.engine().system<eng::Renderer>().setAlwaysDraw(draw);
    eng::Object* cam = h.engine().create("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 0, -10});
    cam->add<eng::Camera>();
    auto data = hamster(h.log());
    if (!data) {
        st.SkipWithError("no hamster data");
        return;
    }
    for (int i = 0; i < 50; ++i) {
        eng::Object* o = h.engine().create("Hamster");
        o->setPosition({-8.0f + float(i % 10) * 1.7f, -4.0f + float(i / 10) * 1.9f, 0});
        o->setLocalScale(0.45f);
        auto* sa = o->add<eng::SkeletonAnimation>();
        sa->setData(data);
        sa->setAnimation(0, kAnims[i % 3], true)->trackTime = 0.07 * i;
    }
    h.frames(2);
    for (auto _ : st) h.frames(1);
    st.SetLabel(draw ? "engine frame, drawn" : "engine frame, not drawn");
}
BENCHMARK(BM_Frame50Characters)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
