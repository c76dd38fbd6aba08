#pragma once
// Small pieces the letter, sentence, listening and search games share: voice clips that may be
// missing, one voice channel per game, characters of UTF-8 words, the first-letter colour tag and the
// pop of a written word.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "localisation/sounds_lang_manager.h"

namespace eng {
class AudioSource;
class TextLabel;
}  // namespace eng

namespace computer {

// The warm red of a highlighted letter or word.
inline constexpr const char* HIGHLIGHT_OPEN = "<color=#E55240>";
inline constexpr const char* HIGHLIGHT_CLOSE = "</color>";

// A clip of the voice catalogue, or none when the catalogue could not be loaded (logged by it): the
// game then goes on silently.
template <class F>
SoundsLangManager::Clip voice(F get) {
    return SoundsLangManager::instance ? get(*SoundsLangManager::instance) : nullptr;
}
SoundsLangManager::Clip instruction(int which);

// Plays the clip on the source, cutting off the one before (a missing clip still cuts it off), and
// returns its length in seconds. Routines keep that length in a local before they wait on it: inside
// a co_await, g++ 12 destroys a clip picked by ?: or a lambda capturing by copy twice (see routine.h).
float playOn(eng::AudioSource* source, const std::shared_ptr<eng::AudioClip>& clip);

// Characters, not bytes: "água" has four.
size_t characterCount(const std::string& text);
// The first character of the text (a whole UTF-8 sequence) and the rest.
std::pair<std::string, std::string> splitFirst(const std::string& text);
// The text with its first character inside the highlight tag.
std::string firstHighlighted(const std::string& text);

// The written word's entrance: from 1.25 times its size and transparent grey to its size and grey.
void popLabel(eng::TextLabel* label);

}  // namespace computer
