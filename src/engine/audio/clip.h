#pragma once
// Sound clips: known by their header at load, decoded on first play, their samples dropped again
// when the decoded-sample budget is exceeded, so that thousands of loaded clips cost little.
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/decode.h"

namespace eng {

class Log;
class ClipCache;

namespace audio {
// A whole decode's outcome: the samples (none when nothing could be read), and what went wrong.
struct Decoded {
    std::shared_ptr<Pcm> pcm;
    std::string error;
};
}  // namespace audio

class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A clip made at run time from interleaved samples in [-1, 1]; it is always resident.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, std::span<const float> interleaved,
                                                  int channels, int rate);
    // A sine tone with short fades at both ends (tests, demos).
    static std::shared_ptr<AudioClip> tone(std::string name, float hz, float seconds, float amplitude = 0.5f,
                                           int rate = 48000, int channels = 1);

    // The resource path it was loaded from (without extension), or a run-time clip's name.
    const std::string& path() const { return path_; }
    // The last part of the path.
    std::string name() const;
    // Seconds, from the header.
    double length() const { return info_.seconds(); }
    int64_t samples() const { return info_.frames; }
    int frequency() const { return info_.rate; }
    int channels() const { return info_.channels; }
    bool isRuntime() const { return runtime_; }
    // Whether the samples are in memory now.
    bool isDecoded() const { return pcm_ != nullptr; }
    size_t decodedBytes() const { return pcm_ ? pcm_->bytes() : 0; }
    // Compressed bytes kept for the next decode.
    size_t encodedBytes() const { return encoded_.size(); }
    int decodeCount() const { return decodes_; }

private:
    friend class ClipCache;
    AudioClip() = default;

    std::string path_;
    audio::ClipInfo info_;
    bool runtime_ = false;
    std::vector<uint8_t> encoded_;  // Ogg: the whole (small) file
    std::string file_;              // WAV: re-read from here
    std::shared_ptr<const audio::Pcm> pcm_;
    // A decode running on a worker thread (ClipCache::decodeAhead), taken by the next acquire.
    std::future<audio::Decoded> pending_;
    bool broken_ = false;  // decoding failed once: plays as silence of its length
    int decodes_ = 0;
    uint64_t lastUse_ = 0;
    std::weak_ptr<ClipCache> cache_;
};

// Clips by path, and the budget of decoded samples (least recently played dropped first; a clip
// that is sounding is never dropped). Game thread only.
class ClipCache : public std::enable_shared_from_this<ClipCache> {
public:
    static constexpr size_t kDefaultBudget = size_t(16) << 20;

    explicit ClipCache(Log& log) : log_(log) {}
    ~ClipCache();

    // Loads "<path>.ogg", "<path>.wav" or "<path>" from the full file path that `find` gives.
    // Shared by path; nothing (with a warning) when missing or unreadable.
    std::shared_ptr<AudioClip> load(std::string_view path, const std::string& fullPath);
    std::shared_ptr<AudioClip> cached(std::string_view path) const;
    // The samples for playing, decoding them if needed (or waiting for the decode started by
    // decodeAhead); nothing for a clip that cannot decode.
    std::shared_ptr<const audio::Pcm> acquire(AudioClip& clip);
    // Starts decoding on a worker thread, so that the acquire that follows (the next mix) finds
    // the samples ready instead of decoding in the frame that started the sound. Nothing to do
    // for a clip decoded, broken or already decoding.
    void decodeAhead(AudioClip& clip);
    // Whether an acquire now would not decode (nor wait for a decode).
    bool ready(const AudioClip& clip) const;

    size_t decodedBytes() const { return bytes_; }
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes);
    size_t encodedBytes() const;
    // Logs a warning the first time its cause (a clip's path and what is wrong with it) comes up: a
    // broken clip is asked for again at every scene and every decode.
    void warnOnce(const std::string& cause, const std::string& text);

private:
    friend class AudioClip;
    void forget(AudioClip* clip);
    void evict(const AudioClip* keep);

    Log& log_;
    size_t budget_ = kDefaultBudget;
    size_t bytes_ = 0;
    uint64_t tick_ = 0;
    std::vector<AudioClip*> decoded_;
    std::unordered_map<std::string, std::weak_ptr<AudioClip>> byPath_;
    std::unordered_set<std::string> warned_;
};

}  // namespace eng
