#pragma once
// Colour gradients, simple curves and random ranges used by lines and particle effects.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace eng {

struct ColorKey {
    Color color;
    float time = 0;  // 0..1
};
struct AlphaKey {
    float alpha = 1;
    float time = 0;
};

// Colour and alpha keys blended linearly; evaluate clamps t to 0..1. No keys: white.
class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    // Colours spread evenly from 0 to 1 (alphas taken from the colours).
    static Gradient even(const std::vector<Color>& colors);
    static Gradient twoColors(Color a, Color b) { return even({a, b}); }
    static Gradient constant(Color c) { return even({c}); }

    Color evaluate(float t) const;
    const std::vector<ColorKey>& colorKeys() const { return colors_; }
    const std::vector<AlphaKey>& alphaKeys() const { return alphas_; }
    void setKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    bool empty() const { return colors_.empty() && alphas_.empty(); }

private:
    std::vector<ColorKey> colors_;  // sorted by time
    std::vector<AlphaKey> alphas_;
};

// A piecewise-linear curve through (time, value) keys; evaluate clamps to the end keys. No keys: 1.
class Curve {
public:
    struct Key {
        float time, value;
    };
    Curve() = default;
    Curve(std::vector<Key> keys);
    static Curve constant(float v) { return Curve({{0, v}}); }
    static Curve linear(float from, float to) { return Curve({{0, from}, {1, to}}); }
    float evaluate(float t) const;
    bool empty() const { return keys_.empty(); }

private:
    std::vector<Key> keys_;
};

// A number picked uniformly between min and max (equal: a constant).
struct RangeF {
    float min = 0, max = 0;
    constexpr RangeF() = default;
    constexpr RangeF(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally
    constexpr RangeF(float lo, float hi) : min(lo), max(hi) {}
    float pick(Random& r) const { return min == max ? min : r.range(std::min(min, max), std::max(min, max)); }
};

// A colour picked between two colours, or from a gradient when it has keys.
struct RangeColor {
    Color a = Color::white(), b = Color::white();
    Gradient gradient;  // when set: a random point of it
    RangeColor() = default;
    RangeColor(Color c) : a(c), b(c) {}  // NOLINT
    RangeColor(Color lo, Color hi) : a(lo), b(hi) {}
    static RangeColor randomFrom(Gradient g) {
        RangeColor r;
        r.gradient = std::move(g);
        return r;
    }
    Color pick(Random& r) const;
};

}  // namespace eng
