// The voice catalogue's full load (every category, three languages) and its lookups.
#include <benchmark/benchmark.h>

#include "engine/audio/audio.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/sounds_lang_manager.h"
#include "support/headless.h"

namespace {

void VoiceCatalogueFullLoad(benchmark::State& state) {
    testkit::Headless h;
    Model::MultilanguageManager::Init(h.engine());
    auto text = h.engine().resources().loadText(SoundsLangManager::CATALOGUE_PATH);
    if (!text) {
        state.SkipWithError("no voice catalogue in the built resources");
        return;
    }
    eng::Audio& audio = h.engine().system<eng::Audio>();
    size_t clips = 0, encoded = 0;
    for (auto _ : state) {
        // Each round starts with no clip cached: the previous catalogue released them all.
        SoundsLangManager catalogue(h.engine(), *text);
        benchmark::DoNotOptimize(catalogue.instructions.data());
        state.PauseTiming();
        clips = 0;
        for (auto* t : {&catalogue.prural, &catalogue.sentences, &catalogue.numbers, &catalogue.letters,
                        &catalogue.colors, &catalogue.instructions, &catalogue.words, &catalogue.imageWords,
                        &catalogue.imageColors, &catalogue.imageSounds, &catalogue.planets})
            for (auto& row : *t) clips += row.size();
        encoded = audio.encodedBytes();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(clips);
    state.counters["held_MB"] = double(encoded) / (1024.0 * 1024.0);
    state.counters["decoded_MB"] = double(audio.decodedBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(VoiceCatalogueFullLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

void VoiceCatalogueLookup(benchmark::State& state) {
    testkit::Headless h;
    Model::MultilanguageManager::Init(h.engine());
    SoundsLangManager::Init(h.engine());
    if (!SoundsLangManager::instance) {
        state.SkipWithError("no voice catalogue in the built resources");
        return;
    }
    auto& s = *SoundsLangManager::instance;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.getSoundNumbers(i % 10));
        ++i;
    }
}
BENCHMARK(VoiceCatalogueLookup);

}  // namespace
