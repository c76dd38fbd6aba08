/*
 * Makes small pictures in memory by working out a coverage for each pixel. The circle, rounded
 * rectangle and star each give paint a signed distance, negative inside, and paint turns it into
 * soft-edged fill and border through over. The soft dot writes its falloff directly. The sprite
 * functions wrap the finished textures.
 */
#include "engine/render/shapes.h"

#include <algorithm>
#include <cmath>

namespace eng::shapes {

namespace {

// Straight-alpha "over" of colour c with coverage a onto pixel p.
void over(uint8_t* p, Color c, float a) {
    // Blends without premultiplying: opaque red at coverage 0.5 on an empty pixel gives sa = oa =
    // 0.5, and dividing by oa keeps the red full instead of darkening the edge.
    float sa = clamp01(c.a * a);
    if (sa <= 0) return;
    float da = p[3] / 255.0f;
    float oa = sa + da * (1 - sa);
    auto mix = [&](float s, uint8_t d) { return oa > 0 ? (s * sa + d / 255.0f * da * (1 - sa)) / oa : 0.0f; };
    p[0] = channelByte(mix(c.r, p[0]));
    p[1] = channelByte(mix(c.g, p[1]));
    p[2] = channelByte(mix(c.b, p[2]));
    p[3] = channelByte(oa);
}

// Signed distance to a rounded rectangle centred at the origin with half size (hx, hy).
float roundedBox(float x, float y, float hx, float hy, float r) {
    // Measures from the centre of the nearest corner's circle. With half size (10, 5) and radius
    // 2, the point (10, 0) gives q = (2, -3), so 2 + 0 - 2 = 0, on the edge; the centre gives -3 -
    // 2 = -5.
    float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distances must be in pixels, since coverage falls from 1 to 0 between d = -0.5 and 0.5. The
// border is laid over the whole shape and the fill, shrunk by the border's width, on top, so no
// gap shows between them; a translucent fill lets the border colour through.
template <class Dist>
void paint(Texture& t, Dist dist, Color fill, int border, Color borderColor) {
    auto& px = t.rgba();
    int w = t.width(), h = t.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = dist(float(x) + 0.5f, float(y) + 0.5f);  // < 0 inside
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            float outer = clamp01(0.5f - d);
            if (border > 0) {
                over(p, borderColor, outer);
                over(p, fill, clamp01(0.5f - (d + float(border))));
            } else {
                over(p, fill, outer);
            }
        }
    t.markDirty();
}

}  // namespace

TexturePtr circle(int diameter, Color fill, int border, Color borderColor) {
    diameter = std::max(2, diameter);
    auto t = Texture::create(diameter, diameter);
    float r = float(diameter) * 0.5f;
    paint(*t, [&](float x, float y) { return std::hypot(x - r, y - r) - (r - 0.5f); }, fill, border, borderColor);
    t->bleedEdges();
    t->setName("circle");
    return t;
}

TexturePtr roundedRect(int w, int h, int radius, Color fill, int border, Color borderColor, int shadow) {
    w = std::max(2, w);
    h = std::max(2, h);
    // The shape keeps the top-left w x h pixels; the shadow's share is added at the right and
    // bottom.
    shadow = std::max(0, shadow);
    float rad = std::clamp(float(radius), 0.0f, float(std::min(w, h)) * 0.5f);
    auto t = Texture::create(w + shadow, h + shadow);
    auto& px = t->rgba();
    int W = t->width();
    if (shadow > 0) {
        // A soft shadow offset down and right, under the shape.
        float cx = float(w) * 0.5f + float(shadow) * 0.5f, cy = float(h) * 0.5f + float(shadow) * 0.75f;
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < W; ++x) {
                float d = roundedBox(float(x) + 0.5f - cx, float(y) + 0.5f - cy, float(w) * 0.5f - float(shadow) * 0.25f,
                                     float(h) * 0.5f - float(shadow) * 0.25f, rad);
                // Alpha runs from 0.35 at half the shadow size inside the edge to 0 at half of it
                // outside. For h = 40 and shadow = 8 it ends at 26 + 18 + 4 = 48, the texture's
                // last row.
                float a = clamp01(0.5f - d / float(shadow)) * 0.35f;
                over(&px[(size_t(y) * size_t(W) + size_t(x)) * 4], Color(0, 0, 0, 1), a);
            }
    }
    float hx = float(w) * 0.5f, hy = float(h) * 0.5f;
    paint(*t, [&](float x, float y) { return roundedBox(x - hx, y - hy, hx - 0.5f, hy - 0.5f, rad); }, fill, border,
          borderColor);
    t->bleedEdges();
    t->setName("roundedRect");
    return t;
}

