#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng::audio {

namespace {
// Positions within this of the end count as the end (sums of frame steps are not exact).
constexpr double kEndEpsilon = 1e-6;
constexpr float kSampleScale = 1.0f / 32768.0f;
}  // namespace

Gains panGains(float volume, float pan) {
    pan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    double angle = (double(pan) + 1.0) * std::numbers::pi / 4.0;
    double g = double(volume) * std::numbers::sqrt2;
    return {float(g * std::cos(angle)), float(g * std::sin(angle))};
}

VoiceEnd mixVoice(float* bus, int n, const VoiceMix& v) {
    const double length = double(v.frames);
    if (v.frames <= 0) return {0, true};
    double base = v.position;
    if (v.loop) {
        base = std::fmod(base, length);
        if (base < 0) base += length;
    } else if (base >= length - kEndEpsilon) {
        return {length, true};
    }
    if (n <= 0) return {base, false};
    // A silent voice (volume 0, as a hum waiting for a finger) only moves on: same positions, no work.
    if (v.from.left == 0 && v.from.right == 0 && v.to.left == 0 && v.to.right == 0) {
        if (!v.loop) {
            double end = v.position + double(n) * v.step;
            if (base + double(n - 1) * v.step >= length - kEndEpsilon || end >= length - kEndEpsilon) return {length, true};
            return {end, false};
        }
        double end = std::fmod(base + double(n) * v.step, length);
        return {end < 0 ? end + length : end, false};
    }

    const int16_t* d = v.pcm ? v.pcm->data.data() : nullptr;
    const int channels = v.pcm ? v.pcm->channels : 1;
    const int64_t have = v.pcm ? v.pcm->frames() : 0;  // may differ a little from the header's count
    const float dl = (v.to.left - v.from.left) / float(n);
    const float dr = (v.to.right - v.from.right) / float(n);
    auto at = [&](int64_t i, int c) -> float { return i >= 0 && i < have ? float(d[i * channels + c]) : 0.0f; };

    int k = 0;
    for (; k < n; ++k) {
        double p = base + double(k) * v.step;
        if (p >= length - kEndEpsilon) {
            if (!v.loop) break;
            while (p >= length) {
                base -= length;
                p -= length;
            }
        }
        if (!d) continue;
        int64_t i = int64_t(p);
        float f = float(p - double(i));
        int64_t j = i + 1;
        if (j >= v.frames) j = v.loop ? 0 : -1;
        float gl = v.from.left + dl * float(k + 1);
        float gr = v.from.right + dr * float(k + 1);
        if (channels == 1) {
            float a = at(i, 0), b = at(j, 0);
            float x = (a + (b - a) * f) * kSampleScale;
            bus[2 * k] += x * gl;
            bus[2 * k + 1] += x * gr;
        } else {
            float a0 = at(i, 0), b0 = at(j, 0), a1 = at(i, 1), b1 = at(j, 1);
            bus[2 * k] += (a0 + (b0 - a0) * f) * kSampleScale * gl;
            bus[2 * k + 1] += (a1 + (b1 - a1) * f) * kSampleScale * gr;
        }
    }
    if (!v.loop) {
        double end = v.position + double(n) * v.step;
        if (k < n || end >= length - kEndEpsilon) return {length, true};
        return {end, false};
    }
    double end = std::fmod(base + double(n) * v.step, length);
    return {end < 0 ? end + length : end, false};
}

Limiter::Limiter(float threshold, float releaseSeconds, int rate)
    : threshold_(threshold), release_(float(std::exp(-1.0 / (double(releaseSeconds) * rate)))) {}

void Limiter::process(float* s, int n) {
    for (int k = 0; k < n; ++k) {
        float& l = s[2 * k];
        float& r = s[2 * k + 1];
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
        float peak = std::max(std::fabs(l), std::fabs(r));
        envelope_ = std::max(peak, envelope_ * release_);
        if (envelope_ > threshold_) {
            float g = threshold_ / envelope_;
            l *= g;
            r *= g;
        }
    }
}

}  // namespace eng::audio
