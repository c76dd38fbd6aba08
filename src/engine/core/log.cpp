#include "engine/core/log.h"

#include <cstdint>

namespace eng {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        size_t have = 1;  // the lead and the continuation bytes that follow it
        while (len > 1 && have < len && i + have < n && (p[i + have] & 0xC0) == 0x80) ++have;
        bool ok = len > 0 && have == len;
        if (len > 1 && !ok) {
            // A sequence cut short is one replacement, not one per byte.
            out += "\xEF\xBF\xBD";
            i += have;
            continue;
        }
        if (ok && len > 1) {
            uint32_t cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3Fu);
            // Overlong forms, surrogates and values past the last code point are not UTF-8.
            static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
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
    std::string line = validUtf8(text);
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
