#pragma once
// Usage analytics: how long a child stays in each minigame, a summary of the run when the app quits,
// and the interstitial pacing counter of the shell. A single instance that survives scene changes.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/analytics.h"

// What the analytics component asks of the main menu: set its icons to their initial size before the
// first welcome of the run. The main menu's holder of the icon grid implements it.
class MainMenuIcons {
public:
    virtual ~MainMenuIcons() = default;
    virtual void IconInitSize() = 0;
};

class TarveloAnalytics : public eng::Component {
public:
    static inline eng::Ref<TarveloAnalytics> instance;
    static constexpr const char* OBJECT_NAME = "[TarveloAnalytics]";
    static constexpr const char* PRODUCT_NAME = "Playdesk";

    int _interstitial_counter = 0;
    std::string menu_orden_tag;
    std::string playingMinigame;
    float playInitTime = 0;
    int interstitialCount = 0;
    int playedGamesCount = 0;
    eng::Ref<eng::Component> mainMenuUI;

    static void Init(eng::Engine& engine);
    static void AddDebugLog(eng::Engine& engine, const std::string& log);

    void SetPlayingGame(const std::string& minigameName, float initTime);
    // Reports the whole seconds since the current minigame started and returns them.
    int SavePlayedTime();
    // Seconds into the minigame being played now (0 between minigames), for the play-time limit.
    float currentGameSeconds() const;
    void PushCustonEvent(const std::string& eventName, const std::vector<eng::AnalyticsParameter>& eventParams);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    bool playing_ = false;  // SetPlayingGame was called
    bool inGame_ = false;   // ... and its time is not saved yet
    bool quitReported_ = false;
};
