#include "computer/keyboard_games.h"

#include "computer/words/game_controller_words.h"
#include "engine/audio/source.h"
#include "engine/render/text.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "shell/helpers/tools.h"

namespace computer {

SoundsLangManager::Clip instruction(int which) {
    return voice([which](auto& s) { return s.getSoundInstructions(which); });
}

float playOn(eng::AudioSource* source, const std::shared_ptr<eng::AudioClip>& clip) {
    if (source) {
        source->stop();
        source->clip = clip;
        if (clip) source->play();
    }
    return clip ? float(clip->length()) : 0.0f;
}

size_t characterCount(const std::string& text) { return GameControllerWords::characters(text).size(); }

std::pair<std::string, std::string> splitFirst(const std::string& text) {
    if (text.empty()) return {"", ""};
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return {text.substr(0, n), text.substr(n)};
}

std::string firstHighlighted(const std::string& text) {
    auto [first, rest] = splitFirst(text);
    return HIGHLIGHT_OPEN + first + HIGHLIGHT_CLOSE + rest;
}

void popLabel(eng::TextLabel* label) {
    if (!label) return;
    eng::Object& o = label->object();
    eng::tween::kill(&o);
    eng::tween::kill(label);
    o.setLocalScale(1.25f);
    eng::tween::scaleTo(&o, 1.0f, 0.45f).setEase(eng::Ease::OutElastic);
    label->setColor(Helpers::Tools::hexToColor("78787800"));
    eng::tween::colorTo(label, Helpers::Tools::hexToColor("787878FF"), 0.4f);
}

}  // namespace computer
