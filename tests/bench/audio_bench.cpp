// Mixer and clip costs. Reported, never asserted.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/audio.h"
#include "support/headless.h"

namespace {

std::vector<uint8_t> fixture(const char* name) {
    std::ifstream in(std::string(PLAYDESK_SOURCE_DIR) + "/tests/engine/audio/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// 32 looping voices of mixed rates, channels, pitches and pans; one 60 fps frame of output per
// iteration. "rt_fraction" is the share of real time the mixer takes.
void BM_Mix32Voices(benchmark::State& state) {
    testkit::Headless h;
    auto& audio = h.engine().system<eng::Audio>();
    const int rates[] = {22050, 32000, 44100, 48000};
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
    for (int i = 0; i < 32; ++i) {
        auto* s = h.engine().create("v" + std::to_string(i))->add<eng::AudioSource>();
        s->clip = eng::AudioClip::tone("t", 200.0f + 50.0f * float(i), 1.5f, 0.3f, rates[i % 4], 1 + i % 2);
        s->loop = true;
        s->pitch = 0.75f + 0.05f * float(i % 10);
        s->panStereo = float(i % 5) / 2.0f - 1.0f;
        s->volume = 0.8f;
        s->play();
    }
    const int frames = 800;
    std::vector<float> out(2 * frames);
    for (auto _ : state) {
        audio.mix(frames, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rt_fraction"] = benchmark::Counter(double(state.iterations()) * frames / eng::audio::kOutputRate,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32Voices);

// Loading a clip reads its header only: the voice catalogue's ~600 clips cost 600 of these.
void BM_OggHeader(benchmark::State& state) {
    auto bytes = fixture("tone-mono-22k.ogg");
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(eng::audio::probeOgg(bytes, error));
}
BENCHMARK(BM_OggHeader);

// The first play of a half-second voice clip decodes it.
void BM_OggDecode(benchmark::State& state) {
    auto bytes = fixture("tone-mono-22k.ogg");
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(eng::audio::decodeOgg(bytes, error));
}
BENCHMARK(BM_OggDecode);

}  // namespace
