#pragma once
// A keyboard game's scene loaded as the app loads it, with what the child hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "computer/computer_builder.h"
#include "computer/game_ui.h"
#include "engine/render/text.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "support/headless.h"

namespace gamestest {

inline double clipLength(const SoundsLangManager::Clip& c) { return c ? c->length() : 0; }
inline double instructionLength(int which) {
    return clipLength(SoundsLangManager::instance->getSoundInstructions(which));
}
inline std::string text(const std::string& group, int index) {
    return Model::MultilanguageStrings::instance->getText(group, index);
}

template <class Controller>
struct GameScene {
    testkit::Headless h;
    Controller* game = nullptr;
    GameUI* ui = nullptr;

    GameScene(const char* scene, void (*build)(eng::Engine&), int appLang = Model::MultilanguageManager::ENG,
              const std::string& deviceLang = "en", int fps = 60, uint32_t seed = 1)
        : h(testkit::HeadlessOptions{.fps = fps, .seed = seed, .lang = deviceLang}) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{scene, build}});
        h.engine().loadSceneNow(0);
        game = h.engine().template findComponent<Controller>();
        ui = h.engine().template findComponent<GameUI>();
        h.frames(1);  // first frame: Init
    }

    // Every clip played so far, in order.
    // Every clip played so far, in order; only those of one object when named.
    std::vector<std::string> clips(const std::string& object = "") {
        std::vector<std::string> out;
        for (auto& r : h.trace().recordsOf("clip"))
            if (object.empty() || r.value("object", "") == object) out.push_back(r.value("clip", ""));
        return out;
    }
    // Clips played so far whose path ends with `name`.
    int clipsPlayed(const std::string& name) {
        int n = 0;
        for (const std::string& path : clips())
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) ++n;
        return n;
    }
    // Runs until the condition holds (or the limit passes); whether it held.
    template <class F>
    bool runUntil(F done, double limit = 30, double step = 0.05) {
        for (double t = 0; t < limit; t += step) {
            if (done()) return true;
            h.seconds(step);
        }
        return done();
    }
    // A tap on a key of the computer: down, one frame, up, then long enough for its event.
    void tapKey(ComputerKey* key) {
        eng::Vec2 at = key->screenPoint();
        h.input().touchDown(900, at, 0);
        h.frames(1);
        h.input().touchUp(900, at);
        h.seconds(0.2);
    }
};

}  // namespace gamestest
