#pragma once
// The main menu's components: the welcome sequence and paging of the icon grid (WelcomeMenu), the
// icons that start their minigame (GameIconUI) and the holder of the grid (MainMenuUI).
#include <memory>
#include <string>
#include <vector>

#include "analytics/tarvelo_analytics.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"

class WelcomeMenu : public eng::Component {
public:
    static constexpr float distanceMove = 6.0f;  // world units per page step
    static constexpr float TimeToChain = 0.25f;  // seconds
    static constexpr float POP_TIME = 0.25f, POP_STAGGER = 0.1f;
    static constexpr float SWEEP_DELAY = 0.5f, SWEEP_TIME = 2.25f;
    static constexpr float PAGE_TIME = 0.5f;
    static constexpr float SCROLL_VOLUME = 0.2f;

    // Set by the scene.
    std::vector<eng::Ref<eng::Object>> Icons;  // in pop-in order
    eng::Ref<eng::Object> IconsGrid;
    eng::Ref<eng::Object> PosAnimEnd;  // its x is the far point of the welcome sweep
    eng::Ref<eng::ScrollRect> scroll;
    // World units per page step: distanceMove, or less where the screen shows fewer columns, so
    // that a page never skips an icon.
    float pageStep = distanceMove;
    std::vector<std::shared_ptr<eng::AudioClip>> Welcomes, Instru;  // 0 English, 1 Spanish, 2 Portuguese
    std::shared_ptr<eng::AudioClip> Magic, Scroll;

    eng::Ref<eng::AudioSource> audioMain;
    bool canMove = false;
    bool canChain = false;
    int chainValue = 0;
    float timeElpse = 0;
    std::string language;

    // Class-wide for the run: the sweep was shown; the voice language chosen at the first entry.
    static bool& InGame(eng::Engine& engine);
    static int& index(eng::Engine& engine);
    // The voice language of a device language: 2 Portuguese, 1 Spanish, 0 every other.
    static int voiceIndex(const std::string& deviceLanguage);

    // Starts the welcome once per menu entry: on the menu's first frame, or earlier when the
    // more-apps panel reports first.
    void OnFinishLoading();
    // Pages the grid by x steps (negative to the left).
    void MoveGrid(int x);
    // How far (world units along x) the grid may move from where it is, keeping the icons in the
    // scroll view; unlimited without a scroll view.
    void gridLimits(float& left, float& right);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    eng::Routine welcome();
    void moveEnded();
    float playVoice(const std::vector<std::shared_ptr<eng::AudioClip>>& clips);
    int subscription_ = 0;
    bool welcomed_ = false;
};

class GameIconUI : public eng::Copyable<GameIconUI>,
                   public eng::PointerClickHandler,
                   public eng::PointerEnterHandler,
                   public eng::PointerUpHandler {
public:
    // The scene an icon name opens: parts 1 and 2 of its "-"-separated parts, joined; "" when the
    // name has fewer than three parts.
    static std::string sceneOf(const std::string& iconName);

    void onPointerClick(const eng::PointerEvent&) override { tap(); }
    void onPointerEnter(const eng::PointerEvent&) override {}
    void onPointerUp(const eng::PointerEvent&) override {}
    void tap();
};

class MainMenuUI : public eng::Component, public MainMenuIcons {
public:
    static constexpr const char* GRID_NAME = "IconsGrid";
    eng::Ref<eng::Object> iconGrid;
    eng::Ref<eng::AudioSource> audioSource;

    void IconInitSize() override;
    void awake() override;
};
