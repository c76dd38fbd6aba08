#pragma once
// Plain types shared by the drawing and interface modules.
#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/core/math.h"

namespace eng {

// An axis-aligned rectangle: x, y is the bottom-left corner (y up), w, h its size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + w, y + h}; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr Vec2 size() const { return {w, h}; }
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool overlaps(const Rect& o) const {
        return x <= o.x + o.w && o.x <= x + w && y <= o.y + o.h && o.y <= y + h;
    }
    static constexpr Rect minMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
};

// World-space box of a renderer (z is the depth extent).
struct Bounds {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};
    bool empty() const { return min.x > max.x; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return empty() ? Vec3{} : max - min; }
    Vec3 extents() const { return size() * 0.5f; }
    void encapsulate(Vec3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void encapsulate(const Bounds& b) {
        if (b.empty()) return;
        encapsulate(b.min);
        encapsulate(b.max);
    }
    bool contains2D(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// One corner of a triangle submitted for drawing: a world position, a colour and a texture coordinate
// (u to the right, v downwards, 0..1 over the whole texture).
struct Vertex {
    Vec3 position;
    Color color;
    Vec2 uv;
};

enum class BlendMode { Alpha, Additive, Multiply };

// Sorting layers, drawn in this order.
namespace sorting {
// "Back" sits behind the backgrounds, "Defaul" between them and "Default".
constexpr int Back = 0;
constexpr int Background = 1;
constexpr int Defaul = 2;
constexpr int Default = 3;
constexpr int FrontUI = 4;
// The order of a layer name; an unknown name counts as "Default".
int layerOrder(std::string_view name);
bool isKnownLayer(std::string_view name);
}  // namespace sorting

}  // namespace eng
