#pragma once
// Remote configuration: defaults, fetch, activate and read values as text. The values come from a
// JSON document (an object of keys) at an address that is a setting: a file, or HTTP. Results of
// the asynchronous operations are handed back on the main thread at the start of a later frame.
// Activated values, the last fetch's status and the fetch history persist in the data folder.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class HttpRequest;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus s);

// How an asynchronous operation ended.
enum class TaskOutcome { Completed, Faulted, Canceled };
const char* taskOutcomeName(TaskOutcome t);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };
const char* lastFetchStatusName(LastFetchStatus s);
const char* fetchFailureReasonName(FetchFailureReason r);

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;  // Pending also before any fetch
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    double throttledEndTime = 0;  // wall-clock seconds since 1970
    double fetchTime = 0;         // wall-clock seconds of the last successful fetch; 0: never
};

enum class ValueSource { Static, Default, Remote };

struct ConfigValue {
    std::string stringValue;   // empty when the key is unknown
    ValueSource source = ValueSource::Static;
};

struct ConfigFetchResult {
    bool ok = false;
    std::string error;
    std::map<std::string, std::string> values;
};

// Reads a configuration document: a JSON object whose values are texts (other values are kept
// as their JSON text). False with a reason when it is not one.
bool parseConfigDocument(const std::string& text, std::map<std::string, std::string>& out, std::string& error);

// Where the document comes from.
class ConfigBackend {
public:
    virtual ~ConfigBackend() = default;
    virtual DependencyStatus checkDependencies() { return DependencyStatus::Available; }
    virtual void beginFetch() = 0;
    // Nothing while the fetch runs.
    virtual std::optional<ConfigFetchResult> pollFetch() = 0;
    virtual std::string describe() const = 0;
};

// A file: a path relative to the app resources, or an absolute path.
class FileConfigBackend : public ConfigBackend {
public:
    FileConfigBackend(Engine& engine, std::string path) : engine_(engine), path_(std::move(path)) {}
    void beginFetch() override { started_ = true; }
    std::optional<ConfigFetchResult> pollFetch() override;
    std::string describe() const override { return "file " + path_; }

private:
    Engine& engine_;
    std::string path_;
    bool started_ = false;
};

// An http:// or https:// address, read through the engine's downloads.
class HttpConfigBackend : public ConfigBackend {
public:
    HttpConfigBackend(Engine& engine, std::string url, double timeout = 10)
        : engine_(engine), url_(std::move(url)), timeout_(timeout) {}
    void beginFetch() override;
    std::optional<ConfigFetchResult> pollFetch() override;
    std::string describe() const override { return url_; }

    static constexpr size_t kMaxBytes = 256u << 10;

private:
    Engine& engine_;
    std::string url_;
    double timeout_;
    std::shared_ptr<HttpRequest> request_;
};

// Test double: answers as told, when told.
class ScriptedConfigBackend : public ConfigBackend {
public:
    DependencyStatus dependencies = DependencyStatus::Available;
    // Answer given to every fetch when not held.
    ConfigFetchResult answer{true, {}, {}};
    // Held fetches stay running until `release()`.
    bool hold = false;
    int fetches = 0;

    DependencyStatus checkDependencies() override { return dependencies; }
    void beginFetch() override {
        ++fetches;
        running_ = true;
        released_ = !hold;
    }
    std::optional<ConfigFetchResult> pollFetch() override {
        if (!running_ || !released_) return std::nullopt;
        running_ = false;
        return answer;
    }
    void release() { released_ = true; }
    std::string describe() const override { return "scripted"; }

private:
    bool running_ = false;
    bool released_ = false;
};

class RemoteConfig : public Subsystem {
public:
    explicit RemoteConfig(Engine& engine);
    ~RemoteConfig() override;

    // "http://..." or "https://...": HTTP; anything else: a file path. Empty: no source.
    void setAddress(const std::string& address);
    void setBackend(std::unique_ptr<ConfigBackend> backend) { backend_ = std::move(backend); }
    ConfigBackend* backend() const { return backend_.get(); }
    // At most `limit` fetches reach the source within `windowSeconds`; more are throttled.
    void setThrottle(int limit, double windowSeconds);
    // Wall-clock seconds since 1970 (fetch times, throttle ends); tests fix it.
    void setWallClock(std::function<double()> clock) { clock_ = std::move(clock); }
    double wallClock() const { return clock_(); }

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    void setDefaults(const std::map<std::string, std::string>& defaults, std::function<void(TaskOutcome)> done = {});
    // The active value, else the default, else an empty text.
    ConfigValue getValue(const std::string& key) const;
    void fetch(std::function<void(TaskOutcome)> done = {});
    void activate(std::function<void(TaskOutcome)> done = {});
    const ConfigInfo& info() const { return info_; }

    static constexpr const char* kStateFile = "remote-config.json";

    void phase(Phase p) override;
    double secondsUntilDue() const override { return pending_.empty() ? std::numeric_limits<double>::infinity() : 0; }

private:
    struct Pending {
        std::function<bool()> poll;  // true when it has finished (its continuation ran)
    };
    void later(std::function<void()> fn);
    void finishFetch(const ConfigFetchResult& r);
    void load();
    void save() const;
    void traceCall(const std::string& op, nlohmann::json extra = {}) const;

    Engine& engine_;
    std::unique_ptr<ConfigBackend> backend_;
    std::function<double()> clock_;
    int throttleLimit_ = 5;
    double throttleWindow_ = 3600;

    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
    std::optional<std::map<std::string, std::string>> fetched_;
    ConfigInfo info_;
    std::vector<double> history_;  // wall-clock times of fetches that reached the source

    bool fetching_ = false;
    std::vector<std::function<void(TaskOutcome)>> fetchWaiters_;
    std::vector<Pending> pending_;
};

// "2024-05-01 12:00:00 UTC".
std::string formatWallTime(double secondsSince1970);

}  // namespace eng
