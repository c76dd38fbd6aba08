/*
 * Checks small helpers for colours, angles, text, number lists and installed apps, mostly through
 * tables of inputs and expected results. The shuffles use fixed seeds, so their runs repeat
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/core/random.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"
#include "engine/services/device.h"
#include "support/headless.h"

using Helpers::Tools;

namespace {

// Takes channels as 0 to 255 and compares them on the 0 to 1 scale, so 96 becomes 96 / 255, about
// 0.376.
void expectColor(eng::Color c, int r, int g, int b, int a) {
    EXPECT_FLOAT_EQ(c.r, r / 255.0f);
    EXPECT_FLOAT_EQ(c.g, g / 255.0f);
    EXPECT_FLOAT_EQ(c.b, b / 255.0f);
    EXPECT_FLOAT_EQ(c.a, a / 255.0f);
}

}  // namespace

// Prefixes, even "#" and "0x" together, are skipped and letter case does not matter. Six digits
// give alpha 255, and eight take it from the last pair, where hex 80 is 128.
TEST(Tools, HexToColorForms) {
    struct Case {
        const char* text;
        int r, g, b, a;
    } cases[] = {
        {"FF608A", 255, 96, 138, 255},   {"#FF608A", 255, 96, 138, 255}, {"0xFF608A", 255, 96, 138, 255},
        {"ff608a", 255, 96, 138, 255},   {"FF608A80", 255, 96, 138, 128}, {"#FF608A80", 255, 96, 138, 128},
        {"#0x00000000", 0, 0, 0, 0},     {"FF608A8", 255, 96, 138, 255},  // 7 digits: alpha not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectColor(Tools::hexToColor(c.text), c.r, c.g, c.b, c.a);
    }
}

// Too few digits and bad digits raise different exceptions, so a caller can tell them apart.
TEST(Tools, HexToColorRefusesShortOrNonHexText) {
    EXPECT_THROW(Tools::hexToColor("FF60"), std::out_of_range);
    EXPECT_THROW(Tools::hexToColor(""), std::out_of_range);
    EXPECT_THROW(Tools::hexToColor("GG608A"), std::invalid_argument);
    // A number parser such as std::stoi would stop at the sign in "F-" and skip the space in " F"
    // without complaint, so these two need a stricter check.
    EXPECT_THROW(Tools::hexToColor("F-608A"), std::invalid_argument);
    EXPECT_THROW(Tools::hexToColor(" F608A"), std::invalid_argument);
}

TEST(Tools, PaintColorsAreReadable) {
    for (const char* hex : GameData::PAINT_COLORS) EXPECT_NO_THROW(Tools::hexToColor(hex)) << hex;
    expectColor(Tools::hexToColor(GameData::PAINT_COLORS[0]), 0xFF, 0xCF, 0x08, 255);
}

// The angle is that of the direction from a to b, anticlockwise from the x axis. From (1,1) to
// (0,0) it is (-1,-1), hence -135. Straight left gives 180, not -180, and equal points give 0.
TEST(Tools, AngleBetweenVector2) {
    struct Case {
        eng::Vec2 a, b;
        float deg;
    } cases[] = {
        {{0, 0}, {1, 0}, 0},      {{0, 0}, {0, 1}, 90},     {{0, 0}, {0, -1}, -90},
        {{0, 0}, {-1, 0}, 180},   {{1, 1}, {2, 2}, 45},     {{1, 1}, {0, 0}, -135},
        {{3, 4}, {3, 4}, 0},      {{0, 0}, {-1, 1}, 135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        EXPECT_NEAR(Tools::AngleBetweenVector2(c.a, c.b), c.deg, 1e-4);
    }
}

// Only the first letter changes, and in UTF-8 it may take two bytes: C3 A1 becomes C3 81. The
// split literals keep the following "a" from being read as another hex digit.
TEST(Tools, FirstLetterToUpper) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},           {"a", "A"},           {"x", "X"},          {"apple", "Apple"},
        {"aPPLE", "APPLE"}, {"Apple", "Apple"},   {"1st", "1st"},      {"\xC3\xA1rbol", "\xC3\x81rbol"},  // árbol
        {"\xC3\xB1", "\xC3\x91"},                                                                       // ñ alone
        {"\xC3\xA7" "a", "\xC3\x87" "a"},                                                               // ça
    };
    for (const auto& c : cases) EXPECT_EQ(Tools::FirstLetterToUpper(c.in), c.out) << c.in;
}

// The start is included and the end is not, and the order of the two sets the direction; equal
// bounds give an empty list.
TEST(Tools, GenerateConsecutiveNumbersBounds) {
    using V = std::vector<int>;
    // The extra parentheses keep the preprocessor from splitting the list at its commas.
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(0, 5), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(5, 0), (V{5, 4, 3, 2, 1}));
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(3, 3), V{});
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(0, 1), V{0});
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(-2, 1), (V{-2, -1, 0}));
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(1, -2), (V{1, 0, -1}));
}

// Three items have 3! = 6 orders. With 300 shuffles a fair one would hardly miss any, while a
// shuffle that leaves some order out ends below 6.
TEST(Tools, ShuffleNumbersReachesEveryPermutationOfThree) {
    eng::Random random(7);
    std::set<std::vector<int>> seen;
    for (int i = 0; i < 300; ++i) {
        std::vector<int> v{0, 1, 2};
        Tools::ShuffleNumbers(v, random);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2}));  // a permutation, nothing lost
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);
}

// Too short to swap anything: the single value stays and the empty list must not be indexed.
TEST(Tools, ShuffleNumbersOfOneOrNone) {
    eng::Random random(1);
    std::vector<int> one{42}, none;
    Tools::ShuffleNumbers(one, random);
    Tools::ShuffleNumbers(none, random);
    EXPECT_EQ(one, std::vector<int>{42});
    EXPECT_TRUE(none.empty());
}

TEST(Tools, CheckPackageAppIsPresentAsksTheInstalledApps) {
    testkit::Headless h;
    // Asked before a list is set, when no app counts as installed.
    EXPECT_FALSE(Tools::checkPackageAppIsPresent(h.engine(), "com.example.one"));
    h.engine().system<eng::Device>().setInstalledApps({"com.example.one", "com.example.two"});
    EXPECT_TRUE(Tools::checkPackageAppIsPresent(h.engine(), "com.example.two"));
    // The whole name has to match: a leading part is not enough, and neither is the same name in
    // capitals.
    EXPECT_FALSE(Tools::checkPackageAppIsPresent(h.engine(), "com.example"));
    EXPECT_FALSE(Tools::checkPackageAppIsPresent(h.engine(), "COM.EXAMPLE.ONE"));
}
