#pragma once
// The grown-ups' settings, shown after the gate: the app language, music on or off, ads off.
#include <array>

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

class PlayedPage;

class GrownUpsSettings : public eng::Component {
public:
    // Set by the builder.
    std::array<eng::Ref<eng::Image>, 3> languageButtons;  // 0 English, 1 Spanish, 2 Portuguese
    eng::Ref<eng::Text> musicState, adsState;
    eng::Ref<eng::Image> musicButton, adsButton;
    eng::Ref<eng::Text> playTimeState;
    eng::Ref<eng::Image> playTimeButton;
    eng::Ref<eng::Object> playMoreButton;  // shown while the day's limit is reached
    eng::Ref<eng::Object> playedButton;
    eng::Ref<PlayedPage> played;

    void open();
    void close();
    void setLanguage(int lang);
    void toggleMusic();
    // Ads can only be turned off here; there is no way back from the app.
    void turnAdsOff();
    // Off, 15, 30, 45, 60 minutes a day, round.
    void nextPlayTime();
    void playMoreToday();
    void openPlayed();
    // Shows the current values.
    void refresh();

    static bool musicOn(eng::Engine& engine);
    static bool adsOn(eng::Engine& engine);
};

// The device's back key where the grown-ups' panels open (the menu, the rest screen): it closes an
// open gate, as the gate's close button does, or else the settings; otherwise it does nothing, so
// that a child cannot quit by accident.
class GrownUpsBackKey : public eng::Component {
public:
    eng::Ref<GrownUpsSettings> settings;
    // Answers the back key only.
    bool wantsFrames() const override { return false; }
    void update() override;
};

// Builds the settings panel (hidden) on its own layer in front of the menu.
GrownUpsSettings* makeSettingsPanel(eng::Engine& engine);