TexturePtr softDot(int diameter, Color color, float hardness) {
    diameter = std::max(2, diameter);
    auto t = Texture::create(diameter, diameter);
    auto& px = t->rgba();
    float r = float(diameter) * 0.5f;
    hardness = clamp01(hardness);
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            // The small term keeps the division defined at hardness 1.
            float a = d >= 1 ? 0.0f : (d <= hardness ? 1.0f : 1.0f - (d - hardness) / (1.0f - hardness + 1e-6f));
            a = a * a * (3 - 2 * a);
            uint8_t* p = &px[(size_t(y) * size_t(diameter) + size_t(x)) * 4];
            // Transparent pixels get the colour too, so filtering does not darken the rim.
            p[0] = channelByte(color.r), p[1] = channelByte(color.g), p[2] = channelByte(color.b), p[3] = channelByte(a * color.a);
        }
    t->markDirty();
    t->setName("softDot");
    return t;
}

TexturePtr star(int diameter, Color fill, float innerRatio) {
    diameter = std::max(4, diameter);
    auto t = Texture::create(diameter, diameter);
    float R = float(diameter) * 0.5f - 1.0f, c = float(diameter) * 0.5f;
    float ri = R * std::clamp(innerRatio, 0.1f, 0.95f);
    // The ten corners, top point first (y down in the pixel grid).
    Vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from straight up, outer and inner corners in turn.
        float ang = -kPi / 2 + float(i) * kPi / 5;
        float rr = i % 2 == 0 ? R : ri;
        pts[i] = {c + rr * std::cos(ang), c + rr * std::sin(ang)};
    }
    // Signed distance to the polygon (negative inside).
    auto dist = [&](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (int i = 0, j = 9; i < 10; j = i++) {
            Vec2 a = pts[j], b = pts[i];
            Vec2 e = b - a, w = Vec2{x, y} - a;
            float h = std::clamp(Vec2::dot(w, e) / Vec2::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, (w - e * h).length());
            // Each edge crossed to the right of the point flips inside. The unequal > tests skip
            // horizontal edges, so b.y - a.y is not 0.
            if (((a.y > y) != (b.y > y)) && (x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)) inside = !inside;
        }
        return inside ? -d : d;
    };
    paint(*t, dist, fill, 0, Color::black());
    t->bleedEdges();
    t->setName("star");
    return t;
}

Sprite circleSprite(int diameter, Color fill, int border, Color borderColor) {
    return Sprite::fromTexture(circle(diameter, fill, border, borderColor));
}

Sprite roundedRectSprite(int w, int h, int radius, Color fill, int border, Color borderColor, int shadow) {
    auto t = roundedRect(w, h, radius, fill, border, borderColor, shadow);
    Sprite s = Sprite::fromTexture(t);
    // The extra pixel keeps the soft edge out of the stretched middle. Radius 12 with shadow 6
    // gives 13 left and top, 19 right and bottom.
    float r = float(std::max(radius, border)) + 1;
    s.border = {r, r + float(shadow), r + float(shadow), r};
    return s;
}

}  // namespace eng::shapes
