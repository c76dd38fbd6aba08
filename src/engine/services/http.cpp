#include "engine/services/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

constexpr double kEpsilon = 1e-6;

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::string formatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

}  // namespace

// Friend access for the C callbacks.
struct HttpCallbacks {
    static size_t body(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<HttpRequest*>(user);
        size_t n = size * count;
        if (r->body_.size() + n > r->options_.maxBytes) {
            r->tooLarge_ = true;
            return 0;  // stops the transfer with a write error
        }
        r->body_.insert(r->body_.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
        return n;
    }
    static int progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* r = static_cast<HttpRequest*>(user);
        if (total > 0) r->progress_ = std::clamp(float(double(now) / double(total)), 0.0f, 1.0f);
        return 0;
    }
};

Http::Http(Engine& engine) : engine_(engine), pacing_(engine.config().headless) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

Http::~Http() {
    for (auto& r : active_) release(*r);
    active_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> Http::get(const std::string& url, HttpOptions options) {
    auto r = std::make_shared<HttpRequest>();
    r->url_ = url;
    r->options_ = options;
    r->started_ = engine_.time().unscaledTime;
    engine_.trace().record(r->started_, {{"kind", "download"},
                                         {"event", "start"},
                                         {"url", url},
                                         {"timeout", options.timeout},
                                         {"maxBytes", options.maxBytes}});
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        finish(*r, HttpRequest::State::Failed, "not an http or https address");
        return r;
    }
    CURL* h = curl_easy_init();
    if (!h || !multi_) {
        if (h) curl_easy_cleanup(h);
        finish(*r, HttpRequest::State::Failed, "the HTTP library could not start a transfer");
        return r;
    }
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "playdesk");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpCallbacks::body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &HttpCallbacks::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, r.get());
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    // The engine clock ends the transfer; this is only a backstop in real time.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max(0.0, options.timeout) * 2000 + 1000));
    curl_easy_setopt(h, CURLOPT_PRIVATE, r.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), h) != CURLM_OK) {
        curl_easy_cleanup(h);
        finish(*r, HttpRequest::State::Failed, "the HTTP library refused the transfer");
        return r;
    }
    r->handle_ = h;
    active_.push_back(r);
    return r;
}

void Http::cancel(const std::shared_ptr<HttpRequest>& request) {
    if (!request || request->isDone()) return;
    finish(*request, HttpRequest::State::Failed, "cancelled");
    std::erase(active_, request);
}

void Http::release(HttpRequest& r) {
    if (!r.handle_) return;
    CURL* h = static_cast<CURL*>(r.handle_);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), h);
    curl_easy_cleanup(h);
    r.handle_ = nullptr;
}

void Http::finish(HttpRequest& r, HttpRequest::State state, std::string error) {
    release(r);
    r.state_ = state;
    r.error_ = std::move(error);
    double now = engine_.time().unscaledTime;
    if (state == HttpRequest::State::Done) {
        r.progress_ = 1;
        engine_.trace().record(now, {{"kind", "download"},
                                     {"event", "done"},
                                     {"url", r.url_},
                                     {"status", r.status_},
                                     {"bytes", r.body_.size()}});
    } else {
        engine_.trace().record(
            now, {{"kind", "download"}, {"event", "failed"}, {"url", r.url_}, {"status", r.status_}, {"error", r.error_}});
    }
}

void Http::phase(Phase p) {
    if (p == Phase::FrameStart) pump();
}

void Http::pump() {
    if (active_.empty() || !multi_) return;
    CURLM* m = static_cast<CURLM*>(multi_);
    int still = 0;
    curl_multi_perform(m, &still);
    if (pacing_ && still > 0) {
        int ms = int(std::lround(std::clamp(double(engine_.time().unscaledDeltaTime), 0.0, 0.1) * 1000));
        if (ms > 0) {
            curl_multi_poll(m, nullptr, 0, ms, nullptr);
            curl_multi_perform(m, &still);
        }
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        CURLcode code = msg->data.result;
        long status = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        r->status_ = status;
        if (r->tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            finish(*r, HttpRequest::State::Failed,
                   "the body is larger than " + std::to_string(r->options_.maxBytes) + " bytes");
        } else if (code != CURLE_OK) {
            finish(*r, HttpRequest::State::Failed, curl_easy_strerror(code));
        } else if (status < 200 || status > 299) {
            finish(*r, HttpRequest::State::Failed, "HTTP status " + std::to_string(status));
        } else {
            finish(*r, HttpRequest::State::Done, {});
        }
    }
    double now = engine_.time().unscaledTime;
    for (auto& r : active_) {
        if (r->isDone()) continue;
        if (now - r->started_ + kEpsilon >= r->options_.timeout) {
            r->timedOut_ = true;
            finish(*r, HttpRequest::State::Failed, "no answer within " + formatSeconds(r->options_.timeout) + " s");
        }
    }
    std::erase_if(active_, [](auto& r) { return r->isDone(); });
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace eng
