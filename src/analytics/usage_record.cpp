#include "analytics/usage_record.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

UsageRecord::UsageRecord(eng::Engine& engine) : engine_(engine) {}

int64_t UsageRecord::now() const { return clock_ ? clock_() : int64_t(std::time(nullptr)); }

int64_t UsageRecord::offsetAt(int64_t wall) const {
    if (offset_) return *offset_;
    std::time_t t = std::time_t(wall);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
    std::tm utc{};
    gmtime_s(&utc, &t);
    return int64_t(std::difftime(std::mktime(&local), std::mktime(&utc)));
#else
    localtime_r(&t, &local);
    return int64_t(local.tm_gmtoff);
#endif
}

static int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int64_t UsageRecord::dayOf(int64_t wall) const { return floorDiv(wall + offsetAt(wall), 86400); }

int64_t UsageRecord::dayStart(int64_t day) const {
    int64_t guess = day * 86400;
    return guess - offsetAt(guess);
}

std::string UsageRecord::path() const {
    const std::string& dir = engine_.config().dataDir;
    return dir.empty() ? std::string() : dir + "/" + FILE_NAME;
}

void UsageRecord::open() {
    if (opened_) return;
    opened_ = true;
    std::string file = path();
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const int64_t oldest = today() - (KEEP_DAYS - 1);
    std::string line;
    int n = 0;
    bool dropped = false;
    while (std::getline(in, line)) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        bool ok = j.is_object() && j.contains("game") && j["game"].is_string() && j.contains("end") &&
                  j["end"].is_number_integer() && j.contains("seconds") && j["seconds"].is_number_integer() &&
                  j["seconds"].get<int64_t>() >= 0 && j["seconds"].get<int64_t>() < 86400 * 2;
        if (!ok) {
            engine_.log().warning("Usage record: line " + std::to_string(n) + " is not a whole record; skipped");
            dropped = true;
            continue;
        }
        UsageEntry e{j["game"].get<std::string>(), j["end"].get<int64_t>(), int(j["seconds"].get<int64_t>())};
        if (dayOf(e.end) < oldest) {
            dropped = true;
            continue;
        }
        entries_.push_back(std::move(e));
    }
    in.close();
    if (!dropped) return;
    // Rewritten beside, then renamed over: a crash on the way leaves the old record whole.
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const UsageEntry& e : entries_)
            out << nlohmann::json{{"game", e.game}, {"end", e.end}, {"seconds", e.seconds}}.dump() << "\n";
        if (!out) {
            engine_.log().warning("Usage record: cannot rewrite " + tmp);
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) engine_.log().warning("Usage record: cannot replace " + file + ": " + ec.message());
}

const std::vector<UsageEntry>& UsageRecord::entries() {
    open();
    return entries_;
}

void UsageRecord::add(const std::string& game, int seconds) {
    open();
    if (game.empty() || seconds <= 0) return;
    UsageEntry e{game, now(), seconds};
    entries_.push_back(e);
    std::string file = path();
    if (file.empty()) return;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << nlohmann::json{{"game", e.game}, {"end", e.end}, {"seconds", e.seconds}}.dump() << "\n";
    if (!out) engine_.log().warning("Usage record: cannot write " + file);
}

std::map<std::string, int> UsageRecord::secondsByGame(int64_t day) {
    open();
    std::map<std::string, int> out;
    const int64_t from = dayStart(day), to = dayStart(day + 1);
    for (const UsageEntry& e : entries_) {
        int64_t start = e.end - e.seconds;
        int64_t a = std::max(start, from), b = std::min(e.end, to);
        if (b > a) out[e.game] += int(b - a);
    }
    return out;
}

int UsageRecord::secondsOn(int64_t day) {
    int total = 0;
    for (auto& [game, s] : secondsByGame(day)) total += s;
    return total;
}
