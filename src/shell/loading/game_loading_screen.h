#pragma once
// The one loading screen of the run: every change between the menu and a minigame goes through it.
// It covers the screen with a coloured fade over a gradient background, a dancing character, a
// progress bar and the native ad panel, loads the scene behind the cover, then uncovers it. On the
// way into a minigame it switches the banner on; on the way back it shows an interstitial when one
// is due.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

class GameLoadingScreen : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "GameLoadingScreen";
    static constexpr int MENU_SCENE = 1;
    static constexpr int DANCES = 5;
    static constexpr float NATIVE_PANEL_SCALE = 0.5697565f;
    // The load of the menu is checked this often.
    static constexpr float LOAD_POLL_SECONDS = 0.5f;

    // The run's loading screen.
    static inline eng::Ref<GameLoadingScreen> myGameLoadingScreen;
    // True while the bar is shown: the native ad may appear (class-wide for the run).
    static bool& canShowNative(eng::Engine& engine);

    // Set by the builder.
    eng::Ref<eng::Object> LoadingScreen;  // the cover's root, active only during a transition
    eng::Ref<eng::Image> Fade;            // its colour is tweened between Off and On
    eng::Color On = eng::Color::white();
    eng::Color Off = eng::Color::white().withAlpha(0);
    float startTime = 0.5f, pauseTime = 1.0f, endTime = 0.5f;
    eng::Ref<eng::SkeletonAnimation> DancingElf;
    eng::Ref<eng::Object> progressBar;
    eng::Ref<eng::Object> nativeAdPanel;
    float barProgressBounceTime = 0.25f;
    std::vector<eng::Color> backgroundColors;
    eng::Ref<eng::Image> backgroundImage;  // found at creation: the first child of the first child
    // The cover's layers, drawn as opaque as Fade's colour, and the bar's fill.
    std::vector<eng::Ref<eng::CanvasGroup>> coverLayers;
    eng::Ref<eng::Image> progressFill;
    // The sound of the cover closing (on the object's audio source).
    std::shared_ptr<eng::AudioClip> coverSound;

    bool onTransition = false;
    std::function<void()> onCompleteFade;

    // Into the minigame scene named `scene`.
    void doTransitionToMg(const std::string& scene);
    // Back to the menu (build index 1).
    void doTransitionToMain();
    // Cover and uncover without loading, calling onCompleteFade while covered.
    void doSimpleTransition();
    void setOnCompleteFade(std::function<void()> handler);

    void BarProgressAnim(bool state);
    void RandomDance();

    void awake() override;
    void lateUpdate() override;
    // Follows what input and tweens change; no work of its own between frames.
    bool wantsFrames() const override { return false; }

private:
    void cover();
    void covered();
    void uncover();
    void startNativeToggle(bool state);
    eng::Routine GlobalTransition(std::string scene);
    eng::Routine LoadingToMain();
    eng::Routine simpleTransition();
    void finish();
};

// Builds the loading screen on its own object kept across scenes ("GameLoadingScreen", with the
// native ad panel and its component), unless the run has one; returns it.
GameLoadingScreen* makeLoadingScreen(eng::Engine& engine);
