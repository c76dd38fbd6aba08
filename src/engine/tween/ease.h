#pragma once
// Easing curves: progress 0..1 in, eased progress out (0 at 0, 1 at 1; back and elastic overshoot).
#include <functional>

namespace eng {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

constexpr int kEaseCount = int(Ease::InOutBounce) + 1;
const char* easeName(Ease e);

struct EaseParams {
    float overshoot = 1.70158f;  // back
    float amplitude = 1;         // elastic (at least 1)
    float period = 0;            // elastic; 0 picks 0.3 (0.45 for in-out)
};

float evaluate(Ease e, float t, const EaseParams& p = {});

using EaseFunction = std::function<float(float)>;

}  // namespace eng
