// The interface texts file (XML) of any content fills the tables or is refused with a log line;
// labels then show a text or report a missing one; never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_engine.h"
#include "localisation/multilanguage_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& e = fuzzing::engine();
    static Model::MultilanguageManager* manager = [&e] {
        auto* m = e.create("[MultilanguageText]")->add<Model::MultilanguageManager>();
        m->langs = Model::MultilanguageManager::DEFAULT_LANGS;
        return m;
    }();
    manager->loadDataText(std::string(reinterpret_cast<const char*>(data), size));
    for (int lang = Model::MultilanguageManager::ENG; lang <= Model::MultilanguageManager::POR; ++lang) {
        manager->changeLanguage(lang);
        if (size_t(lang) >= manager->data.size()) continue;
        for (auto& [id, text] : manager->data[size_t(lang)]) {
            fuzzing::require(manager->getText(id) == text);
            break;
        }
        try {
            manager->getText("menu_title");
        } catch (const std::out_of_range&) {
        }
    }
    return 0;
}
