#include "localisation/multilanguage_strings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "localisation/localisation_run.h"
#include "localisation/multilanguage_manager.h"

namespace Model {

namespace {

using Json = nlohmann::json;

std::string stringAt(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* arrayAt(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

MultilanguagesStringJsonFrame MultilanguageStrings::parse(const std::string& text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        throw std::runtime_error(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    MultilanguagesStringJsonFrame frame;
    frame.name = stringAt(j, "name");
    if (const Json* langs = arrayAt(j, "laguages")) {
        for (const Json& l : *langs) {
            auto& lang = frame.laguages.emplace_back();
            if (!l.is_object()) continue;
            lang.language = stringAt(l, "language");
            const Json* groups = arrayAt(l, "stringsGroups");
            if (!groups) continue;
            for (const Json& g : *groups) {
                auto& group = lang.stringsGroups.emplace_back();
                if (!g.is_object()) continue;
                group.nameID = stringAt(g, "nameID");
                if (const Json* strings = arrayAt(g, "strings"))
                    for (const Json& s : *strings) group.strings.push_back(s.is_string() ? s.get<std::string>() : "");
            }
        }
    }
    return frame;
}

void MultilanguageStrings::Init(eng::Engine& engine) {
    if (instance) return;
    eng::Resources& res = engine.resources();
    std::string path = res.find(GAME_PATH, {".json", ""}) ? GAME_PATH : MODEL_PATH;
    if (!res.find(path, {".json", ""})) {
        engine.log().error("String table not found at \"" + GAME_PATH + "\" nor \"" + MODEL_PATH + "\"");
        return;
    }
    auto text = res.loadText(path);
    if (!text) return;
    int lang = MultilanguageManager::instance->LANG;
    try {
        auto frame = parse(*text);
        auto table = std::make_unique<MultilanguageStrings>(std::move(*text), std::move(frame), lang);
        table->log = &engine.log();
        auto& run = engine.system<localisation::LocalisationRun>();
        run.strings = std::move(table);
        instance = run.strings.get();
    } catch (const std::exception& e) {
        std::string file = res.find(path, {".json", ""}).value_or(path);
        engine.log().error("String table " + file + " not loaded: " + e.what() + "; the games that read it wait");
    }
}

MultilanguageStrings::MultilanguageStrings(std::string dataText_, MultilanguagesStringJsonFrame json_, int language)
    : dataText(std::move(dataText_)), json(std::move(json_)) {
    // A table with no strings for the language falls back to the English ones.
    if ((language < 0 || size_t(language) >= json.laguages.size()) && !json.laguages.empty())
        language = MultilanguageManager::ENG;
    if (language < 0 || size_t(language) >= json.laguages.size())
        throw std::out_of_range("no strings for language " + std::to_string(language) + " (the file has " +
                                std::to_string(json.laguages.size()) + ")");
    for (const auto& g : json.laguages[size_t(language)].stringsGroups) hashNames.push_back(g.nameID);
}

int MultilanguageStrings::getGroupID(const std::string& name) const {
    for (size_t i = 0; i < hashNames.size(); ++i)
        if (hashNames[i] == name) return int(i);
    return -1;
}

const std::string* MultilanguageStrings::lookup(int language, const std::string& name, int index, bool byHashNames) const {
    if (language < 0 || size_t(language) >= json.laguages.size()) return nullptr;
    const auto& groups = json.laguages[size_t(language)].stringsGroups;
    int g = -1;
    if (byHashNames) {
        g = getGroupID(name);
    } else {
        for (size_t i = 0; i < groups.size() && g < 0; ++i)
            if (groups[i].nameID == name) g = int(i);
    }
    if (g < 0 || size_t(g) >= groups.size()) return nullptr;
    const auto& strings = groups[size_t(g)].strings;
    if (index < 0 || size_t(index) >= strings.size()) return nullptr;
    return &strings[size_t(index)];
}

std::string MultilanguageStrings::getText(const std::string& name, int index) {
    int lang = MultilanguageManager::instance->LANG;
    if (const std::string* s = lookup(lang, name, index, true)) {
        textData = &json.laguages[size_t(lang)];
        return *s;
    }
    const int eng = MultilanguageManager::ENG;
    if (lang != eng) {
        if (const std::string* s = lookup(eng, name, index, false)) {
            if (log && warned_.insert(name + "\x1f" + std::to_string(lang)).second)
                log->warning("String table: group \"" + name + "\" has no string " + std::to_string(index) + " in language " +
                             std::to_string(lang) + "; the English one is used");
            textData = &json.laguages[size_t(eng)];
            return *s;
        }
    }
    if (lang < 0 || size_t(lang) >= json.laguages.size())
        throw std::out_of_range("MultilanguageStrings: no strings for language " + std::to_string(lang));
    const auto& groups = json.laguages[size_t(lang)].stringsGroups;
    int g = getGroupID(name);
    if (g < 0 || size_t(g) >= groups.size())
        throw std::out_of_range("MultilanguageStrings: no group \"" + name + "\" in language " + std::to_string(lang));
    throw std::out_of_range("MultilanguageStrings: group \"" + name + "\" has no string " + std::to_string(index) +
                            " in language " + std::to_string(lang));
}

}  // namespace Model
