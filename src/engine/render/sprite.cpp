/*
 * Builds sprites from textures and turns their pixel rectangle into world sizes and texture
 * coordinates. The rectangle counts y from the bottom, while v runs downwards.
 */
#include "engine/render/sprite.h"

namespace eng {

Sprite Sprite::fromTexture(TexturePtr texture, Vec2 pivot, float pixelsPerUnit) {
    Rect r;
    if (texture) r = {0, 0, float(texture->width()), float(texture->height())};
    return create(std::move(texture), r, pivot, pixelsPerUnit);
}

Sprite Sprite::create(TexturePtr texture, Rect rect, Vec2 pivot, float pixelsPerUnit, Borders border) {
    Sprite s;
    // Read before the move below empties the pointer.
    if (texture) s.name = texture->name();
    s.texture = std::move(texture);
    s.rect = rect;
    s.pivot = pivot;
    // Keeps size from dividing by zero.
    s.pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s.border = border;
    return s;
}

Sprite Sprite::load(Engine& engine, std::string_view path, Vec2 pivot, float pixelsPerUnit) {
    auto t = Texture::load(engine, path);
    if (!t) return {};
    Sprite s = fromTexture(std::move(t), pivot, pixelsPerUnit);
    s.name = std::string(path);
    return s;
}

Vec2 Sprite::size() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }

Rect Sprite::localRect() const {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void Sprite::uv(float& u0, float& v0, float& u1, float& v1) const {
    if (!texture) {
        u0 = v0 = 0;
        u1 = v1 = 1;
        return;
    }
    float W = float(texture->width()), H = float(texture->height());
    u0 = rect.x / W;
    u1 = (rect.x + rect.w) / W;
    // In a texture 64 high, a rectangle at y 16 and 32 high gives v0 = 1 - 48/64 = 0.25 and v1 =
    // 0.75.
    v0 = 1.0f - (rect.y + rect.h) / H;
    v1 = 1.0f - rect.y / H;
}

}  // namespace eng
