#pragma once
// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"
#include "engine/render/types.h"

namespace eng {

// Left, bottom, right and top borders in pixels, for sliced (nine-patch) drawing.
struct Borders {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const Borders&) const = default;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

struct Sprite {
    TexturePtr texture;
    Rect rect;                   // pixels of the texture, x from the left, y from the bottom
    Vec2 pivot{0.5f, 0.5f};      // fraction of the rectangle, from its bottom-left corner
    float pixelsPerUnit = 100;
    Borders border;
    std::string name;

    // The whole texture.
    static Sprite fromTexture(TexturePtr texture, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    static Sprite create(TexturePtr texture, Rect rect, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                         Borders border = {});
    // The picture at a resource path as a whole-texture sprite; invalid (with a warning) when missing.
    static Sprite load(Engine& engine, std::string_view path, Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

    bool valid() const { return texture != nullptr && rect.w > 0 && rect.h > 0; }
    explicit operator bool() const { return valid(); }
    // Size in world units.
    Vec2 size() const;
    // The rectangle in world units around the pivot (x, y is the bottom-left corner).
    Rect localRect() const;
    // Texture coordinates of the rectangle: u0, v0 top-left, u1, v1 bottom-right (v downwards).
    void uv(float& u0, float& v0, float& u1, float& v1) const;
    bool operator==(const Sprite& o) const {
        return texture == o.texture && rect == o.rect && pivot == o.pivot && pixelsPerUnit == o.pixelsPerUnit;
    }
};

}  // namespace eng
