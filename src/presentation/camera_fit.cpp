#include "presentation/camera_fit.h"

#include <cmath>

namespace camerafit {

int roundHalfEven(float v) { return int(std::nearbyint(v)); }  // the default rounding mode: halves to even

Fit landscape(int tw, float ptu, int W, int H) {
    float a = (float(W) / float(H)) / DESIGN_ASPECT;
    Fit f;
    if (a > 1.0f) {
        int h = (tw / 16) * 9;
        f.height = h;
        f.orthographicSize = float(h) / ptu * 0.5f;
        if (a > 1.125f) f.viewport = {(1.0f - 1.125f / a) * 0.5f, 0, 1.125f / a, 1};
    } else {
        int h = roundHalfEven(float(tw) / float(W) * float(H));
        f.height = h;
        if (a > 0.75f) {
            f.orthographicSize = float(h) / ptu * 0.5f;
        } else {
            f.orthographicSize = a * float(h) / 0.75f / ptu * 0.5f;
            f.viewport = {0, (1.0f - a / 0.75f) * 0.5f, 1, a / 0.75f};
        }
    }
    return f;
}

Fit portrait(int tw, float ptu, int W, int H) {
    float r = 0.5625f / (float(W) / float(H));
    Fit f;
    if (r > 1.0f) {
        int h = roundHalfEven(float(tw) * float(H) / float(W));
        f.height = h;
        if (r > 1.125f) {
            f.orthographicSize = float(h) * 1.125f / r / ptu * 0.5f;
            f.viewport = {0, (1.0f - 1.125f / r) * 0.5f, 1, 1.125f / r};
        } else {
            f.orthographicSize = float(h) / ptu * 0.5f;
        }
    } else {
        f.orthographicSize = 1920.0f / ptu * 0.5f;
        if (r <= 0.75f) f.viewport = {(1.0f - r / 0.75f) * 0.5f, 0, r / 0.75f, 1};
    }
    return f;
}

Fit fixedRatio(int tw, float ptu, int W, int H) {
    float a = (float(W) / float(H)) / DESIGN_ASPECT;
    Fit f;
    int h;
    if (a > 1.0f) {
        h = (tw / 16) * 9;
        if (a > 1.2f) f.viewport = {(1.0f - 1.2f / a) * 0.5f, 0, 1.2f / a, 1};
    } else if (a > 0.75f) {
        h = roundHalfEven(float(tw) / float(W) * float(H));
    } else {
        h = roundHalfEven(float(tw) * 0.75f);
        f.viewport = {0, (0.75f - a) * 0.5f, 1, 1.0f - (0.75f - a)};
    }
    f.height = h;
    f.orthographicSize = float(h) / ptu * 0.5f;
    return f;
}

Fit scaleWidth(int tw, float ptu, int W, int H) {
    Fit f;
    int h = roundHalfEven(float(tw) / float(W) * float(H));
    f.height = h;
    f.orthographicSize = float(h) / ptu * 0.5f;
    return f;
}

float pixelDensitySize(float ptu, int H) { return float(H) / ptu * 0.5f; }

RatioFit ratio(float w, int W, int H) {
    float c = float(W) / float(H);
    RatioFit out;
    if (std::trunc(c * 100.0f) / 100.0f == std::trunc(w * 100.0f) / 100.0f) return out;
    out.bars = true;
    if (w >= c) out.viewport = {0, (1.0f - c / w) * 0.5f, 1, c / w};
    else out.viewport = {(1.0f - w / c) * 0.5f, 0, w / c, 1};
    return out;
}

}  // namespace camerafit
