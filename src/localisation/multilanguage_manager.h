#pragma once
// The app language (chosen at first launch from the device, kept in the preferences) and the
// interface texts of every language, with the labels to refresh when the language changes.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace Model {

class MultilanguageText;

class MultilanguageManager : public eng::Component {
public:
    static constexpr int ENG = 0;
    static constexpr int SPA = 1;
    static constexpr int POR = 2;
    static inline const std::string LANG_KEY = "LENGUAGE";
    static inline const std::string DEFAULT_GAME_PATH = "Game/multilanguage-text.xml";
    static inline const std::string DEFAULT_MODEL_PATH = "Model/multilanguage-text.xml";
    // Device-language codes for English (never compared: the fallback), Spanish and Portuguese: a
    // Portuguese device starts in Portuguese, as its menu greets it.
    static inline const std::vector<std::string> DEFAULT_LANGS = {"en", "es", "pt"};

    static inline eng::Ref<MultilanguageManager> instance;
    // Set by the first Init of a run; cleared when the run's engine goes.
    static inline bool initFlag = false;

    // Creates the manager on its own surviving object at the first call of a run; later calls do
    // nothing. langs[i] is the device-language code that selects language i at first launch.
    static void Init(eng::Engine& engine, std::optional<std::vector<std::string>> langs = std::nullopt);

    int LANG = ENG;
    std::vector<std::string> langs;
    // One table per language element of the text file: text id -> text.
    std::vector<std::unordered_map<std::string, std::string>> data;
    std::vector<eng::Ref<MultilanguageText>> multilanguageTexts;

    // The text as stored (backslash-n left as it is). A missing id throws std::out_of_range.
    std::string getText(const std::string& nameID) const;
    // The text in language `lang` rather than the current one; throws as getText.
    std::string getText(const std::string& nameID, int lang) const;
    // The language id a device language selects with `langs` (0 when none does).
    static int languageOfDevice(const std::string& device, const std::vector<std::string>& langs = DEFAULT_LANGS);
    int language() const { return LANG; }
    void changeLanguage(int lang);
    // Shows the label's text at once, then registers it (not registered when the id is missing).
    void addMultilanguageText(MultilanguageText* mt);
    void removeMultilanguageText(MultilanguageText* mt);

    void loadLenguagePreference();
    void loadData();
    // Fills data from the XML of the text file; errors are logged.
    void loadDataText(const std::string& xml);

    void awake() override;
    void onDestroy() override;

    std::string deviceLanguage() const;
};

}  // namespace Model
