#pragma once
// The one seedable source of random numbers.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Whole number in [min, max); min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    // Real number in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        return min + (max - min) * static_cast<float>(gen_() / double(std::mt19937::max()));
    }
    float value() { return range(0.0f, 1.0f); }
    std::mt19937& generator() { return gen_; }

private:
    std::mt19937 gen_;
};

}  // namespace eng
