/*
 * Builds sound clips from samples in memory or from files, and keeps the decoded samples within a
 * byte budget. Loading reads a file's header and leaves the samples to acquire, which decodes on
 * the spot or takes the result of a worker that decodeAhead started. The list decoded_ and the
 * total bytes_ describe the same set of clips, so acquire, evict and forget change the two
 * together. A worker runs nothing but decode, on its own copies, which leaves the fields of clips
 * and cache to the game thread.
 */
#include "engine/audio/clip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <numbers>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace eng {

// The cache lists decoded clips by raw pointer, so a dying clip has to take itself out. The
// samples are still held here, which lets forget subtract their size. A run-time clip has no
// cache, and an expired one is skipped.
AudioClip::~AudioClip() {
    if (auto cache = cache_.lock()) cache->forget(this);
}

std::string AudioClip::name() const {
    size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::span<const float> interleaved,
                                                  int channels, int rate) {
    channels = std::clamp(channels, 1, 2);
    rate = std::max(rate, 1);
    auto pcm = std::make_shared<audio::Pcm>();
    pcm->channels = channels;
    pcm->rate = rate;
    // Cuts a trailing partial frame: 7 stereo values become 6, which is 3 frames.
    size_t count = interleaved.size() - interleaved.size() % size_t(channels);
    pcm->data.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Clamping would let a NaN through to the integer conversion, so non-finite values become
        // silence first.
        float x = std::isfinite(interleaved[i]) ? std::clamp(interleaved[i], -1.0f, 1.0f) : 0.0f;
        pcm->data[i] = int16_t(std::lround(x * 32767.0f));
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<AudioClip> clip(new AudioClip);
    clip->path_ = std::move(name);
    // With this flag acquire returns the samples before any accounting, so they never count
    // against the budget and are never evicted.
    clip->runtime_ = true;
    clip->info_.channels = channels;
    clip->info_.rate = rate;
    clip->info_.frames = pcm->frames();
    clip->pcm_ = std::move(pcm);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::tone(std::string name, float hz, float seconds, float amplitude, int rate,
                                           int channels) {
    channels = std::clamp(channels, 1, 2);
    rate = std::max(rate, 1);
    // A negative length gives an empty clip.
    size_t frames = size_t(std::max(0.0, std::round(double(seconds) * rate)));
    // At 48000 Hz the fade is 240 frames; a tone of 100 frames gets two fades of 50. Below 200 Hz,
    // or with fewer than 2 frames, it is 0, and the checks below then avoid dividing by it.
    size_t fade = std::min(frames / 2, size_t(rate / 200));  // 5 ms: no click at either end
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        double env = 1;
        if (fade > 0 && i < fade) env = double(i) / double(fade);
        if (fade > 0 && frames - 1 - i < fade) env = std::min(env, double(frames - 1 - i) / double(fade));
        float v = float(amplitude * env * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
        for (int c = 0; c < channels; ++c) s[i * size_t(channels) + size_t(c)] = v;
    }
    return fromSamples(std::move(name), s, channels, rate);
}

// ---- cache ----

namespace {

// Pure: runs on the game thread or on a worker.
audio::Decoded decode(const std::vector<uint8_t>& encoded, const std::string& file, const audio::ClipInfo& info) {
    audio::Decoded out;
    if (info.format == audio::Format::Ogg) {
        out.pcm = audio::decodeOgg(encoded, out.error);
    } else if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
        out.pcm = audio::decodeWav(rw, info, out.error);
        SDL_RWclose(rw);
    } else {
        // The error goes back as text because this may be a worker; acquire logs it on the game
        // thread.
        out.error = "file gone: " + file;
    }
    return out;
}

}  // namespace

ClipCache::~ClipCache() = default;

void ClipCache::warnOnce(const std::string& cause, const std::string& text) {
    if (warned_.insert(cause).second) log_.warning(text);
}

// The map holds weak pointers, so a clip that nobody holds any more looks the same as a path never
// loaded, and load replaces its entry.
std::shared_ptr<AudioClip> ClipCache::cached(std::string_view path) const {
    auto it = byPath_.find(std::string(path));
    return it == byPath_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<AudioClip> ClipCache::load(std::string_view path, const std::string& fullPath) {
    if (auto c = cached(path)) return c;
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) {
        warnOnce(fullPath + "\x1funreadable", "Audio clip unreadable: " + fullPath);
        return nullptr;
    }
    // Twelve bytes are enough to tell both formats. A shorter file gives a shorter span, which
    // sniff checks before comparing.
    uint8_t head[12] = {};
    size_t got = SDL_RWread(rw, head, 1, sizeof head);
    auto format = audio::sniff(std::span<const uint8_t>(head, got));
    std::string error;
    std::optional<audio::ClipInfo> info;
    std::vector<uint8_t> encoded;
    if (!format) {
        error = "neither Ogg Vorbis nor WAV";
    } else if (*format == audio::Format::Wav) {
        // probeWav reads the RIFF header itself, so the stream must be back at the start.
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        info = audio::probeWav(rw, error);
    }
    SDL_RWclose(rw);
    if (format == audio::Format::Ogg) {
        // An Ogg file is kept whole in memory for later decodes; a WAV clip keeps its path and is
        // read again.
        if (auto bytes = Resources::readFile(fullPath)) {
            encoded = std::move(*bytes);
            info = audio::probeOgg(encoded, error);
        } else {
            error = "cannot read";
        }
    }
    if (!info) {
        // The error is part of the cause, so the same file failing in another way later warns
        // again.
        warnOnce(fullPath + "\x1f" + error, "Audio clip " + std::string(path) + " not loaded (" + fullPath + "): " + error);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip);
    clip->path_ = std::string(path);
    clip->info_ = *info;
    if (info->format == audio::Format::Ogg) {
        encoded.shrink_to_fit();
        clip->encoded_ = std::move(encoded);
    } else {
        clip->file_ = fullPath;
    }
    clip->cache_ = weak_from_this();
    byPath_[clip->path_] = clip;
    return clip;
}

