#include "engine/services/remote_config.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "engine/services/http.h"

namespace eng {

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

const char* taskOutcomeName(TaskOutcome t) {
    switch (t) {
        case TaskOutcome::Completed: return "completed";
        case TaskOutcome::Faulted: return "faulted";
        case TaskOutcome::Canceled: return "canceled";
    }
    return "faulted";
}

const char* lastFetchStatusName(LastFetchStatus s) {
    switch (s) {
        case LastFetchStatus::Success: return "success";
        case LastFetchStatus::Failure: return "failure";
        case LastFetchStatus::Pending: return "pending";
    }
    return "pending";
}

const char* fetchFailureReasonName(FetchFailureReason r) {
    switch (r) {
        case FetchFailureReason::None: return "none";
        case FetchFailureReason::Throttled: return "throttled";
        case FetchFailureReason::Error: return "error";
    }
    return "none";
}

std::string formatWallTime(double seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

bool parseConfigDocument(const std::string& text, std::map<std::string, std::string>& out, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    out.clear();
    for (auto& [k, v] : j.items()) out[k] = v.is_string() ? v.get<std::string>() : v.dump();
    return true;
}

// ---- backends ----

std::optional<ConfigFetchResult> FileConfigBackend::pollFetch() {
    if (!started_) return std::nullopt;
    started_ = false;
    ConfigFetchResult r;
    std::string full = path_;
    if (!path_.empty() && path_.front() != '/') {
        if (!Resources::isSafePath(path_)) {
            r.error = "not a safe resource path: " + path_;
            return r;
        }
        full = engine_.resources().root() + "/" + path_;
    }
    auto bytes = Resources::readFile(full);
    if (!bytes) {
        r.error = "cannot read " + full;
        return r;
    }
    r.ok = parseConfigDocument(std::string(bytes->begin(), bytes->end()), r.values, r.error);
    if (!r.ok) r.error = full + " is " + r.error;
    return r;
}

void HttpConfigBackend::beginFetch() {
    request_ = engine_.system<Http>().get(url_, {timeout_, kMaxBytes});
}

std::optional<ConfigFetchResult> HttpConfigBackend::pollFetch() {
    if (!request_ || !request_->isDone()) return std::nullopt;
    auto req = std::move(request_);
    ConfigFetchResult r;
    if (!req->ok()) {
        r.error = url_ + ": " + req->error();
        return r;
    }
    r.ok = parseConfigDocument(std::string(req->body().begin(), req->body().end()), r.values, r.error);
    if (!r.ok) r.error = url_ + " is " + r.error;
    return r;
}

// ---- the service ----

RemoteConfig::RemoteConfig(Engine& engine) : engine_(engine) {
    clock_ = [] {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    };
    load();
}

RemoteConfig::~RemoteConfig() = default;

void RemoteConfig::setAddress(const std::string& address) {
    if (address.empty()) {
        backend_.reset();
    } else if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) {
        backend_ = std::make_unique<HttpConfigBackend>(engine_, address);
    } else {
        std::string path = address.rfind("file:", 0) == 0 ? address.substr(5) : address;
        backend_ = std::make_unique<FileConfigBackend>(engine_, path);
    }
    traceCall("address", {{"address", address}});
}

void RemoteConfig::setThrottle(int limit, double windowSeconds) {
    throttleLimit_ = std::max(1, limit);
    throttleWindow_ = std::max(0.0, windowSeconds);
}

void RemoteConfig::traceCall(const std::string& op, nlohmann::json extra) const {
    nlohmann::json r = {{"kind", "config"}, {"op", op}};
    if (extra.is_object()) r.update(extra);
    engine_.trace().record(engine_.time().unscaledTime, std::move(r));
}

void RemoteConfig::later(std::function<void()> fn) {
    pending_.push_back({[fn = std::move(fn)] {
        fn();
        return true;
    }});
}

void RemoteConfig::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    traceCall("checkDependencies");
    DependencyStatus s = backend_ ? backend_->checkDependencies() : DependencyStatus::Available;
    later([this, s, done = std::move(done)] {
        traceCall("dependencies", {{"status", dependencyStatusName(s)}});
        if (done) done(s);
    });
}

void RemoteConfig::setDefaults(const std::map<std::string, std::string>& defaults, std::function<void(TaskOutcome)> done) {
    defaults_ = defaults;
    traceCall("setDefaults", {{"defaults", defaults}});
    later([done = std::move(done)] {
        if (done) done(TaskOutcome::Completed);
    });
}

ConfigValue RemoteConfig::getValue(const std::string& key) const {
    ConfigValue v;
    if (auto it = active_.find(key); it != active_.end()) {
        v = {it->second, ValueSource::Remote};
    } else if (auto d = defaults_.find(key); d != defaults_.end()) {
        v = {d->second, ValueSource::Default};
    }
    static constexpr const char* kSources[] = {"static", "default", "remote"};
    traceCall("getValue", {{"key", key}, {"value", v.stringValue}, {"source", kSources[int(v.source)]}});
    return v;
}

