#pragma once
// Leaving a minigame through its home button: the banner goes, the native panel comes back, the
// time played is recorded, the interstitial pacing is updated and the loading screen takes the
// child back to the menu.
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/ui/event_system.h"

class HomeButtonScript : public eng::Component,
                         public eng::PointerDownHandler,
                         public eng::PointerUpHandler,
                         public eng::PointerExitHandler,
                         public eng::PointerListener2D {
public:
    // Pacing: units of play that make an interstitial due.
    static constexpr int INTERSTITIAL_UNITS = 3;

    // A press started on the button and has not left it.
    bool isMouseDown = false;

    // An interstitial is due on the current return to the menu (class-wide for the run); the
    // loading screen reads and clears it.
    static bool& showingInterstitial(eng::Engine& engine);
    // Units of play a minigame of `seconds` adds to the pacing counter.
    static int pacingUnits(int seconds);
    // Leaves the current minigame.
    static void OnChangeScene(eng::Engine& engine);

    void start() override;
    // The button as an interface element...
    void onPointerDown(const eng::PointerEvent&) override;
    void onPointerUp(const eng::PointerEvent&) override;
    void onPointerExit(const eng::PointerEvent&) override;
    // ... or as a collider.
    void onPointerDown2D(const eng::PointerEvent2D&) override;
    void onPointerUp2D(const eng::PointerEvent2D&) override;
    void onPointerExit2D(const eng::PointerEvent2D&) override;

private:
    void down();
    void up();
};