std::shared_ptr<const audio::Pcm> ClipCache::acquire(AudioClip& clip) {
    // Stamped even when the samples are already there: evict picks the lowest stamp.
    clip.lastUse_ = ++tick_;
    if (clip.runtime_) return clip.pcm_;
    auto owner = clip.cache_.lock();
    if (owner.get() != this) {
        // A clip kept from an earlier engine: this cache accounts for it from now on.
        if (owner) owner->forget(&clip);
        clip.cache_ = weak_from_this();
        if (clip.pcm_) {
            decoded_.push_back(&clip);
            bytes_ += clip.pcm_->bytes();
        }
    }
    // A broken clip has no samples, so this returns null for it without another attempt.
    if (clip.pcm_ || clip.broken_) return clip.pcm_;

    // Taking the future's result waits for the worker if needed and leaves the future invalid, so
    // a decode after a later eviction starts afresh.
    audio::Decoded got = clip.pending_.valid() ? clip.pending_.get() : decode(clip.encoded_, clip.file_, clip.info_);
    std::string& error = got.error;
    std::shared_ptr<audio::Pcm>& pcm = got.pcm;
    ++clip.decodes_;
    // An error can come along with samples: a truncated file warns and still plays what was read.
    if (!error.empty()) warnOnce(clip.path_ + "\x1f" + error, "Audio clip " + clip.path_ + ": " + error);
    if (!pcm) {
        clip.broken_ = true;  // not retried: it plays as silence of its length
        return nullptr;
    }
    pcm->data.shrink_to_fit();
    clip.pcm_ = pcm;
    decoded_.push_back(&clip);
    bytes_ += pcm->bytes();
    // The new clip is exempt, so one larger than the whole budget still gets played.
    evict(&clip);
    return clip.pcm_;
}

void ClipCache::decodeAhead(AudioClip& clip) {
    if (clip.runtime_ || clip.pcm_ || clip.broken_ || clip.pending_.valid()) return;
    // The worker gets its own copy of what it reads: the clip may go while it decodes.
    try {
        // The explicit launch policy matters: a deferred task would run inside acquire on the game
        // thread, and ready would never see it finish.
        clip.pending_ = std::async(std::launch::async, [encoded = clip.encoded_, file = clip.file_, info = clip.info_] {
            return decode(encoded, file, info);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the next acquire decodes on the game thread, as without this.
    }
}

bool ClipCache::ready(const AudioClip& clip) const {
    if (clip.runtime_ || clip.pcm_ || clip.broken_) return true;
    // A zero timeout polls the worker without blocking.
    return clip.pending_.valid() && clip.pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Drops the least recently used samples until the total fits. With a budget of 16 MB and idle
// clips of 10, 5 and 4 MB, of which the 5 MB one is oldest, the total falls from 19 to 14 and the
// loop ends.
void ClipCache::evict(const AudioClip* keep) {
    while (bytes_ > budget_) {
        AudioClip* oldest = nullptr;
        for (AudioClip* c : decoded_) {
            // A clip whose samples a voice holds is sounding: keep it.
            if (c == keep || c->pcm_.use_count() > 1) continue;
            if (!oldest || c->lastUse_ < oldest->lastUse_) oldest = c;
        }
        // What remains is sounding or exempt, so the total stays over budget until a later call
        // can drop something.
        if (!oldest) return;
        bytes_ -= oldest->pcm_->bytes();
        // The encoded bytes or the file path stay with the clip, so the next acquire can decode
        // again.
        oldest->pcm_.reset();
        decoded_.erase(std::find(decoded_.begin(), decoded_.end(), oldest));
    }
}

void ClipCache::setBudget(size_t bytes) {
    budget_ = bytes;
    evict(nullptr);
}

void ClipCache::forget(AudioClip* clip) {
    auto it = std::find(decoded_.begin(), decoded_.end(), clip);
    // A clip without counted samples is not in the list; returning here keeps its bytes from being
    // subtracted twice.
    if (it == decoded_.end()) return;
    if (clip->pcm_) bytes_ -= clip->pcm_->bytes();
    decoded_.erase(it);
}

size_t ClipCache::encodedBytes() const {
    size_t n = 0;
    // WAV clips add nothing here, as they keep no encoded bytes, and neither do entries whose clip
    // is gone.
    for (auto& [path, weak] : byPath_)
        if (auto c = weak.lock()) n += c->encoded_.size();
    return n;
}

}  // namespace eng
