#include "engine/core/prefs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Copies of broken files kept beside the preferences; older ones are removed.
constexpr int kCorruptCopiesKept = 5;
// Retry delays after a failed write, in seconds.
constexpr double kFirstRetry = 1, kLongestRetry = 60;

std::string nowStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Every writer (another copy of the game, another engine in this process) writes its own temporary
// file, so that no writer renames another's half-written one into place.
std::string uniqueTemporary(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(long(getpid())) + "-" + std::to_string(counter++);
}

bool readInt(const json& v, int& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(INT_MAX)) return false;
            out = int(u);
            return true;
        }
        auto i = v.get<int64_t>();
        if (i < INT_MIN || i > INT_MAX) return false;
        out = int(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX)) return false;
        out = int(d);
        return true;
    }
    return false;
}

bool readFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return false;
    out = float(d);
    return true;
}

}  // namespace

Prefs::~Prefs() {
    bool wasFailing = failing_;
    if (!save() && wasFailing) log_.error("Preferences could not be saved at shutdown to " + path_ + "; the last changes are lost");
}

void Prefs::open(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    failing_ = false;
    failures_ = 0;
    nextTry_ = 0;
    std::error_code ec;
    // Temporary files left by a write that was cut short (a crash, a kill) are of no use.
    fs::path p(path);
    std::string tmpPrefix = p.filename().string() + ".tmp";
    for (auto it = fs::directory_iterator(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().rfind(tmpPrefix, 0) == 0) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    std::map<std::string, Value> read;
    std::vector<std::string> dropped;
    if (!parse(ss.str(), read, error, &dropped)) {
        keepCopyAside(true);
        log_.warning("Preferences file " + path + " is unreadable (" + error + "); starting with no stored values, kept as " +
                     path + ".corrupt-*");
        return;
    }
    values_ = std::move(read);
    if (!dropped.empty()) {
        keepCopyAside(false);
        for (auto& why : dropped)
            log_.warning("Preferences file " + path + ": " + why + "; the entry is dropped, the others are kept (a copy is kept as " +
                         path + ".corrupt-*)");
        dirty_ = true;  // the file is written again without the bad entries
    }
}

void Prefs::keepCopyAside(bool move) {
    std::error_code ec;
    std::string base = path_ + ".corrupt-" + nowStamp();
    std::string aside = base;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    if (move) fs::rename(path_, aside, ec);
    else fs::copy_file(path_, aside, ec);
    // Only the newest few copies stay.
    fs::path p(path_);
    std::string prefix = p.filename().string() + ".corrupt";
    std::vector<fs::path> copies;
    for (auto it = fs::directory_iterator(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0) copies.push_back(it->path());
    if (int(copies.size()) <= kCorruptCopiesKept) return;
    auto age = [](const fs::path& f) {
        std::error_code e;
        return fs::last_write_time(f, e);
    };
    std::sort(copies.begin(), copies.end(), [&](auto& a, auto& b) {
        auto ta = age(a), tb = age(b);
        return ta != tb ? ta < tb : a.filename().string() < b.filename().string();
    });
    for (size_t i = 0; i + kCorruptCopiesKept < copies.size(); ++i) {
        std::error_code rm;
        fs::remove(copies[i], rm);
    }
}

bool Prefs::parse(const std::string& text, std::map<std::string, Value>& out, std::string& error,
                  std::vector<std::string>* dropped) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const std::exception& e) {
        error = e.what();  // may quote bytes of the file, which the log makes printable
        return false;
    }
    if (!doc.is_object()) {
        error = "not an object";
        return false;
    }
    std::map<std::string, Value> read;
    for (auto& [key, entry] : doc.items()) {
        auto drop = [&, &key = key](const std::string& why) {
            if (dropped) dropped->push_back("entry \"" + key + "\" " + why);
        };
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("value")) {
            drop("is not an object with a type and a value");
            continue;
        }
        const std::string& type = entry["type"].get_ref<const std::string&>();
        const json& v = entry["value"];
        if (type == "int") {
            int i = 0;
            if (readInt(v, i)) read[key] = i;
            else drop("is not a whole number within range (" + v.dump(-1, ' ', false, json::error_handler_t::replace) + ")");
        } else if (type == "float") {
            float f = 0;
            if (readFloat(v, f)) read[key] = f;
            else drop("is not a finite number within range (" + v.dump(-1, ' ', false, json::error_handler_t::replace) + ")");
        } else if (type == "string") {
            if (v.is_string()) read[key] = v.get<std::string>();
            else drop("is not a string");
        } else {
            drop("has the unknown type '" + type + "'");
        }
    }
    out = std::move(read);
    return true;
}

int Prefs::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return fallback;
    return std::get<int>(it->second);
}

float Prefs::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return fallback;
    return std::get<float>(it->second);
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return fallback;
    return std::get<std::string>(it->second);
}

void Prefs::set(const std::string& key, Value v) {
    // JSON has no infinity nor NaN: such a value would be written as null and refused at the next start.
    if (auto* f = std::get_if<float>(&v); f && !std::isfinite(*f)) {
        log_.warning("Preference " + key + " refused: " + std::to_string(*f) + " is not a finite number; the stored value is kept");
        return;
    }
    values_[key] = v;
    dirty_ = true;
    if (listener_) listener_(key, v);
}

void Prefs::remove(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void Prefs::clearAll() {
    values_.clear();
    dirty_ = true;
}

bool Prefs::save() {
    if (!dirty_ || path_.empty()) return true;
    return write();
}

bool Prefs::saveWhenDue(double now) {
    if (!dirty_ || path_.empty()) return true;
    if (failing_ && now < nextTry_) return false;
    bool ok = write();
    if (!ok) {
        double delay = std::min(kLongestRetry, kFirstRetry * std::pow(2.0, std::min(failures_ - 1, 10)));
        nextTry_ = now + delay;
    }
    return ok;
}

bool Prefs::write() {
    json doc = json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) doc[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v)) doc[key] = {{"type", "float"}, {"value", *f}};
        else doc[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    // Write beside, then rename over: a crash mid-write leaves the old file whole.
    std::string tmp = uniqueTemporary(path_);
    std::string failure;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1, ' ', false, json::error_handler_t::replace);
        out.flush();
        if (!out) failure = "Could not write preferences to " + tmp;
    }
    std::error_code ec;
    if (failure.empty()) {
        fs::rename(tmp, path_, ec);
        if (ec) failure = "Could not replace preferences file " + path_ + ": " + ec.message();
    }
    if (!failure.empty()) {
        std::error_code rm;
        fs::remove(tmp, rm);
        ++failures_;
        // Once per spell of failures: a full disk or a read-only folder would otherwise log every frame.
        if (!failing_) log_.error(failure + "; retrying now and then");
        failing_ = true;
        return false;
    }
    if (failing_) log_.info("Preferences written again to " + path_ + " after " + std::to_string(failures_) + " failed tries");
    failing_ = false;
    failures_ = 0;
    dirty_ = false;
    return true;
}

}  // namespace eng
