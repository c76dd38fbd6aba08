#pragma once
// The shared back button of a minigame's interface layer, and the device's back key (Escape on the
// desktop), which does what the home button does. A scene with its own home button
// ("scene-home-btn") keeps that one: the global button is then neither shown nor hit.
#include "engine/core/engine.h"

class GlobalBackButton : public eng::Component {
public:
    static constexpr const char* SCENE_HOME_BUTTON = "scene-home-btn";

    // Leaves the minigame.
    void BackToMainMenu();

    void awake() override;
    void start() override;
    void update() override;
    // Answers the back key only.
    bool wantsFrames() const override { return false; }
};
