#pragma once
// The mixer's arithmetic: one voice added into a stereo bus with linear-interpolation resampling
// (rate conversion and pitch) and gain ramps, equal-power pan, and the output limiter.
#include <cstdint>

#include "engine/audio/decode.h"

namespace eng::audio {

constexpr int kOutputRate = 48000;

struct Gains {
    float left = 0, right = 0;
};

// Equal-power pan scaled so that a centred sound keeps its level: pan -1 is all left, +1 all right.
Gains panGains(float volume, float pan);

struct VoiceMix {
    const Pcm* pcm = nullptr;  // null: silent (a clip that did not decode), time still runs
    int64_t frames = 0;        // the clip's length in its own frames
    bool loop = false;
    double position = 0;       // in clip frames
    double step = 1;           // clip frames per output frame (rate ratio times pitch)
    Gains from, to;            // gains at the block's start and end (ramped, no zipper noise)
};

struct VoiceEnd {
    double position = 0;
    bool ended = false;
};

// Adds `n` output frames of the voice into `bus` (interleaved stereo) and returns where it is after.
VoiceEnd mixVoice(float* bus, int n, const VoiceMix& v);

// Soft limiter: below the threshold the mix passes untouched; above it the gain drops at once and
// recovers slowly, so many sources together never clip.
class Limiter {
public:
    explicit Limiter(float threshold = 0.89f, float releaseSeconds = 0.12f, int rate = kOutputRate);
    void process(float* stereo, int n);
    float gain() const { return envelope_ > threshold_ ? threshold_ / envelope_ : 1.0f; }

private:
    float threshold_;
    float release_;
    float envelope_ = 0;
};

}  // namespace eng::audio
