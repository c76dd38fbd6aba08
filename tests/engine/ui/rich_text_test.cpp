// Rich text: tags, nesting, broken markup; layout and best fit.
#include <gtest/gtest.h>

#include "engine/render/text.h"
#include "support/headless.h"

namespace {

using namespace eng;

struct RunCase {
    const char* name;
    const char* text;
    std::vector<std::string> texts;   // text of each run
    std::vector<int> colored;         // 1 where the run has a colour
    std::vector<int> bold;
};

class RichTextParse : public ::testing::TestWithParam<RunCase> {};

TEST_P(RichTextParse, SplitsIntoRuns) {
    const RunCase& c = GetParam();
    auto runs = richtext::parse(c.text);
    std::vector<std::string> texts;
    std::vector<int> colored, bold;
    for (auto& r : runs) {
        texts.push_back(r.text);
        colored.push_back(r.hasColor);
        bold.push_back(r.bold);
    }
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(colored, c.colored) << c.name;
    EXPECT_EQ(bold, c.bold) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        RunCase{"plain", "hello", {"hello"}, {0}, {0}},
        RunCase{"colour", "a <color=#E55240>red</color> b", {"a ", "red", " b"}, {0, 1, 0}, {0, 0, 0}},
        RunCase{"nested", "<b>x<color=#00FF00>y</color>z</b>", {"x", "y", "z"}, {0, 1, 0}, {1, 1, 1}},
        RunCase{"unknown tag stays", "<wave>hi</wave>", {"<wave>hi</wave>"}, {0}, {0}},
        RunCase{"bad colour stays", "<color=#GG0000>x</color>", {"<color=#GG0000>x</color>"}, {0}, {0}},
        RunCase{"missing closing tag runs to the end", "<color=red>open", {"open"}, {1}, {0}},
        RunCase{"closing with nothing open stays", "a</b>c", {"a</b>c"}, {0}, {0}},
        RunCase{"lone brackets stay", "1 < 2 > 0 <", {"1 < 2 > 0 <"}, {0}, {0}},
        RunCase{"closing out of order", "<b><color=blue>x</b>y</color>", {"x", "y"}, {1, 1}, {1, 0}},
        RunCase{"accents", "<color=#18B5FF>á é í ó ú ã ç</color>", {"á é í ó ú ã ç"}, {1}, {0}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RichText, ColoursSizesAndPlainText) {
    auto runs = richtext::parse("<color=#E55240>r</color><color=#11223380>h</color><size=20>s</size>");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, Color::rgba8(0xE5, 0x52, 0x40));
    EXPECT_EQ(runs[1].color, Color::rgba8(0x11, 0x22, 0x33, 0x80));
    EXPECT_FLOAT_EQ(runs[2].size, 20);
    EXPECT_EQ(richtext::plain("<b>bold</b> and <i>it</i>"), "bold and it");
    EXPECT_EQ(richtext::plain("<b>kept</b>", false), "<b>kept</b>");
    Color c;
    EXPECT_TRUE(richtext::parseColor("#abc", c));
    EXPECT_FALSE(richtext::parseColor("#abcde", c));
    EXPECT_FALSE(richtext::parseColor("notacolour", c));
}

TEST(TextLayout, LineBreaksWrappingAndBestFit) {
    testkit::Headless h;
    auto& ts = h.engine().system<TextSystem>();
    TextStyle st;
    st.fontSize = 40;
    auto one = ts.render("Hola", st, {0, 0}, 1);
    ASSERT_TRUE(one && one->texture) << h.errors();
    EXPECT_EQ(one->lines, 1);
    auto two = ts.render("Hola\nOlá", st, {0, 0}, 1);
    EXPECT_EQ(two->lines, 2);
    EXPECT_GT(two->textSize.y, one->textSize.y * 1.8f);
    auto wrapped = ts.render("one two three four five six", st, {200, 0}, 1);
    EXPECT_GT(wrapped->lines, 1);
    EXPECT_LE(wrapped->textSize.x, 200.5f);
    // Best fit: the largest size that fits the box.
    TextStyle fit = st;
    fit.bestFit = true;
    fit.minSize = 8;
    fit.maxSize = 120;
    auto big = ts.render("Hi", fit, {400, 200}, 1);
    auto small = ts.render("a much longer sentence that needs a smaller size", fit, {400, 200}, 1);
    EXPECT_GT(big->fontSizeUsed, small->fontSizeUsed);
    EXPECT_LE(small->textSize.y, 200.5f);
    // Rendered once and cached.
    EXPECT_EQ(ts.render("Hola", st, {0, 0}, 1).get(), one.get());
    // Coloured words bake their colours; plain text is white, for tinting.
    EXPECT_FALSE(one->baked);
    EXPECT_TRUE(ts.render("<color=red>Hola</color>", st, {0, 0}, 1)->baked);
    EXPECT_EQ(ts.render("", st, {0, 0}, 1), nullptr);
}

// Labels of many sizes over a tour of scenes leave only the recently used fonts open, and a size
// whose font was closed renders the same pixels when next asked for.
TEST(TextLayout, OnlyRecentFontSizesStayOpen) {
    testkit::Headless h;
    auto& ts = h.engine().system<TextSystem>();
    TextStyle st;
    st.fontSize = 31;
    auto first = ts.render("Ab", st, {0, 0}, 1);
    ASSERT_TRUE(first && first->texture) << h.errors();
    std::vector<uint8_t> pixels = first->texture->rgba();
    for (int size = 40; size < 100; ++size) {
        st.fontSize = float(size);
        ts.render("Ab", st, {0, 0}, 1);
    }
    EXPECT_GT(ts.openFontCount(), 12);
    h.frames(61);
    EXPECT_LE(ts.openFontCount(), 12);
    // Its cached picture has gone too by now; rendered again with a fresh font, it is the same.
    h.frames(660);
    st.fontSize = 31;
    auto again = ts.render("Ab", st, {0, 0}, 1);
    ASSERT_TRUE(again && again->texture);
    EXPECT_NE(again.get(), first.get());
    EXPECT_TRUE(again->texture->rgba() == pixels);
    EXPECT_EQ(h.errors(), "");
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheBox) {
    Vec2 box{100, 50}, size{40, 10};
    EXPECT_EQ(alignOffset(TextAnchor::UpperLeft, box, size), (Vec2{0, 40}));
    EXPECT_EQ(alignOffset(TextAnchor::MiddleCenter, box, size), (Vec2{30, 20}));
    EXPECT_EQ(alignOffset(TextAnchor::LowerRight, box, size), (Vec2{60, 0}));
}

}  // namespace
