// The voice catalogue (JSON) of any content parses or is refused with an exception the loader
// logs; every entry names a file per language or is refused; never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_engine.h"
#include "localisation/sounds_lang_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SoundJsonFrame f;
    try {
        f = SoundsLangManager::parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    bool loadable = true;
    for (auto* list : {&f.prural, &f.sentences, &f.numbers, &f.letters, &f.colors, &f.instructions, &f.words,
                       &f.imageWords, &f.imageColors, &f.imageSounds, &f.planets})
        for (const std::string& entry : *list)
            for (int lang = 0; lang < 3; ++lang) {
                try {
                    std::string name = SoundsLangManager::fileName(entry, lang);
                    fuzzing::require(name.find('|') == std::string::npos);
                } catch (const std::runtime_error&) {
                    loadable = false;
                }
            }
    // The whole load, clips looked up in the resources, for a catalogue the loader would take.
    eng::Engine& e = fuzzing::engine();
    try {
        SoundsLangManager catalogue(e, text);
        fuzzing::require(loadable);
        for (auto& row : catalogue.instructions) fuzzing::require(row.size() == f.instructions.size());
    } catch (const std::runtime_error&) {
        fuzzing::require(!loadable);
    }
    return 0;
}
