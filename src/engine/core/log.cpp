#include "engine/core/log.h"

namespace eng {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::openFile(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Log::write(LogLevel level, std::string_view text) {
    std::string line(text);
    // Keep a bounded history: a long soak must not grow memory without end.
    if (entries_.size() >= 20000) entries_.erase(entries_.begin(), entries_.begin() + 10000);
    entries_.push_back({level, line});
    if (echo_ && level >= minEcho_) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), line.c_str());
    if (file_) {
        std::fprintf(file_, "[%s] %s\n", logLevelName(level), line.c_str());
        std::fflush(file_);
    }
    for (auto& l : listeners_) l(level, line);
}

int Log::count(LogLevel level) const {
    int n = 0;
    for (auto& e : entries_) n += e.level == level;
    return n;
}

bool Log::contains(std::string_view needle, LogLevel level) const {
    for (auto& e : entries_)
        if (e.level == level && e.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace eng
