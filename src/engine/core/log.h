#pragma once
// Developer log with three levels: to standard error, to a file, to listeners (trace, tests).
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };
const char* logLevelName(LogLevel level);

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD, so that any text
// (a parse error quoting a corrupt file, say) can go into the log file and the trace.
std::string validUtf8(std::string_view text);

class Log {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    using Listener = std::function<void(LogLevel, const std::string&)>;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    void setEcho(bool echo) { echo_ = echo; }
    void setMinEchoLevel(LogLevel level) { minEcho_ = level; }
    bool openFile(const std::string& path);
    void addListener(Listener l) { listeners_.push_back(std::move(l)); }

    // Captured entries, for tests and tools.
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    int count(LogLevel level) const;
    bool contains(std::string_view needle, LogLevel level) const;

private:
    bool echo_ = true;
    LogLevel minEcho_ = LogLevel::Info;
    std::FILE* file_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<Listener> listeners_;
};

}  // namespace eng
