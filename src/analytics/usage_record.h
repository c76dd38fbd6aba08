#pragma once
// The on-device record of what the child played: one JSON line per minigame visit in the data
// folder ({"game", "end": wall-clock seconds, "seconds"}), for the grown-ups' "Played" page and the
// daily play-time limit. Nothing of it leaves the device. Days are local calendar days; a visit
// that spans midnight counts on both days. Lines older than KEEP_DAYS are dropped when the record is
// opened, and a line cut off by a crash is skipped with a log line.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

struct UsageEntry {
    std::string game;
    int64_t end = 0;  // wall-clock seconds (Unix time) when the visit ended
    int seconds = 0;  // how long it lasted, by the game's own clock
};

class UsageRecord : public eng::Subsystem {
public:
    static constexpr const char* FILE_NAME = "usage.jsonl";
    static constexpr int KEEP_DAYS = 30;

    explicit UsageRecord(eng::Engine& engine);
    static UsageRecord& get(eng::Engine& engine) { return engine.system<UsageRecord>(); }

    // The device's clock and its offset from UTC; tests set both.
    void setClock(std::function<int64_t()> now) { clock_ = std::move(now); }
    void setUtcOffset(std::optional<int64_t> seconds) { offset_ = seconds; }
    int64_t now() const;
    // The local day number of a wall-clock time (days since 1970-01-01, local).
    int64_t dayOf(int64_t wall) const;
    int64_t today() const { return dayOf(now()); }

    // A visit of `seconds` to `game` that ends now.
    void add(const std::string& game, int seconds);
    // Seconds per game on a local day; a visit over midnight is split between its days.
    std::map<std::string, int> secondsByGame(int64_t day);
    int secondsOn(int64_t day);
    const std::vector<UsageEntry>& entries();

    std::string path() const;

private:
    void open();
    int64_t offsetAt(int64_t wall) const;
    int64_t dayStart(int64_t day) const;

    eng::Engine& engine_;
    std::function<int64_t()> clock_;
    std::optional<int64_t> offset_;
    bool opened_ = false;
    std::vector<UsageEntry> entries_;
};
