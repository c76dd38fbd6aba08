#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace eng {

const char* easeName(Ease e) {
    static const char* names[] = {"Linear",   "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
                                  "InOutQuad", "InCubic",  "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
                                  "InOutQuart", "InQuint", "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
                                  "InOutExpo", "InCirc",   "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
                                  "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
                                  "InOutBounce"};
    int i = int(e);
    return i >= 0 && i < kEaseCount ? names[i] : "?";
}

namespace {

float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's elastic with amplitude a and period p.
float inElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s;
    if (a < 1) {
        a = 1;
        s = p / 4;
    } else {
        s = p / (2 * kPi) * std::asin(1 / a);
    }
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}

}  // namespace

float evaluate(Ease e, float t, const EaseParams& prm) {
    if (t <= 0) return e == Ease::Linear ? t : 0;
    if (t >= 1) return e == Ease::Linear ? t : 1;
    const float pi = kPi;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack: {
            float s = prm.overshoot;
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            float s = prm.overshoot;
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            float s = prm.overshoot * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InElastic: return inElastic(t, prm.amplitude, prm.period > 0 ? prm.period : 0.3f);
        case Ease::OutElastic: return 1 - inElastic(1 - t, prm.amplitude, prm.period > 0 ? prm.period : 0.3f);
        case Ease::InOutElastic: {
            float p = prm.period > 0 ? prm.period : 0.45f;
            return t < 0.5f ? 0.5f * inElastic(2 * t, prm.amplitude, p) : 0.5f + 0.5f * (1 - inElastic(2 - 2 * t, prm.amplitude, p));
        }
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

}  // namespace eng
