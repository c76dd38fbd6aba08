#pragma once
// A run that starts in the main menu, with a build list of stand-in minigames or the real ones.
#include <string>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_scene.h"
#include "support/headless.h"

namespace menutest {

inline void emptyScene(eng::Engine& e) { e.create("GameRoot"); }

// Start and menu, then the given scenes (each an empty scene).
inline std::vector<eng::SceneInfo> listWith(const std::vector<std::string>& scenes) {
    std::vector<eng::SceneInfo> list = {{"Start", emptyScene}, {"Menu", shell::buildMainMenu}};
    for (const auto& s : scenes) list.push_back({s, emptyScene});
    return list;
}

struct MenuRun {
    testkit::Headless h;

    explicit MenuRun(std::vector<eng::SceneInfo> list, testkit::HeadlessOptions o = {.fps = 50}) : h(o) {
        h.engine().setBuildList(std::move(list));
        h.engine().loadSceneNow(1);
    }
    eng::Engine& engine() { return h.engine(); }
    WelcomeMenu* welcome() {
        eng::Object* o = engine().find("WelcomeMenu");
        return o ? o->get<WelcomeMenu>() : nullptr;
    }
    eng::Object* grid() { return engine().find(MainMenuUI::GRID_NAME); }
    eng::Object* find(const std::string& name) { return engine().find(name); }

    // Clips played so far whose path contains `part`, with their times.
    std::vector<double> clipTimes(const std::string& part) {
        std::vector<double> out;
        for (auto& r : h.trace().recordsOf("clip"))
            if (r.value("clip", "").find(part) != std::string::npos) out.push_back(r.value("t", 0.0));
        return out;
    }
    // Runs until a new greeting has started (at most `limit` seconds); its time, or -1.
    double untilGreeting(double limit = 10) {
        size_t before = clipTimes("inst_welcome").size();
        double end = engine().time().unscaledTime + limit;
        while (engine().time().unscaledTime < end) {
            auto t = clipTimes("inst_welcome");
            if (t.size() > before) return t.back();
            h.frames(1);
        }
        return -1;
    }
    // Screen fractions (from the top left) of an element's centre.
    std::pair<float, float> centre(eng::Object* o) {
        eng::Rect r = o->get<eng::RectTransform>()->screenRect();
        return {(r.x + r.w / 2) / float(engine().screenWidth()), 1 - (r.y + r.h / 2) / float(engine().screenHeight())};
    }
    void tapOn(eng::Object* o) {
        auto [fx, fy] = centre(o);
        h.tap(fx, fy);
    }
    std::vector<std::string> scenesLoaded() {
        std::vector<std::string> out;
        for (auto& r : h.trace().recordsOf("scene")) out.push_back(r.value("name", ""));
        return out;
    }
};

}  // namespace menutest
