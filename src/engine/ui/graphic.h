#pragma once
// What interface rectangles show: images (simple, sliced, filled, aspect kept), raw images (any
// texture, such as a downloaded picture) and rich-text labels.
#include <memory>
#include <string>

#include "engine/render/renderable.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Canvas;

// Base of everything a canvas draws. Needs a RectTransform on its object (added at awake if missing).
class Graphic : public Component {
public:
    using KindOwner = Graphic;
    static constexpr ComponentKind kKind = ComponentKind::Graphic;
    uint32_t kinds() const override { return Component::kinds() | uint32_t(kKind); }
    Graphic() = default;
    Graphic(const Graphic& o) = default;
    void awake() override;

    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void setAlpha(float a) { color_.a = a; }
    // Multiplies the colour for a state look (a button's pressed tint), apart from the colour itself.
    Color stateTint() const { return stateTint_; }
    void setStateTint(Color c) { stateTint_ = c; }
    // Found by the interface ray cast.
    bool raycastTarget() const { return raycast_; }
    void setRaycastTarget(bool r) { raycast_ = r; }

    RectTransform* rectTransform() const { return object().get<RectTransform>(); }
    Canvas* canvas() const;
    // Draws in the canvas's space; `alpha` is the canvas groups' alpha above.
    virtual void drawGraphic(DrawContext& ctx, float alpha) = 0;
    // The graphic's own natural size in canvas units (picture size, text size).
    virtual Vec2 preferredSize() const { return {0, 0}; }

protected:
    std::vector<Vertex> verts_;
    std::vector<int> idx_;

private:
    Color color_ = Color::white();
    Color stateTint_ = Color::white();
    bool raycast_ = true;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Copyable<Image, Graphic> {
public:
    const Sprite& sprite() const { return sprite_; }
    void setSprite(Sprite s) { sprite_ = std::move(s); }
    ImageType type() const { return type_; }
    void setType(ImageType t) { type_ = t; }
    // Simple and filled images keep the picture's aspect inside the rectangle.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool p) { preserveAspect_ = p; }
    // Sliced images: draw the middle, or only the borders.
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool f) { fillCenter_ = f; }
    // Sliced: pixels of the sprite per canvas unit (sprite ppu / 100 at 1).
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void setPixelsPerUnitMultiplier(float m) { ppuMultiplier_ = m > 0 ? m : 1; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    // Filled: 0..1 of the picture shown, from the left (horizontal) or bottom (vertical).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = clamp01(f); }
    // Sizes the rectangle to the sprite's pixel size.
    void setNativeSize();

    void drawGraphic(DrawContext& ctx, float alpha) override;
    Vec2 preferredSize() const override;

private:
    Sprite sprite_;
    ImageType type_ = ImageType::Simple;
    bool preserveAspect_ = false, fillCenter_ = true;
    float ppuMultiplier_ = 1;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1;
};

class RawImage : public Copyable<RawImage, Graphic> {
public:
    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t) { texture_ = std::move(t); }
    // Part of the texture shown: x, y, w, h in 0..1 from the bottom left.
    Rect uvRect() const { return uv_; }
    void setUvRect(Rect r) { uv_ = r; }
    void setNativeSize();

    void drawGraphic(DrawContext& ctx, float alpha) override;
    Vec2 preferredSize() const override;

private:
    TexturePtr texture_;
    Rect uv_{0, 0, 1, 1};
};

// A rich-text label laid out in its rectangle (font size in canvas units). Its colour is the
// Graphic's colour (the style's colour is not used).
class Text : public Copyable<Text, Graphic> {
public:
    Text();
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    float fontSize() const { return style_.fontSize; }
    void setFontSize(float s) { style_.fontSize = s; }
    TextAnchor alignment() const { return style_.alignment; }
    void setAlignment(TextAnchor a) { style_.alignment = a; }
    bool bestFit() const { return style_.bestFit; }
    void setBestFit(bool b, int minSize = 10, int maxSize = 300) {
        style_.bestFit = b;
        style_.minSize = minSize;
        style_.maxSize = maxSize;
    }
    // The size best fit chose at the last draw (the font size otherwise).
    float fontSizeUsed() const { return rendered_ ? rendered_->fontSizeUsed : style_.fontSize; }

    void drawGraphic(DrawContext& ctx, float alpha) override;
    Vec2 preferredSize() const override;

private:
    std::string text_;
    TextStyle style_{.fontSize = 40};
    std::shared_ptr<const RenderedText> rendered_;
};

}  // namespace eng
