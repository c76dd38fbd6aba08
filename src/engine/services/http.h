#pragma once
// HTTP downloads through libcurl's multi interface, driven from the frame loop (no threads).
// Each transfer is bounded in time (engine seconds, unscaled) and in size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

struct HttpOptions {
    double timeout = 10;               // seconds of unscaled engine time
    size_t maxBytes = 8u << 20;        // a larger body fails the transfer
};

// One transfer. Callers keep the pointer and look at it each frame.
struct HttpCallbacks;

class HttpRequest {
public:
    enum class State { Running, Done, Failed };

    const std::string& url() const { return url_; }
    State state() const { return state_; }
    bool isDone() const { return state_ != State::Running; }
    bool ok() const { return state_ == State::Done; }
    // 0..1; 0 while the size is unknown, 1 once done.
    float progress() const { return progress_; }
    long status() const { return status_; }
    // Empty unless failed: why, in a few words.
    const std::string& error() const { return error_; }
    bool timedOut() const { return timedOut_; }
    const std::vector<uint8_t>& body() const { return body_; }
    double startedAt() const { return started_; }

private:
    friend class Http;
    friend struct HttpCallbacks;
    std::string url_;
    HttpOptions options_;
    State state_ = State::Running;
    float progress_ = 0;
    long status_ = 0;
    std::string error_;
    bool timedOut_ = false;
    std::vector<uint8_t> body_;
    double started_ = 0;
    bool tooLarge_ = false;
    void* handle_ = nullptr;  // CURL*
};

class Http : public Subsystem {
public:
    explicit Http(Engine& engine);
    ~Http() override;

    // Starts a GET of an http:// or https:// address; other schemes fail at once.
    std::shared_ptr<HttpRequest> get(const std::string& url, HttpOptions options = {});
    void cancel(const std::shared_ptr<HttpRequest>& request);
    int running() const { return int(active_.size()); }

    // While a transfer runs, wait on its sockets for up to one frame's time each frame, so that
    // a clock stepped faster than real time (headless runs) keeps pace with the network.
    // On by default in headless runs.
    void setPacing(bool pace) { pacing_ = pace; }
    bool pacing() const { return pacing_; }

    void phase(Phase p) override;
    double secondsUntilDue() const override { return active_.empty() ? std::numeric_limits<double>::infinity() : 0; }
    // Drives the transfers once (the frame loop calls it at the start of each frame).
    void pump();

private:
    void finish(HttpRequest& r, HttpRequest::State state, std::string error);
    void release(HttpRequest& r);

    Engine& engine_;
    void* multi_ = nullptr;  // CURLM*
    bool pacing_ = false;
    std::vector<std::shared_ptr<HttpRequest>> active_;
};

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

}  // namespace eng
