// The string table (JSON) of any content parses or is refused with an exception the loader logs;
// lookups answer or throw out_of_range; never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_engine.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& e = fuzzing::engine();
    static Model::MultilanguageManager* manager = [&e] {
        auto* m = e.create("[MultilanguageText]")->add<Model::MultilanguageManager>();
        Model::MultilanguageManager::instance = m;
        return m;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Model::MultilanguagesStringJsonFrame frame;
    try {
        frame = Model::MultilanguageStrings::parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (int lang = 0; lang < 3; ++lang) {
        manager->LANG = lang;
        try {
            Model::MultilanguageStrings table(text, frame, lang);
            for (const std::string& name : table.hashNames) {
                int g = table.getGroupID(name);
                fuzzing::require(g >= 0 && size_t(g) < table.hashNames.size());
                for (int i = -1; i < 3; ++i) {
                    try {
                        table.getText(name, i);
                    } catch (const std::out_of_range&) {
                    }
                }
            }
            try {
                table.getText("numbers", 0);
            } catch (const std::out_of_range&) {
            }
        } catch (const std::out_of_range&) {
        }
    }
    return 0;
}
