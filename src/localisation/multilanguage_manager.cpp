#include "localisation/multilanguage_manager.h"

#include <pugixml.hpp>
#include <stdexcept>

#include "engine/services/device.h"
#include "localisation/localisation_run.h"
#include "localisation/multilanguage_text.h"

namespace Model {

namespace {

// A resource path without its extension, as the resources are looked up.
std::string withoutExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace

void MultilanguageManager::Init(eng::Engine& engine, std::optional<std::vector<std::string>> langs_) {
    if (initFlag) return;
    initFlag = true;
    engine.system<localisation::LocalisationRun>();  // clears initFlag when this engine goes
    if (instance) return;
    eng::Object* o = engine.create("[MultilanguageText]");
    auto* m = o->add<MultilanguageManager>();
    instance = m;
    o->keepAcrossScenes();
    m->langs = langs_ ? std::move(*langs_) : DEFAULT_LANGS;
    m->loadLenguagePreference();
    m->loadData();
}

void MultilanguageManager::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(&object());
        return;
    }
    instance = this;
    object().keepAcrossScenes();
}

void MultilanguageManager::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

std::string MultilanguageManager::deviceLanguage() const { return engine().system<eng::Device>().language(); }

void MultilanguageManager::loadLenguagePreference() {
    eng::Prefs& prefs = engine().prefs();
    if (prefs.has(LANG_KEY)) {
        int stored = prefs.getInt(LANG_KEY, -1);
        if (stored >= ENG && stored <= POR) {
            LANG = stored;
            return;
        }
        engine().log().warning("Stored \"" + LANG_KEY + "\" is not a language id (0 to 2); choosing from the device");
    }
    LANG = languageOfDevice(deviceLanguage(), langs);
    prefs.setInt(LANG_KEY, LANG);
}

void MultilanguageManager::loadData() {
    eng::Resources& res = engine().resources();
    std::string path = withoutExtension(DEFAULT_GAME_PATH);
    if (!res.find(path, {".xml", ""})) path = withoutExtension(DEFAULT_MODEL_PATH);
    auto text = res.loadText(path);
    if (!text) {
        data.clear();
        engine().log().error("Interface texts not found at \"" + withoutExtension(DEFAULT_GAME_PATH) + "\" nor \"" +
                             path + "\"");
        return;
    }
    loadDataText(*text);
}

void MultilanguageManager::loadDataText(const std::string& xml) {
    data.clear();
    pugi::xml_document doc;
    pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size());
    if (!ok) {
        engine().log().error(std::string("Interface texts: XML error: ") + ok.description() + " at byte " +
                             std::to_string(ok.offset));
        return;
    }
    pugi::xml_node root = doc.child("languages");
    if (!root) {
        engine().log().error("Interface texts: the root element is not 'languages'");
        return;
    }
    for (pugi::xml_node lang : root.children("language")) {
        auto& table = data.emplace_back();
        for (pugi::xml_node t : lang.children()) {
            if (t.type() != pugi::node_element) continue;
            auto [it, added] = table.emplace(t.name(), t.text().get());
            if (!added)
                engine().log().error("Interface texts: id \"" + std::string(t.name()) + "\" twice in language " +
                                     std::to_string(data.size() - 1) + "; the first is kept");
        }
    }
}

int MultilanguageManager::languageOfDevice(const std::string& device, const std::vector<std::string>& langs) {
    for (size_t i = 1; i < langs.size(); ++i)
        if (device == langs[i]) return int(i);
    return ENG;
}

std::string MultilanguageManager::getText(const std::string& nameID) const { return getText(nameID, LANG); }

std::string MultilanguageManager::getText(const std::string& nameID, int lang) const {
    if (lang < 0 || size_t(lang) >= data.size())
        throw std::out_of_range("MultilanguageManager: no texts for language " + std::to_string(lang));
    const auto& table = data[size_t(lang)];
    auto it = table.find(nameID);
    if (it == table.end())
        throw std::out_of_range("MultilanguageManager: no text \"" + nameID + "\" in language " + std::to_string(lang));
    return it->second;
}

void MultilanguageManager::changeLanguage(int lang) {
    if (lang < ENG || lang > POR) {
        engine().log().error("MultilanguageManager: " + std::to_string(lang) + " is not a language id");
        return;
    }
    engine().prefs().setInt(LANG_KEY, lang);
    LANG = lang;
    std::erase_if(multilanguageTexts, [](const eng::Ref<MultilanguageText>& r) { return !r; });
    auto labels = multilanguageTexts;
    for (auto& label : labels) {
        if (!label) continue;
        try {
            label->updateText(getText(label->nameID));
        } catch (const std::exception& e) {
            engine().log().error(std::string(e.what()) + " (label " + label->describe() + ")");
        }
    }
}

void MultilanguageManager::addMultilanguageText(MultilanguageText* mt) {
    if (!mt) return;
    mt->updateText(getText(mt->nameID));
    multilanguageTexts.emplace_back(mt);
}

void MultilanguageManager::removeMultilanguageText(MultilanguageText* mt) {
    std::erase_if(multilanguageTexts, [mt](const eng::Ref<MultilanguageText>& r) { return !r || r.get() == mt; });
}

}  // namespace Model
