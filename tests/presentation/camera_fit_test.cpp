#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/camera_fit.h"

namespace {

using camerafit::Fit;
using camerafit::Viewport;

struct Screen {
    const char* name;
    int w, h;
};
// 16:9, 4:3 tablet, 19.5:9 phone, 1:1, and the odd shapes the formulas call out.
const Screen kHd{"16:9", 1920, 1080}, kTablet{"4:3", 2048, 1536}, kPhone{"19.5:9", 2340, 1080}, kSquare{"1:1", 1080, 1080};

struct Want {
    Screen screen;
    int height;  // -1: left unchanged
    float size;
    Viewport vp;
};

void check(const Fit& f, const Want& w, const std::string& who) {
    std::string at = who + " on " + w.screen.name + " " + std::to_string(w.screen.w) + "x" + std::to_string(w.screen.h);
    if (w.height < 0) EXPECT_FALSE(f.height.has_value()) << at;
    else {
        ASSERT_TRUE(f.height.has_value()) << at;
        EXPECT_EQ(*f.height, w.height) << at;
    }
    EXPECT_NEAR(f.orthographicSize, w.size, 1e-4) << at;
    EXPECT_NEAR(f.viewport.x, w.vp.x, 1e-5) << at;
    EXPECT_NEAR(f.viewport.y, w.vp.y, 1e-5) << at;
    EXPECT_NEAR(f.viewport.w, w.vp.w, 1e-5) << at;
    EXPECT_NEAR(f.viewport.h, w.vp.h, 1e-5) << at;
}

TEST(CameraFit, Landscape) {
    std::vector<Want> cases = {
        {kHd, 1080, 5.4f, {0, 0, 1, 1}},
        // a is exactly 0.75 in float: the bar case with a bar of zero height.
        {kTablet, 1440, 7.2f, {0, 0, 1, 1}},
        {{"1024x768", 1024, 768}, 1440, 7.2f, {0, 0, 1, 1}},
        // a = 1.21875: side bars, width 1.125 / a.
        {kPhone, 1080, 5.4f, {0.0384615f, 0, 0.9230769f, 1}},
        // a = 0.5625: bars top and bottom, height a / 0.75.
        {kSquare, 1920, 7.2f, {0, 0.125f, 1, 0.75f}},
        {{"2960x1440", 2960, 1440}, 1080, 5.4f, {0.0135135f, 0, 0.972973f, 1}},
        {{"1280x1024", 1280, 1024}, 1536, 7.2f, {0, 0.03125f, 1, 0.9375f}},
        // 1 < a <= 1.125: the whole design width, no bars.
        {{"2160x1080", 2160, 1080}, 1080, 5.4f, {0, 0, 1, 1}},
    };
    for (auto& c : cases) check(camerafit::landscape(1920, 100, c.screen.w, c.screen.h), c, "landscape");
}

TEST(CameraFit, Portrait) {
    std::vector<Want> cases = {
        // Landscape screens are far below 0.75: side bars and the fixed 1920-pixel height.
        {kHd, -1, 9.6f, {0.2890625f, 0, 0.421875f, 1}},
        {kTablet, -1, 9.6f, {0.21875f, 0, 0.5625f, 1}},
        {kPhone, -1, 9.6f, {0.3269231f, 0, 0.3461538f, 1}},
        {kSquare, -1, 9.6f, {0.125f, 0, 0.75f, 1}},
        // Portrait screens.
        {{"1080x1920", 1080, 1920}, -1, 9.6f, {0, 0, 1, 1}},
        {{"1536x2048", 1536, 2048}, -1, 9.6f, {0, 0, 1, 1}},
        {{"1080x2340", 1080, 2340}, 2340, 10.8f, {0, 0.0384615f, 1, 0.9230769f}},
        {{"1080x2400", 1080, 2400}, 2400, 10.8f, {0, 0.05f, 1, 0.9f}},
        {{"1080x2160", 1080, 2160}, 2160, 10.8f, {0, 0, 1, 1}},
    };
    for (auto& c : cases) check(camerafit::portrait(1080, 100, c.screen.w, c.screen.h), c, "portrait");
}

TEST(CameraFit, FixedRatio) {
    std::vector<Want> cases = {
        {kHd, 996, 4.98f, {0, 0, 1, 1}},
        {kTablet, 1328, 6.64f, {0, 0, 1, 1}},
        // a = 1.21875 > 1.2: side bars of width 1.2 / a.
        {kPhone, 990, 4.95f, {0.0076923f, 0, 0.9846154f, 1}},
        // Bars sized by the difference 0.75 - a = 0.1875.
        {kSquare, 1328, 6.64f, {0, 0.09375f, 1, 0.8125f}},
        {{"1280x1024", 1280, 1024}, 1328, 6.64f, {0, 0.0234375f, 1, 0.953125f}},
        {{"2160x1080", 2160, 1080}, 990, 4.95f, {0, 0, 1, 1}},
    };
    for (auto& c : cases) check(camerafit::fixedRatio(1770, 100, c.screen.w, c.screen.h), c, "fixed");
}

TEST(CameraFit, ScaleWidthAndPixelDensity) {
    std::vector<Want> cases = {
        {kHd, 360, 1.8f, {}},
        {kTablet, 480, 2.4f, {}},
        {kPhone, 295, 1.475f, {}},  // 295.38 rounds down
        {kSquare, 640, 3.2f, {}},
    };
    for (auto& c : cases) check(camerafit::scaleWidth(640, 100, c.screen.w, c.screen.h), c, "scale width");
    EXPECT_FLOAT_EQ(camerafit::pixelDensitySize(100, 1080), 5.4f);
    EXPECT_FLOAT_EQ(camerafit::pixelDensitySize(100, 1536), 7.68f);
    EXPECT_FLOAT_EQ(camerafit::pixelDensitySize(50, 1080), 10.8f);
}

TEST(CameraFit, RatioKeepsTheWantedAspect) {
    struct R {
        Screen screen;
        bool bars;
        Viewport vp;
    };
    std::vector<R> cases = {
        {kHd, false, {0, 0, 1, 1}},
        {{"2560x1440", 2560, 1440}, false, {0, 0, 1, 1}},
        {{"1366x768", 1366, 768}, false, {0, 0, 1, 1}},  // 1.7786 truncates to 1.77 as well
        {kTablet, true, {0, 0.125f, 1, 0.75f}},
        {kPhone, true, {0.0897436f, 0, 0.8205128f, 1}},
        {kSquare, true, {0, 0.21875f, 1, 0.5625f}},
        {{"2400x1080", 2400, 1080}, true, {0.1f, 0, 0.8f, 1}},
    };
    for (auto& c : cases) {
        auto f = camerafit::ratio(camerafit::DESIGN_ASPECT, c.screen.w, c.screen.h);
        EXPECT_EQ(f.bars, c.bars) << c.screen.name;
        EXPECT_NEAR(f.viewport.x, c.vp.x, 1e-5) << c.screen.name;
        EXPECT_NEAR(f.viewport.y, c.vp.y, 1e-5) << c.screen.name;
        EXPECT_NEAR(f.viewport.w, c.vp.w, 1e-5) << c.screen.name;
        EXPECT_NEAR(f.viewport.h, c.vp.h, 1e-5) << c.screen.name;
    }
}

TEST(CameraFit, RoundsHalvesToEven) {
    EXPECT_EQ(camerafit::roundHalfEven(1327.5f), 1328);
    EXPECT_EQ(camerafit::roundHalfEven(1326.5f), 1326);
    EXPECT_EQ(camerafit::roundHalfEven(295.38f), 295);
    EXPECT_EQ(camerafit::roundHalfEven(995.625f), 996);
}

}  // namespace
