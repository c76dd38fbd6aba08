#include "engine/audio/source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace eng {

namespace {
// A child tapping fast must not pile up voices without end: the oldest one-shot gives way.
constexpr size_t kMaxOneShots = 16;
}  // namespace

AudioSource::Voice* AudioSource::mainVoice() {
    for (auto& v : state_.voices)
        if (!v.oneShot && v.clip == clip) return &v;
    return nullptr;
}

const AudioSource::Voice* AudioSource::mainVoice() const {
    for (auto& v : state_.voices)
        if (!v.oneShot && v.clip == clip) return &v;
    return nullptr;
}

void AudioSource::play() {
    double at = state_.startAt;
    state_.startAt = 0;
    std::erase_if(state_.voices, [](const Voice& v) { return !v.oneShot; });
    state_.paused = false;
    if (!clip) return;
    startVoice(clip, 1, false, at);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) {
        engine().log().warning("playOneShot without a clip on " + describe());
        return;
    }
    size_t shots = size_t(std::count_if(state_.voices.begin(), state_.voices.end(), [](auto& v) { return v.oneShot; }));
    if (shots >= kMaxOneShots)
        state_.voices.erase(std::find_if(state_.voices.begin(), state_.voices.end(), [](auto& v) { return v.oneShot; }));
    startVoice(std::move(c), volumeScale, true, 0);
}

void AudioSource::startVoice(std::shared_ptr<AudioClip> c, float volumeScale, bool oneShot, double startSeconds) {
    if (!isActiveAndEnabled()) {
        engine().log().warning("Cannot play a disabled audio source: " + describe());
        return;
    }
    Audio& audio = engine().system<Audio>();
    Voice v;
    v.pcm = audio.samplesForPlay(*c, v.pending);
    v.position = std::clamp(startSeconds, 0.0, c->length()) * c->frequency();
    v.volumeScale = std::isfinite(volumeScale) ? volumeScale : 1.0f;
    v.oneShot = oneShot;
    v.clip = c;
    state_.voices.push_back(std::move(v));
    audio.enlist(this);
    engine().trace().record(engine().time().unscaledTime,
                            {{"kind", "clip"}, {"object", object().name}, {"clip", c->path()}});
}

void AudioSource::stop() {
    state_.voices.clear();
    state_.paused = false;
    state_.startAt = 0;
}

void AudioSource::pause() {
    if (!state_.voices.empty()) state_.paused = true;
}

void AudioSource::unpause() { state_.paused = false; }

bool AudioSource::isPlaying() const {
    if (state_.paused) return false;
    for (auto& v : state_.voices)
        if (v.oneShot || v.clip == clip) return true;
    return false;
}

float AudioSource::time() const {
    if (const Voice* v = mainVoice()) return v->clip->frequency() > 0 ? float(v->position / v->clip->frequency()) : 0.0f;
    return float(state_.startAt);
}

void AudioSource::setTime(float seconds) {
    double s = std::isfinite(seconds) ? std::max(0.0, double(seconds)) : 0.0;
    if (Voice* v = mainVoice()) {
        double len = v->clip->length();
        if (loop && len > 0) s = std::fmod(s, len);
        v->position = std::min(s, len) * v->clip->frequency();
        return;
    }
    state_.startAt = s;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace eng
