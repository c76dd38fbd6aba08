#pragma once
// A headless engine holding the pretend computer, or the whole word game scene.
#include <gtest/gtest.h>

#include <string>

#include "computer/computer_builder.h"
#include "computer/words/game_controller_words.h"
#include "computer/words/words_scene.h"
#include "engine/render/camera.h"
#include "engine/render/text.h"
#include "localisation/multilanguage_manager.h"
#include "support/headless.h"

namespace computertest {

// Clips played so far whose path ends with `name`.
inline int clipsEndingWith(eng::Trace& trace, const std::string& name) {
    int n = 0;
    for (auto& r : trace.recordsOf("clip")) {
        std::string path = r.value("clip", "");
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) ++n;
    }
    return n;
}

// Small frames keep the software drawing cheap; the logic does not depend on the size.
inline testkit::HeadlessOptions options(const std::string& deviceLang = "en", int fps = 60, int width = 1280,
                                       int height = 720, const std::string& resourcesDir = PLAYDESK_RESOURCES_DIR) {
    return {.fps = fps, .width = width, .height = height, .lang = deviceLang, .resourcesDir = resourcesDir};
}

// The computer alone, with a camera as the game scenes have.
struct ComputerScene {
    testkit::Headless h;
    computer::Computer pc;

    explicit ComputerScene(const std::string& deviceLang = "en", int appLang = -1) : h(options(deviceLang)) {
        if (appLang >= 0) h.engine().prefs().setInt("LENGUAGE", appLang);
        Model::MultilanguageManager::Init(h.engine());
        eng::Object* cam = h.engine().create("Main Camera");
        cam->setLocalPosition({0, 0, -10});
        cam->add<eng::Camera>()->setOrthographicSize(5.4f);
        pc = computer::buildComputer(h.engine());
        h.frames(1);
    }
    GameUI& ui() { return *pc.gameUI; }
    ComputerKey& key(GameUI::Keyboard k, int n) { return *pc.keyboard(k).keys.at(size_t(n)); }
};

// The word game's scene, loaded as the app loads it.
struct WordsScene {
    testkit::Headless h;
    GameControllerWords* game = nullptr;
    GameUI* ui = nullptr;

    explicit WordsScene(int appLang = Model::MultilanguageManager::ENG, const std::string& deviceLang = "en",
                        int fps = 60, int width = 1280, int height = 720,
                        const std::string& resourcesDir = PLAYDESK_RESOURCES_DIR)
        : h(options(deviceLang, fps, width, height, resourcesDir)) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{words::SCENE_NAME, words::buildWordsScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerWords>();
        ui = h.engine().findComponent<GameUI>();
        h.frames(1);  // first frame: Init
    }

    static std::string letter(int key) { return std::string(1, char('a' + key)); }
    // A real keyboard's letter, then long enough for the key's event.
    void type(int key) {
        h.key(letter(key));
        h.seconds(0.2);
    }
    int wrongKey() const { return (game->keyActualLetterGameWords + 1) % 26; }
    std::string shown() const { return game->textQuestionGameWords->text(); }
    // Clips played so far whose path ends with `name`.
    int clipsPlayed(const std::string& name) { return clipsEndingWith(h.trace(), name); }
    // Until the word being finished has gone and the next one is asked for.
    void waitForNextWord(double limit = 30) {
        for (double t = 0; t < limit && !game->canUse; t += 0.05) h.seconds(0.05);
    }
    // Types the current word to its end.
    void typeWord() {
        int guard = 0;
        while (game->canUse && game->keyActualLetterGameWords >= 0 && guard++ < 40) type(game->keyActualLetterGameWords);
    }
};

}  // namespace computertest
