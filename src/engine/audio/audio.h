#pragma once
// The audio module: clips by path, and the mixer that renders every playing source.
//
// Threading: the game thread owns all state. At the start of each frame the mixer renders exactly
// the samples of the time that has passed (the unscaled clock) and, with a device, queues them with
// SDL_QueueAudio. The device thread only drains SDL's own locked queue, so no state is shared with
// it, decoded samples can be dropped at any moment, and the samples are the same with and without a
// device. The price is a latency of about two frames and a gap if the game thread stalls.
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"

namespace eng {

class Audio : public Subsystem {
public:
    explicit Audio(Engine& e);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Clips. A resource path without extension (".ogg", then ".wav"); shared by path; nothing,
    // with a warning, when missing or unreadable. Only the header is read now.
    std::shared_ptr<AudioClip> load(std::string_view path);
    // Decodes now rather than at the first play.
    bool preload(AudioClip& clip) { return cache_->acquire(clip) != nullptr; }
    size_t decodedBytes() const { return cache_->decodedBytes(); }
    size_t decodedBudget() const { return cache_->budget(); }
    void setDecodedBudget(size_t bytes) { cache_->setBudget(bytes); }
    size_t encodedBytes() const { return cache_->encodedBytes(); }

    // Output.
    static constexpr int outputRate() { return audio::kOutputRate; }
    bool deviceOpen() const { return device_ != 0; }
    float masterVolume() const { return master_; }
    void setMasterVolume(float v);
    // Paused: every source holds its place and nothing sounds. Also while the app is in the background.
    void setPaused(bool p) { userPaused_ = p; }
    bool paused() const { return userPaused_ || appPaused_.load(); }
    int playingSources() const { return int(sources_.size()); }

    // The buffer that headless runs (and runs without a sound device) render into.
    void startCapture() { capturing_ = true; }
    void stopCapture() { capturing_ = false; }
    void clearCapture() { capture_.clear(); }
    // Interleaved stereo at outputRate().
    const std::vector<float>& captured() const { return capture_; }
    bool saveCapture(const std::string& path) const;

    // Advances every playing source by `frames` output frames and mixes them, after master volume
    // and limiter, into `out` (interleaved stereo). The frame loop calls it; benchmarks too.
    void mix(int frames, float* out);

    void phase(Phase p) override;
    // Playing sources need every frame (their state follows the clock); none: nothing.
    double secondsUntilDue() const override { return sources_.empty() ? std::numeric_limits<double>::infinity() : 0; }
    // Nothing played in the span: the clock's samples are not rendered.
    void idleSkipped(double seconds) override;

private:
    friend class AudioSource;
    void enlist(AudioSource* s);
    // The samples for a sound starting now, or nothing with `pending` set: no one listens (they
    // are decoded when someone does), or, with a sound device, they are decoding on a worker.
    std::shared_ptr<const audio::Pcm> samplesForPlay(AudioClip& clip, bool& pending);
    bool listened() const { return capturing_ || device_ != 0 || deviceWanted_; }
    // Mixes into `out`, or with none only moves every voice on (nobody listens: the positions, and
    // with them the game's view of what plays, stay as exact, at no cost of decoding or mixing).
    void render(int frames, float* out);
    void openDevice();
    void deliver(const float* block, int frames);
    static int watchAppEvents(void* self, SDL_Event* ev);

    Engine& engine_;
    std::shared_ptr<ClipCache> cache_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<float> block_;
    audio::Limiter limiter_;
    float master_ = 1;
    bool userPaused_ = false;
    std::atomic<bool> appPaused_{false};
    double clockStart_ = 0;
    int64_t rendered_ = 0;
    bool capturing_ = false;
    std::vector<float> capture_;
    SDL_AudioDeviceID device_ = 0;
    bool audioInit_ = false;
    bool deviceWanted_ = false;  // to be opened at the end of the first frame
    bool devicePaused_ = true;
};

}  // namespace eng
