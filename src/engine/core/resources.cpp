#include "engine/core/resources.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace eng {

bool Resources::isSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::vector<uint8_t>> Resources::readFile(const std::string& fullPath) {
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) return std::nullopt;
    std::vector<uint8_t> data;
    Sint64 size = SDL_RWsize(rw);
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        size_t got = SDL_RWread(rw, data.data(), 1, data.size());
        data.resize(got);
    } else {
        uint8_t buf[4096];
        size_t got;
        while ((got = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) data.insert(data.end(), buf, buf + got);
    }
    SDL_RWclose(rw);
    return data;
}

std::optional<std::string> Resources::find(std::string_view path, std::initializer_list<const char*> exts) const {
    if (!isSafePath(path)) return std::nullopt;
    for (const char* ext : exts) {
        std::string full = root_ + "/" + std::string(path) + ext;
        if (SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb")) {
            SDL_RWclose(rw);
            return full;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Resources::loadBytes(std::string_view path,
                                                          std::initializer_list<const char*> exts) const {
    auto full = find(path, exts);
    if (!full) {
        log_.warning("Resource not found: " + std::string(path));
        return std::nullopt;
    }
    auto data = readFile(*full);
    if (!data) log_.warning("Resource unreadable: " + *full);
    return data;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    auto bytes = loadBytes(path, {".xml", ".json", ".txt", ""});
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace eng
