#pragma once
// Named groups of strings per language (word lists, sentences, number words), read by position.
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace Model {

struct GroupStringsJsonArray {
    std::string nameID;
    std::vector<std::string> strings;
};

struct LanguageStringJsonFrame {
    std::string language;
    std::vector<GroupStringsJsonArray> stringsGroups;
};

struct MultilanguagesStringJsonFrame {
    std::string name;
    std::vector<LanguageStringJsonFrame> laguages;
};

class MultilanguageStrings : public eng::Lived {
public:
    static inline const std::string GAME_PATH = "Game/multilanguage-strings";
    static inline const std::string MODEL_PATH = "Model/multilanguage-strings";

    // The run's table; empty until an Init succeeds.
    static inline eng::Ref<MultilanguageStrings> instance;

    // Loads the table at the first call of a run (MultilanguageManager::Init must have run: the
    // group numbers come from the current language). A missing or broken file is logged and leaves
    // instance empty, so that the next Init tries again.
    static void Init(eng::Engine& engine);

    // Parses the file's JSON; throws std::runtime_error when it is not a JSON object. Keys not
    // listed are ignored, missing or mistyped ones leave their field empty.
    static MultilanguagesStringJsonFrame parse(const std::string& text);

    MultilanguageStrings(std::string dataText, MultilanguagesStringJsonFrame json, int language);

    // String number index of the group name in the current language; where that language lacks it,
    // the English one (logged once per group and language). A group that is in neither, or an index
    // beyond its strings, throws std::out_of_range.
    std::string getText(const std::string& name, int index);
    // Position of name among the group names, first match, case-sensitive; -1 when absent.
    int getGroupID(const std::string& name) const;

    std::string dataText;
    MultilanguagesStringJsonFrame json;
    // The language entry of the last lookup (points into json).
    const LanguageStringJsonFrame* textData = nullptr;
    std::vector<std::string> hashNames;
    // Where fallbacks are logged (set by Init).
    eng::Log* log = nullptr;

private:
    const std::string* lookup(int language, const std::string& name, int index, bool byHashNames) const;
    std::set<std::string> warned_;
};

}  // namespace Model
