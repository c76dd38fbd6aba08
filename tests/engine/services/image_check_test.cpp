/*
 * Checks that checkPng accepts whole PNG files within its limits and gives a fitting reason for
 * each refusal. Every damaged sample starts from the same small valid image and changes one thing,
 * so each case reaches a different check. Two limits are probed right at the edge: 1024 pixels a
 * side and 1 MiB of data.
 */
#include "engine/services/image_check.h"

#include <gtest/gtest.h>

#include "engine/services/png_maker.h"

namespace {

TEST(PngCheck, AcceptsOnlyWholePngsWithinBounds) {
    auto small = testkit::makePng(16, 8);
    auto edge = testkit::makePng(1024, 4);
    auto wide = testkit::makePng(1025, 4);
    auto tall = testkit::makePng(4, 1025);
    auto truncated = small;
    // Removes the 12 bytes of the end chunk and 8 more from the chunk before it.
    truncated.resize(truncated.size() - 20);
    auto badData = small;
    // Starts past the 8-byte signature and the 25-byte header chunk, and stops before the 12-byte
    // end chunk. The file still looks like a PNG of the right size and only its middle is damaged.
    for (size_t i = 40; i < badData.size() - 12; ++i) badData[i] ^= 0x5A;
    std::string html = "<html>not an image</html>";
    std::vector<uint8_t> notPng(html.begin(), html.end());
    auto huge = small;
    huge.resize((1u << 20) + 1, 0);  // valid start, too many bytes
    // A chunk after the header whose length runs far past the end of the file: the decoder read on
    // past the end and never came back.
    auto forged = small;
    const uint8_t longChunk[] = {0x00, 0xA7, 0x00, 0x06, 'b', 'K', 'G', 'D', 0, 0xFF, 0, 0xFF, 0, 0xFF};
    // Offset 33 is just after the signature and the header chunk, the first place where another
    // chunk may stand.
    forged.insert(forged.begin() + 8 + 25, std::begin(longChunk), std::end(longChunk));
    auto noEnd = small;
    noEnd.resize(noEnd.size() - 12);  // the end chunk cut off

    // bytes points at the vectors above, so the samples are not copied. An empty reasonHas matches
    // any reason, because find("") returns 0.
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool ok;
        const char* reasonHas;
    } cases[] = {
        {"small", &small, true, ""},
        {"1024 wide", &edge, true, ""},
        {"1025 wide", &wide, false, "1025x4 pixels"},
        {"1025 tall", &tall, false, "4x1025 pixels"},
        {"truncated", &truncated, false, "broken PNG"},
        {"scrambled data", &badData, false, "broken PNG"},
        {"html", &notPng, false, "not a PNG"},
        {"over 1 MiB", &huge, false, "larger than 1048576 bytes"},
        {"chunk longer than the file", &forged, false, "broken PNG"},
        {"no end chunk", &noEnd, false, "broken PNG"},
    };
    std::vector<uint8_t> empty;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = eng::checkPng(*c.bytes);
        EXPECT_EQ(r.ok, c.ok) << r.reason;
        EXPECT_NE(r.reason.find(c.reasonHas), std::string::npos) << r.reason;
    }
    // Empty input must be refused without reading a first byte.
    EXPECT_FALSE(eng::checkPng(empty).ok);
    auto r = eng::checkPng(small);
    // An accepted image also reports its size, 16 wide by 8 high, so swapped sides would show.
    EXPECT_EQ(r.width, 16);
    EXPECT_EQ(r.height, 8);
}

}  // namespace
