#pragma once
// Persistent key/value preferences (ints, floats, strings), written atomically to the data folder.
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace eng {

class Log;

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;
    using WriteListener = std::function<void(const std::string& key, const Value& value)>;

    Prefs(Log& log) : log_(log) {}
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Reads the file; a corrupt or unreadable one is kept beside as "<name>.corrupt".
    void open(const std::string& path);
    // Parses the text of a preferences file; false with a reason when it is not one.
    static bool parse(const std::string& text, std::map<std::string, Value>& out, std::string& error);

    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    void setInt(const std::string& key, int v) { set(key, v); }
    void setFloat(const std::string& key, float v) { set(key, v); }
    void setString(const std::string& key, const std::string& v) { set(key, v); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    void remove(const std::string& key);
    void clearAll();

    // Writes pending changes (the engine calls it at the end of each frame and at shutdown).
    bool save();
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    void setWriteListener(WriteListener l) { listener_ = std::move(l); }

private:
    void set(const std::string& key, Value v);
    Log& log_;
    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    WriteListener listener_;
};

}  // namespace eng
