#pragma once
// The grown-ups' "Played" page: what the child played today and over the last seven days, from the
// usage record on the device: minutes per game (icon and name, longest first) and the minutes of
// each day as a small bar chart.
#include <string>
#include <vector>

#include "analytics/usage_record.h"
#include "engine/core/engine.h"

namespace shell {

struct PlayedRow {
    std::string game;
    int todaySeconds = 0;
    int weekSeconds = 0;
};

struct PlayedFigures {
    static constexpr int DAYS = 7;
    std::vector<int64_t> days;        // oldest first; the last is today
    std::vector<int> daySeconds;      // one per day
    std::vector<PlayedRow> rows;      // longest over the week first
    bool empty() const { return rows.empty(); }
};

PlayedFigures playedFigures(UsageRecord& record, int64_t today);

// The name a grown-up reads for a game (the name part of its icon, "CarRace"): its text
// "game_name_<game>" in the app's language, else the name split into words, with a log line.
std::string gameTitle(eng::Engine& engine, const std::string& game);

// Whole minutes for the page: a little play reads as 1 minute, not 0.
int shownMinutes(int seconds);

}  // namespace shell

class PlayedPage : public eng::Component {
public:
    eng::Ref<eng::Object> content;  // rebuilt at each opening
    void open();
    void close();
    void refresh();
};

namespace shell {
// Builds the page (hidden) on its own layer in front of the settings.
PlayedPage* makePlayedPage(eng::Engine& engine);
}  // namespace shell
