#include "localisation/sounds_lang_manager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "localisation/localisation_run.h"
#include "localisation/multilanguage_manager.h"

using Json = nlohmann::json;

namespace {

std::vector<std::string> listAt(const Json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const Json& e : *it) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
    return out;
}

}  // namespace

SoundJsonFrame SoundsLangManager::parse(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("not valid JSON");
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    SoundJsonFrame f;
    if (auto it = j.find("name"); it != j.end() && it->is_string()) f.name = it->get<std::string>();
    f.prural = listAt(j, "prural");
    f.sentences = listAt(j, "sentences");
    f.numbers = listAt(j, "numbers");
    f.letters = listAt(j, "letters");
    f.colors = listAt(j, "colors");
    f.instructions = listAt(j, "instructions");
    f.words = listAt(j, "words");
    f.imageWords = listAt(j, "imageWords");
    f.imageColors = listAt(j, "imageColors");
    f.imageSounds = listAt(j, "imageSounds");
    f.planets = listAt(j, "planets");
    return f;
}

std::string SoundsLangManager::fileName(const std::string& entry, int language) {
    if (entry.find('|') == std::string::npos) return entry;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = entry.find('|', start);
        parts.push_back(entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (parts.size() < 3)
        throw std::runtime_error("entry \"" + entry + "\" names " + std::to_string(parts.size()) +
                                 " files; one per language (English|Spanish|Portuguese) is needed");
    return parts[size_t(language)];
}

void SoundsLangManager::Init(eng::Engine& engine) {
    if (instance) return;
    if (!engine.resources().find(CATALOGUE_PATH, {".json", ""})) {
        engine.log().error(std::string("Voice catalogue not found at \"") + CATALOGUE_PATH + "\"");
        return;
    }
    auto text = engine.resources().loadText(CATALOGUE_PATH);
    if (!text) return;
    try {
        auto catalogue = std::make_unique<SoundsLangManager>(engine, std::move(*text));
        auto& run = engine.system<localisation::LocalisationRun>();
        run.sounds = std::move(catalogue);
        instance = run.sounds.get();
    } catch (const std::exception& e) {
        engine.log().error(std::string("Voice catalogue \"") + CATALOGUE_PATH + "\" not loaded: " + e.what());
    }
}

SoundsLangManager::SoundsLangManager(eng::Engine& engine, std::string dataText_)
    : dataText(std::move(dataText_)), json(parse(dataText)) {
    loadTable(engine, prural, json.prural);
    loadTable(engine, sentences, json.sentences);
    loadTable(engine, numbers, json.numbers);
    loadTable(engine, letters, json.letters);
    loadTable(engine, colors, json.colors);
    loadTable(engine, instructions, json.instructions);
    loadTable(engine, words, json.words);
    loadTable(engine, imageWords, json.imageWords);
    loadTable(engine, imageColors, json.imageColors);
    loadTable(engine, imageSounds, json.imageSounds);
    loadTable(engine, planets, json.planets);
}

void SoundsLangManager::loadTable(eng::Engine& engine, Table& table, const std::vector<std::string>& entries) {
    if (!table.empty()) return;
    eng::Audio& audio = engine.system<eng::Audio>();
    Table made(languages.size(), std::vector<Clip>(entries.size()));
    for (size_t i = 0; i < languages.size(); ++i)
        for (size_t j = 0; j < entries.size(); ++j) {
            std::string name = fileName(entries[j], int(i));
            if (name.empty()) {
                engine.log().warning("Voice catalogue: entry " + std::to_string(j) + " names no file");
                continue;
            }
            made[i][j] = audio.load(std::string(PATH) + languages[i] + "/" + name);
        }
    table = std::move(made);
}

SoundsLangManager::Clip SoundsLangManager::cell(const Table& table, int index, const char* category) const {
    int lang = Model::MultilanguageManager::instance->LANG;
    if (lang < 0 || size_t(lang) >= table.size() || index < 0 || size_t(index) >= table[size_t(lang)].size())
        throw std::out_of_range(std::string("SoundsLangManager: no ") + category + " clip " + std::to_string(index) +
                                " for language " + std::to_string(lang));
    return table[size_t(lang)][size_t(index)];
}
