#pragma once
// The grown-ups' settings, shown after the gate: the app language, music on or off, ads off.
#include <array>

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

class GrownUpsSettings : public eng::Component {
public:
    // Set by the builder.
    std::array<eng::Ref<eng::Image>, 3> languageButtons;  // 0 English, 1 Spanish, 2 Portuguese
    eng::Ref<eng::Text> musicState, adsState;
    eng::Ref<eng::Image> musicButton, adsButton;

    void open();
    void close();
    void setLanguage(int lang);
    void toggleMusic();
    // Ads can only be turned off here; there is no way back from the app.
    void turnAdsOff();
    // Shows the current values.
    void refresh();

    static bool musicOn(eng::Engine& engine);
    static bool adsOn(eng::Engine& engine);
};

// Builds the settings panel (hidden) on its own layer in front of the menu.
GrownUpsSettings* makeSettingsPanel(eng::Engine& engine);
