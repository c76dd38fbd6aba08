#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr int kDeviceBufferFrames = 512;  // ~11 ms per device period
// Queue level after an underrun, and the most ever queued: latency stays between ~50 and ~100 ms.
constexpr int64_t kTargetQueued = 2400;
constexpr int64_t kMaxQueued = 4800;
constexpr size_t kFrameBytes = 2 * sizeof(float);
}  // namespace

Audio::Audio(Engine& e) : engine_(e), cache_(std::make_shared<ClipCache>(e.log())) {
    clockStart_ = e.time().unscaledTime;
    SDL_AddEventWatch(&Audio::watchAppEvents, this);
    // The device opens after the first frame is shown: probing for a sound card (that may not be
    // there) takes about a tenth of a second.
    deviceWanted_ = !e.config().headless;
}

Audio::~Audio() {
    SDL_DelEventWatch(&Audio::watchAppEvents, this);
    for (auto& r : sources_)
        if (AudioSource* s = r.get()) s->state_.enlisted = false;
    if (device_) SDL_CloseAudioDevice(device_);
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::openDevice() {
    // A machine without a sound card runs silently, with this one warning.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine_.log().warning(std::string("No sound: cannot start audio (") + SDL_GetError() + "); running silently");
        return;
    }
    audioInit_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = audio::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    want.callback = nullptr;  // queued from the game thread
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        engine_.log().warning(std::string("No sound device (") + SDL_GetError() + "); running silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit_ = false;
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    engine_.log().info(std::string("Sound device open (") + (driver ? driver : "?") + ", " +
                       std::to_string(have.freq) + " Hz)");
}

int Audio::watchAppEvents(void* self, SDL_Event* ev) {
    // May run on the platform's own thread (Android): only the atomic flag is touched.
    auto* a = static_cast<Audio*>(self);
    if (ev->type == SDL_APP_WILLENTERBACKGROUND || ev->type == SDL_APP_DIDENTERBACKGROUND) a->appPaused_ = true;
    if (ev->type == SDL_APP_DIDENTERFOREGROUND) a->appPaused_ = false;
    return 1;
}

std::shared_ptr<AudioClip> Audio::load(std::string_view path) {
    if (auto c = cache_->cached(path)) return c;
    auto full = engine_.resources().find(path, {".ogg", ".wav", ""});
    if (!full) {
        cache_->warnOnce(std::string(path) + "\x1fmissing", "Audio clip not found: " + std::string(path));
        return nullptr;
    }
    return cache_->load(path, *full);
}

void Audio::setMasterVolume(float v) { master_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

void Audio::enlist(AudioSource* s) {
    if (s->state_.enlisted) return;
    s->state_.enlisted = true;
    sources_.emplace_back(s);
}

std::shared_ptr<const audio::Pcm> Audio::samplesForPlay(AudioClip& clip, bool& pending) {
    pending = false;
    if (!listened()) {
        pending = true;
        return nullptr;
    }
    if ((device_ || deviceWanted_) && !cache_->ready(clip)) {
        // Decoded beside the game, so that the touch's frame is not held up; the next mix (a
        // frame later) takes the samples, waiting only if the worker is not done yet.
        cache_->decodeAhead(clip);
        pending = true;
        return nullptr;
    }
    return cache_->acquire(clip);
}

void Audio::mix(int frames, float* out) {
    if (frames <= 0) return;
    render(frames, out);
}

void Audio::render(int frames, float* out) {
    if (out) std::fill(out, out + 2 * size_t(frames), 0.0f);
    for (auto& ref : sources_) {
        AudioSource* s = ref.get();
        if (!s || s->state_.paused) continue;
        float volume = s->mute || !std::isfinite(s->volume) ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f);
        float pitch = std::isfinite(s->pitch) ? std::clamp(s->pitch, 0.0f, 3.0f) : 1.0f;
        auto& voices = s->state_.voices;
        // A new clip put on a playing source stops the old one.
        std::erase_if(voices, [&](const AudioSource::Voice& v) { return !v.oneShot && v.clip != s->clip; });
        for (auto& v : voices) {
            if (v.pending && out) {
                v.pcm = cache_->acquire(*v.clip);
                v.pending = false;
            }
            audio::Gains target = audio::panGains(volume * std::max(0.0f, v.volumeScale), s->panStereo);
            if (v.fresh) {
                v.gainLeft = target.left;
                v.gainRight = target.right;
                v.fresh = false;
            }
            audio::VoiceMix m;
            m.pcm = out ? v.pcm.get() : nullptr;  // without samples the mixer only keeps time
            m.frames = v.clip->samples();
            m.loop = !v.oneShot && s->loop;
            m.position = v.position;
            m.step = double(pitch) * double(v.clip->frequency()) / double(audio::kOutputRate);
            m.from = {v.gainLeft, v.gainRight};
            m.to = target;
            audio::VoiceEnd end = audio::mixVoice(out, frames, m);
            v.position = end.position;
            v.gainLeft = target.left;
            v.gainRight = target.right;
            if (end.ended) v.clip = nullptr;
        }
        std::erase_if(voices, [](const AudioSource::Voice& v) { return !v.clip; });
    }
    std::erase_if(sources_, [](const Ref<AudioSource>& r) {
        AudioSource* s = r.get();
        if (s && !s->state_.voices.empty()) return false;
        if (s) s->state_.enlisted = false;
        return true;
    });
    if (!out) return;
    if (master_ != 1.0f)
        for (size_t i = 0; i < 2 * size_t(frames); ++i) out[i] *= master_;
    limiter_.process(out, frames);
}

void Audio::deliver(const float* block, int frames) {
    if (capturing_) capture_.insert(capture_.end(), block, block + 2 * size_t(frames));
    if (!device_) return;
    int64_t queued = int64_t(SDL_GetQueuedAudioSize(device_) / kFrameBytes);
    int64_t take = std::min<int64_t>(frames, std::max<int64_t>(0, kMaxQueued - queued));
    if (queued == 0) {
        // Starting, or the game thread stalled and the device ran dry: a little silence first.
        int64_t pad = std::max<int64_t>(0, kTargetQueued - take);
        std::vector<float> silence(size_t(pad) * 2, 0.0f);
        if (pad > 0) SDL_QueueAudio(device_, silence.data(), uint32_t(size_t(pad) * kFrameBytes));
    }
    // Samples beyond the bound are the oldest of this block: dropped, so latency stays bounded.
    if (take > 0)
        SDL_QueueAudio(device_, block + 2 * size_t(frames - take), uint32_t(size_t(take) * kFrameBytes));
    if (devicePaused_) {
        SDL_PauseAudioDevice(device_, 0);
        devicePaused_ = false;
    }
}

void Audio::idleSkipped(double seconds) { clockStart_ += seconds; }

void Audio::phase(Phase p) {
    if (p == Phase::FrameEnd && deviceWanted_) {
        deviceWanted_ = false;
        openDevice();
    }
    if (p != Phase::FrameStart) return;
    double now = engine_.time().unscaledTime - clockStart_;
    int64_t target = std::llround(now * audio::kOutputRate);
    int frames = int(target - rendered_);
    rendered_ = target;
    if (frames <= 0) return;
    block_.resize(2 * size_t(frames));
    if (paused()) {
        if (device_ && !devicePaused_) {
            SDL_PauseAudioDevice(device_, 1);
            SDL_ClearQueuedAudio(device_);
            devicePaused_ = true;
        }
        if (capturing_) capture_.insert(capture_.end(), 2 * size_t(frames), 0.0f);
        return;
    }
    if (!device_ && !capturing_) {
        render(frames, nullptr);
        return;
    }
    mix(frames, block_.data());
    deliver(block_.data(), frames);
}

bool Audio::saveCapture(const std::string& path) const {
    std::vector<int16_t> s(capture_.size());
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(std::clamp(capture_[i], -1.0f, 1.0f) * 32767.0f));
    auto bytes = audio::encodeWav(s, 2, audio::kOutputRate);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "wb");
    bool ok = rw && SDL_RWwrite(rw, bytes.data(), 1, bytes.size()) == bytes.size();
    if (rw) ok = SDL_RWclose(rw) == 0 && ok;
    if (!ok) engine_.log().error("Cannot save the sound capture " + path);
    return ok;
}

}  // namespace eng
