#pragma once
// Stateless helpers: colour parsing, angles, capitalisation, index lists, installed-app query.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
class Random;
}  // namespace eng

namespace Helpers {

class Tools {
public:
    Tools() = delete;

    // "RRGGBB" or "RRGGBBAA", with any "#" and "0x" removed first. Fewer than six digits or a
    // character that is not a hexadecimal digit throws std::out_of_range / std::invalid_argument.
    static eng::Color hexToColor(const std::string& hex);
    // Degrees from the +x axis to the direction vec1 -> vec2, in [-180, 180]; negative below.
    static float AngleBetweenVector2(eng::Vec2 vec1, eng::Vec2 vec2);
    // Upper-cases the first character (the whole text when it is one character). UTF-8 aware
    // for the letters of English, Spanish and Portuguese.
    static std::string FirstLetterToUpper(const std::string& str);
    // init, init+1, ... up to but without end (or downwards when end < init).
    static std::vector<int> GenerateConsecutiveNumbers(int init, int end);
    // Forward Fisher-Yates with the engine's random numbers.
    static void ShuffleNumbers(std::vector<int>& numbers, eng::Random& random);
    // Whether an app with this package id is installed on the device.
    static bool checkPackageAppIsPresent(eng::Engine& engine, const std::string& package);
};

}  // namespace Helpers
