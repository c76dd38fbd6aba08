#pragma once
// The grown-ups' daily play-time limit: off, 15, 30, 45 or 60 minutes, kept in the preferences.
// When the day's play (the usage record of today plus the minigame now played) reaches it, the
// minigame ends as its home button ends it and the menu shows the rest screen instead of the icons,
// until the next day or until a grown-up raises the limit or allows more play today.
#include <array>

#include "engine/core/engine.h"

namespace shell {

struct PlayTime {
    static constexpr const char* LIMIT_KEY = "play_limit_minutes";
    // The day (local day number) on which a grown-up let play go on past the limit.
    static constexpr const char* FREE_DAY_KEY = "play_free_day";
    static constexpr std::array<int, 5> CHOICES = {0, 15, 30, 45, 60};

    // The stored limit in minutes, 0 for none; a stored value that is not a choice reads as 0.
    static int limitMinutes(eng::Engine& engine);
    static void setLimitMinutes(eng::Engine& engine, int minutes);
    // The choice after `minutes`, round to "off".
    static int nextChoice(int minutes);
    // Seconds played today, the minigame now played included.
    static float secondsToday(eng::Engine& engine);
    static bool restDue(eng::Engine& engine);
    // Play goes on today whatever the limit; tomorrow the limit holds again.
    static void allowMoreToday(eng::Engine& engine);
    static bool allowedToday(eng::Engine& engine);
};

// Watches the day's play from a surviving object; ends the minigame when the limit is reached.
class PlayTimeGuard : public eng::Component {
public:
    static void Init(eng::Engine& engine);
    // Awake only inside a minigame: the menu and the loading screen need no watch.
    bool wantsFrames() const override;
    void update() override;

private:
    double nextCheck_ = 0;
};

}  // namespace shell
