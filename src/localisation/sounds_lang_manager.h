#pragma once
// The voice clips of every language by category and position: instructions, numbers, letters,
// words, sentences, colours. All of them are loaded at the first Init (only their headers are read:
// the audio module decodes a clip when it first plays); lookups never load.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"

struct SoundJsonFrame {
    std::string name;
    std::vector<std::string> prural, sentences, numbers, letters, colors, instructions, words, imageWords,
        imageColors, imageSounds, planets;
};

class SoundsLangManager : public eng::Lived {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    // [language][position]; an empty cell is a clip file that was not found.
    using Table = std::vector<std::vector<Clip>>;

    static constexpr int AUDIO_INST_WELCOME = 0;
    static constexpr int AUDIO_INST_CHOOSE_GAME = 1;
    static constexpr int AUDIO_INST_RIGHT_WORD = 2;
    static constexpr int AUDIO_INST_RIGHT_IMG = 3;
    static constexpr int AUDIO_INST_TOUCH_BTN = 4;
    static constexpr int AUDIO_INST_RIGHT_LETTER = 5;
    static constexpr int AUDIO_INST_CORRECT = 6;
    static constexpr int AUDIO_INST_TRY_AGAIN = 7;
    static constexpr int AUDIO_INST_HOW_MANY = 8;
    static constexpr int AUDIO_INST_DO_YOU_SEE = 9;
    static constexpr int AUDIO_INST_ARE = 10;
    static constexpr int AUDIO_INST_PLUS = 11;
    static constexpr int AUDIO_INST_WHAT_COLOR_IS = 12;
    static constexpr int AUDIO_INST_PUT_ATENTION = 13;
    static constexpr int AUDIO_INST_HOW_MANY_JUMPS = 14;
    static constexpr int AUDIO_INST_SELECT_RIGHT_WORD = 15;
    static constexpr int AUDIO_INST_BUILD_SENTENCE = 16;
    static constexpr int AUDIO_INST_SET_CLOCK = 17;
    static constexpr int AUDIO_INST_LISTEN_ABC = 18;
    static constexpr int AUDIO_INST_BURST = 19;
    static constexpr int AUDIO_INST_BALLOONS = 20;
    static constexpr int AUDIO_INST_WRONG_COLOR = 21;
    static constexpr int AUDIO_INST_FIND_THE = 22;
    static constexpr int AUDIO_INST_ASK_HELP = 23;
    static constexpr int AUDIO_INST_DRAW_LETTER = 24;
    static constexpr int AUDIO_INST_GOOD_JOB = 25;
    static constexpr int AUDIO_INST_PAINT = 26;
    static constexpr int AUDIO_INST_AT_NIGHT = 27;
    static constexpr int AUDIO_INST_IN_THE_MORNING = 28;
    static constexpr int AUDIO_INST_IN_THE_AFTERNOON = 29;

    static constexpr const char* PATH = "Game/MultilangSounds/";
    static constexpr const char* CATALOGUE_PATH = "Game/sounds";

    // The run's catalogue; empty until an Init succeeds.
    static inline eng::Ref<SoundsLangManager> instance;

    // Loads the catalogue and every clip at the first call of a run; later calls do nothing. A
    // missing or broken catalogue is logged and leaves instance empty: the next Init tries again.
    static void Init(eng::Engine& engine);

    // Parses the catalogue text; throws std::runtime_error when it is not a JSON object. A missing
    // or mistyped list reads as empty.
    static SoundJsonFrame parse(const std::string& text);

    // Loads every clip of every category and language; throws std::runtime_error for an entry
    // with "|" and fewer than three names.
    SoundsLangManager(eng::Engine& engine, std::string dataText);

    // The clip at `index` in the current language; empty for a file that was not found. An index
    // beyond the list throws std::out_of_range.
    Clip getSoundPrural(int index) const { return cell(prural, index, "prural"); }
    Clip getSoundSentences(int index) const { return cell(sentences, index, "sentences"); }
    Clip getSoundNumbers(int index) const { return cell(numbers, index, "numbers"); }
    Clip getSoundLetters(int index) const { return cell(letters, index, "letters"); }
    Clip getSoundColor(int index) const { return cell(colors, index, "colors"); }
    Clip getSoundInstructions(int index) const { return cell(instructions, index, "instructions"); }
    Clip getSoundWords(int index) const { return cell(words, index, "words"); }
    Clip getSoundImageSounds(int index) const { return cell(imageSounds, index, "imageSounds"); }
    const std::string& getName() const { return json.name; }

    // The file name of an entry for a language: the entry, or its part for that language.
    static std::string fileName(const std::string& entry, int language);

    const std::array<std::string, 3> languages = {"ENG", "SPA", "POR"};
    std::string dataText;
    SoundJsonFrame json;
    Table prural, sentences, numbers, letters, colors, instructions, words, imageWords, imageColors, imageSounds,
        planets;

private:
    Clip cell(const Table& table, int index, const char* category) const;
    void loadTable(eng::Engine& engine, Table& table, const std::vector<std::string>& entries);
};
