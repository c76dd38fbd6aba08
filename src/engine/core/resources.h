#pragma once
// App resources by path without extension, read through SDL's I/O so packaged assets work.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

class Resources {
public:
    Resources(Log& log) : log_(log) {}
    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }

    // Full file path of the first existing "<path><ext>", or nothing (no warning).
    std::optional<std::string> find(std::string_view path, std::initializer_list<const char*> exts) const;
    // Text assets try .xml, .json, .txt and the bare path. Missing: warning and nothing.
    std::optional<std::string> loadText(std::string_view path) const;
    std::optional<std::vector<uint8_t>> loadBytes(std::string_view path, std::initializer_list<const char*> exts) const;
    bool exists(std::string_view path, std::initializer_list<const char*> exts) const { return find(path, exts).has_value(); }

    // Whole file through SDL's I/O (works for any path, packaged or not).
    static std::optional<std::vector<uint8_t>> readFile(const std::string& fullPath);

    // A resource path is relative and never climbs out of the resources folder.
    static bool isSafePath(std::string_view path);

private:
    Log& log_;
    std::string root_ = "resources";
};

}  // namespace eng
