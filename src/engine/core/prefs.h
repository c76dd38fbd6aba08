#pragma once
// Persistent key/value preferences (ints, floats, strings), written atomically to the data folder.
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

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

    // Reads the file. A file that is not one is set aside whole; a file with bad entries keeps its good
    // ones. Either way a copy is kept beside as "<name>.corrupt-<date>" (the last few of them).
    void open(const std::string& path);
    // Parses the text of a preferences file; false with a reason when it is not one at all. Entries
    // that cannot be read (an unknown type, a value out of range) are left out, each with a reason in
    // `dropped`.
    static bool parse(const std::string& text, std::map<std::string, Value>& out, std::string& error,
                      std::vector<std::string>* dropped = nullptr);

    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    void setInt(const std::string& key, int v) { set(key, v); }
    void setFloat(const std::string& key, float v) { set(key, v); }
    void setString(const std::string& key, const std::string& v) { set(key, v); }
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    void remove(const std::string& key);
    void clearAll();

    // Writes pending changes now (at shutdown, and for callers that need them on disk).
    bool save();
    // Writes pending changes unless a write failed lately: after a failure the next try waits a while,
    // longer after each failure, so that a full disk is not retried (and logged) every frame. The
    // engine calls it at the end of each frame with its unscaled time.
    bool saveWhenDue(double now);
    bool failing() const { return failing_; }
    int failedWrites() const { return failures_; }
    bool dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    void setWriteListener(WriteListener l) { listener_ = std::move(l); }

private:
    void set(const std::string& key, Value v);
    void keepCopyAside(bool move);
    bool write();
    Log& log_;
    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool failing_ = false;
    int failures_ = 0;
    double nextTry_ = 0;
    WriteListener listener_;
};

}  // namespace eng
