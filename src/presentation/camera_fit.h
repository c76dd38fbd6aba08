#pragma once
// How the camera-fitting components size a 16:9 (or 9:16) design on a screen of W x H pixels:
// pure functions, so that every screen shape can be checked without a camera. Float arithmetic on
// purpose: the case boundaries (a 4:3 screen is exactly 0.75) depend on it.
#include <optional>

namespace camerafit {

// A viewport in fractions of the screen from the bottom left.
struct Viewport {
    float x = 0, y = 0, w = 1, h = 1;
};

struct Fit {
    std::optional<int> height;  // the design height; empty when the case leaves it unchanged
    float orthographicSize = 5;
    Viewport viewport;
};

// The landscape design 1920 wide: side bars beyond 2:1, top and bottom bars below 4:3.
Fit landscape(int targetWidth, float pixelsToUnits, int W, int H);
// The portrait design 1080 wide.
Fit portrait(int targetWidth, float pixelsToUnits, int W, int H);
// The fixed-ratio design 1770 wide (side bars beyond a = 1.2; narrow bars sized by 0.75 - a).
Fit fixedRatio(int targetWidth, float pixelsToUnits, int W, int H);
// Width fitting every frame; the viewport is left alone.
Fit scaleWidth(int targetWidth, float pixelsToUnits, int W, int H);
// One world unit per `pixelsToUnits` pixels.
float pixelDensitySize(float pixelsToUnits, int H);

// The viewport that keeps `wanted` (width / height) on the screen, and whether bars are needed:
// screens whose aspect matches to two decimals (truncated) use the whole screen.
struct RatioFit {
    Viewport viewport;
    bool bars = false;
};
RatioFit ratio(float wanted, int W, int H);

// The design's aspect ratio, 16:9, as the components store it.
constexpr float DESIGN_ASPECT = 1.7777778f;

// Rounds to the nearest integer, halves to even.
int roundHalfEven(float v);

}  // namespace camerafit