void RemoteConfig::fetch(std::function<void(TaskOutcome)> done) {
    traceCall("fetch", {{"source", backend_ ? backend_->describe() : ""}});
    if (fetching_) {  // one fetch at a time; a second caller shares its result
        fetchWaiters_.push_back(std::move(done));
        return;
    }
    double now = clock_();
    std::erase_if(history_, [&](double t) { return t <= now - throttleWindow_ || t > now; });
    if (int(history_.size()) >= throttleLimit_) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Throttled;
        info_.throttledEndTime = *std::min_element(history_.begin(), history_.end()) + throttleWindow_;
        save();
        later([this, done = std::move(done)] {
            traceCall("fetched", {{"outcome", "faulted"}, {"status", "failure"}, {"reason", "throttled"}});
            if (done) done(TaskOutcome::Faulted);
        });
        return;
    }
    if (!backend_) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Error;
        later([this, done = std::move(done)] {
            traceCall("fetched", {{"outcome", "faulted"}, {"status", "failure"}, {"error", "no address is set"}});
            if (done) done(TaskOutcome::Faulted);
        });
        return;
    }
    history_.push_back(now);
    info_.lastFetchStatus = LastFetchStatus::Pending;
    info_.lastFetchFailureReason = FetchFailureReason::None;
    fetching_ = true;
    fetchWaiters_.push_back(std::move(done));
    backend_->beginFetch();
    pending_.push_back({[this] {
        if (!backend_) {
            finishFetch({false, "the source was removed", {}});
            return true;
        }
        auto r = backend_->pollFetch();
        if (!r) return false;
        finishFetch(*r);
        return true;
    }});
}

void RemoteConfig::finishFetch(const ConfigFetchResult& r) {
    fetching_ = false;
    TaskOutcome outcome;
    if (r.ok) {
        fetched_ = r.values;
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.lastFetchFailureReason = FetchFailureReason::None;
        info_.fetchTime = clock_();
        outcome = TaskOutcome::Completed;
        traceCall("fetched", {{"outcome", "completed"}, {"status", "success"}, {"keys", r.values.size()}});
    } else {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Error;
        outcome = TaskOutcome::Faulted;
        traceCall("fetched", {{"outcome", "faulted"}, {"status", "failure"}, {"error", r.error}});
        engine_.log().warning("Remote configuration: " + r.error);
    }
    save();
    auto waiters = std::move(fetchWaiters_);
    fetchWaiters_.clear();
    for (auto& w : waiters)
        if (w) w(outcome);
}

void RemoteConfig::activate(std::function<void(TaskOutcome)> done) {
    traceCall("activate");
    later([this, done = std::move(done)] {
        bool changed = false;
        if (fetched_) {
            changed = *fetched_ != active_;
            active_ = std::move(*fetched_);
            fetched_.reset();
            save();
        }
        traceCall("activated", {{"outcome", "completed"}, {"changed", changed}});
        if (done) done(TaskOutcome::Completed);
    });
}

void RemoteConfig::phase(Phase p) {
    if (p != Phase::FrameStart || pending_.empty()) return;
    // What finishes now runs now; what its continuations start waits for a later frame.
    auto now = std::move(pending_);
    pending_.clear();
    std::vector<Pending> keep;
    for (auto& item : now) {
        bool finished = true;
        engine_.guarded(nullptr, "remote configuration", [&] { finished = item.poll(); });
        if (!finished) keep.push_back(std::move(item));
    }
    keep.insert(keep.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_ = std::move(keep);
}

// ---- persistence ----

void RemoteConfig::load() {
    const std::string& dir = engine_.config().dataDir;
    if (dir.empty()) return;
    std::string path = dir + "/" + kStateFile;
    auto bytes = Resources::readFile(path);
    if (!bytes) return;
    nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    auto readMap = [](const nlohmann::json& o, std::map<std::string, std::string>& out) {
        if (!o.is_object()) return false;
        for (auto& [k, v] : o.items())
            if (v.is_string()) out[k] = v.get<std::string>();
        return true;
    };
    if (j.is_discarded() || !j.is_object() || !readMap(j.value("active", nlohmann::json::object()), active_)) {
        engine_.log().warning("Remote configuration: " + path + " is not readable; starting with no fetched values");
        active_.clear();
        return;
    }
    std::map<std::string, std::string> fetched;
    if (j.contains("fetched") && readMap(j["fetched"], fetched)) fetched_ = fetched;
    info_.fetchTime = j.value("fetchTime", 0.0);
    info_.throttledEndTime = j.value("throttledEndTime", 0.0);
    std::string status = j.value("lastFetchStatus", "pending");
    std::string reason = j.value("lastFetchFailureReason", "none");
    info_.lastFetchStatus = status == "success"   ? LastFetchStatus::Success
                            : status == "failure" ? LastFetchStatus::Failure
                                                  : LastFetchStatus::Pending;
    info_.lastFetchFailureReason = reason == "throttled" ? FetchFailureReason::Throttled
                                   : reason == "error"   ? FetchFailureReason::Error
                                                         : FetchFailureReason::None;
    if (auto h = j.find("history"); h != j.end() && h->is_array())
        for (auto& t : *h)
            if (t.is_number()) history_.push_back(t.get<double>());
}

void RemoteConfig::save() const {
    const std::string& dir = engine_.config().dataDir;
    if (dir.empty()) return;
    nlohmann::json j = {{"active", active_},
                        {"fetchTime", info_.fetchTime},
                        {"throttledEndTime", info_.throttledEndTime},
                        {"lastFetchStatus", lastFetchStatusName(info_.lastFetchStatus)},
                        {"lastFetchFailureReason", fetchFailureReasonName(info_.lastFetchFailureReason)},
                        {"history", history_}};
    if (fetched_) j["fetched"] = *fetched_;
    // A fetch still running at exit counts as not finished.
    if (info_.lastFetchStatus == LastFetchStatus::Pending) j["lastFetchStatus"] = "pending";
    std::string path = dir + "/" + kStateFile;
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        engine_.log().warning("Remote configuration: cannot write " + tmp);
        return;
    }
    std::string text = j.dump(2);
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        engine_.log().warning("Remote configuration: cannot write " + path);
        std::filesystem::remove(tmp, ec);
    }
}

}  // namespace eng
