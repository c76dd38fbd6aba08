/*
 * Blends linearly between neighbouring keys for colours, alphas and plain numbers. Keys are sorted
 * when they are set, and evaluate depends on that order to find the first key at or after t;
 * outside the keys the end values hold. RangeColor::pick uses the same blending with a random
 * position.
 */
#include "engine/render/gradient.h"

#include <algorithm>

namespace eng {

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) { setKeys(std::move(colors), std::move(alphas)); }

void Gradient::setKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
    // Stable, so keys with equal times keep their given order and make a hard step: with red then
    // blue at 0.5, red holds at 0.5 and blue starts just after.
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Gradient Gradient::even(const std::vector<Color>& colors) {
    std::vector<ColorKey> ck;
    std::vector<AlphaKey> ak;
    size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) {
        // Three colours land on 0, 0.5 and 1; a single one gets 0, avoiding division by zero.
        float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
        ck.push_back({colors[i], t});
        ak.push_back({colors[i].a, t});
    }
    return Gradient(std::move(ck), std::move(ak));
}

Color Gradient::evaluate(float t) const {
    // Key times are not clamped, so a key placed beyond 1 is approached but not reached.
    t = clamp01(t);
    Color c = Color::white();
    if (!colors_.empty()) {
        if (t <= colors_.front().time) c = colors_.front().color;
        else if (t >= colors_.back().time) c = colors_.back().color;
        else
            for (size_t i = 1; i < colors_.size(); ++i)
                if (t <= colors_[i].time) {
                    float span = colors_[i].time - colors_[i - 1].time;
                    // Between keys at 0.2 and 0.6, t = 0.3 gives a weight of 0.25.
                    c = Color::lerp(colors_[i - 1].color, colors_[i].color, span > 0 ? (t - colors_[i - 1].time) / span : 1.0f);
                    break;
                }
    }
    float a = 1;
    if (!alphas_.empty()) {
        if (t <= alphas_.front().time) a = alphas_.front().alpha;
        else if (t >= alphas_.back().time) a = alphas_.back().alpha;
        else
            for (size_t i = 1; i < alphas_.size(); ++i)
                if (t <= alphas_[i].time) {
                    float span = alphas_[i].time - alphas_[i - 1].time;
                    a = lerp(alphas_[i - 1].alpha, alphas_[i].alpha, span > 0 ? (t - alphas_[i - 1].time) / span : 1.0f);
                    break;
                }
    }
    // Alpha comes from the alpha keys alone, or is 1 without them; alpha in the colour keys is
    // overwritten.
    c.a = a;
    return c;
}

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

float Curve::evaluate(float t) const {
    if (keys_.empty()) return 1;
    // Unlike Gradient, t is not limited to 0..1, so keys may span any range.
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    for (size_t i = 1; i < keys_.size(); ++i)
        if (t <= keys_[i].time) {
            float span = keys_[i].time - keys_[i - 1].time;
            // Keys (0, 10) and (2, 20) give 12.5 at t = 0.5.
            return lerp(keys_[i - 1].value, keys_[i].value, span > 0 ? (t - keys_[i - 1].time) / span : 1.0f);
        }
    // Reached when no comparison holds, as with a NaN t.
    return keys_.back().value;
}

Color RangeColor::pick(Random& r) const {
    if (!gradient.empty()) return gradient.evaluate(r.value());
    // Equal colours return without drawing, so the random sequence does not advance.
    if (a == b) return a;
    // One draw serves all channels, keeping the result on the straight blend from a to b.
    return Color::lerp(a, b, r.value());
}

}  // namespace eng
