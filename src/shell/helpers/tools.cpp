#include "shell/helpers/tools.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/services/device.h"

namespace Helpers {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(std::string("hexToColor: not a hexadecimal digit: '") + c + "'");
}

int hexByte(const std::string& s, size_t at) {
    if (at + 2 > s.size()) throw std::out_of_range("hexToColor: too few hexadecimal digits in \"" + s + "\"");
    return hexDigit(s[at]) * 16 + hexDigit(s[at + 1]);
}

void eraseAll(std::string& s, const std::string& what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// Length in bytes of the UTF-8 sequence that starts with this byte.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Upper case of the character at the front of s (ASCII and Latin-1 letters; others unchanged).
std::string upperFirst(const std::string& s, size_t& used) {
    unsigned char c = static_cast<unsigned char>(s[0]);
    used = std::min(utf8Length(c), s.size());
    if (c < 0x80) {
        used = 1;
        return std::string(1, (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c));
    }
    if (used == 2 && c == 0xC3) {
        unsigned char c2 = static_cast<unsigned char>(s[1]);
        // U+00E0..U+00FE except U+00F7 (division sign) have their capital 0x20 lower.
        if (c2 >= 0xA0 && c2 <= 0xBE && c2 != 0xB7) return std::string{char(0xC3), char(c2 - 0x20)};
    }
    return s.substr(0, used);
}

}  // namespace

eng::Color Tools::hexToColor(const std::string& hexIn) {
    std::string hex = hexIn;
    eraseAll(hex, "0x");
    eraseAll(hex, "#");
    int r = hexByte(hex, 0), g = hexByte(hex, 2), b = hexByte(hex, 4);
    int a = hex.size() == 8 ? hexByte(hex, 6) : 255;
    return eng::Color::rgba8(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
}

float Tools::AngleBetweenVector2(eng::Vec2 vec1, eng::Vec2 vec2) {
    eng::Vec2 d = vec2 - vec1;
    float len = d.length();
    if (len < 1e-15f) return 0;
    float cosine = std::clamp(d.x / len, -1.0f, 1.0f);
    float angle = std::acos(cosine) * eng::kRad2Deg;
    return vec2.y < vec1.y ? -angle : angle;
}

std::string Tools::FirstLetterToUpper(const std::string& str) {
    if (str.empty()) return str;
    size_t used = 0;
    std::string first = upperFirst(str, used);
    if (used >= str.size()) return first;  // one character: wholly upper-cased
    return first + str.substr(used);
}

std::vector<int> Tools::GenerateConsecutiveNumbers(int init, int end) {
    std::vector<int> out(size_t(std::abs(end - init)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = end >= init ? init + int(i) : init - int(i);
    return out;
}

bool Tools::checkPackageAppIsPresent(eng::Engine& engine, const std::string& package) {
    for (const std::string& id : engine.system<eng::Device>().installedApps())
        if (id == package) return true;
    return false;
}

void Tools::ShuffleNumbers(std::vector<int>& numbers, eng::Random& random) {
    int n = int(numbers.size());
    for (int i = 0; i < n; ++i) {
        int j = random.range(i, n);
        std::swap(numbers[size_t(i)], numbers[size_t(j)]);
    }
}

}  // namespace Helpers
