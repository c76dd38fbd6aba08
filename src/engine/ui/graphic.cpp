#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"

namespace eng {

void Graphic::awake() {
    if (!object().get<RectTransform>()) object().add<RectTransform>();
}

Canvas* Graphic::canvas() const { return object().getInParent<Canvas>(); }

namespace {

Color withGroupAlpha(Color c, Color state, float alpha) {
    Color out = c * state;
    out.a *= alpha;
    return out;
}

float quantise(float s) {
    if (s <= 0) return 1;
    return std::pow(2.0f, std::round(std::log2(s) * 4.0f) / 4.0f);
}

}  // namespace

void Image::drawGraphic(DrawContext& ctx, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = withGroupAlpha(color(), stateTint(), alpha);
    if (c.a <= 0) return;
    Rect r = rt->rect();
    if (r.w == 0 || r.h == 0) return;
    const Mat4& m = object().localToWorld();
    verts_.clear();
    idx_.clear();
    Texture* tex = sprite_.valid() ? sprite_.texture.get() : nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (sprite_.valid()) sprite_.uv(u0, v0, u1, v1);
    if (type_ == ImageType::Sliced && sprite_.valid() && sprite_.border.any()) {
        float ppu = sprite_.pixelsPerUnit / 100.0f * ppuMultiplier_;
        const Borders& b = sprite_.border;
        Borders bl{b.left / ppu, b.bottom / ppu, b.right / ppu, b.top / ppu};
        float W = float(sprite_.texture->width()), H = float(sprite_.texture->height());
        Borders bu{b.left / W, b.bottom / H, b.right / W, b.top / H};
        appendSlicedQuads(verts_, idx_, m, r, bl, u0, v0, u1, v1, bu, c, fillCenter_);
    } else {
        if (preserveAspect_ && sprite_.valid() && sprite_.rect.h > 0) {
            float sa = sprite_.rect.w / sprite_.rect.h, ra = r.w / r.h;
            Vec2 piv = rt->pivot();
            if (ra > sa) {
                float w = r.h * sa;
                r.x += (r.w - w) * piv.x;
                r.w = w;
            } else {
                float h = r.w / sa;
                r.y += (r.h - h) * piv.y;
                r.h = h;
            }
        }
        if (type_ == ImageType::Filled) {
            if (fillMethod_ == FillMethod::Horizontal) {
                r.w *= fillAmount_;
                u1 = u0 + (u1 - u0) * fillAmount_;
            } else {
                r.h *= fillAmount_;
                v0 = v1 + (v0 - v1) * fillAmount_;
            }
            if (r.w <= 0 || r.h <= 0) return;
        }
        appendQuad(verts_, idx_, m, r, u0, v0, u1, v1, c);
    }
    ctx.triangles(tex, verts_, idx_);
}

Vec2 Image::preferredSize() const {
    if (!sprite_.valid()) return {0, 0};
    float ppu = sprite_.pixelsPerUnit / 100.0f;
    return {sprite_.rect.w / ppu, sprite_.rect.h / ppu};
}

void Image::setNativeSize() {
    if (RectTransform* rt = rectTransform()) rt->setSize(preferredSize());
}

void RawImage::drawGraphic(DrawContext& ctx, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Color c = withGroupAlpha(color(), stateTint(), alpha);
    if (c.a <= 0) return;
    Rect r = rt->rect();
    verts_.clear();
    idx_.clear();
    appendQuad(verts_, idx_, object().localToWorld(), r, uv_.x, 1 - (uv_.y + uv_.h), uv_.x + uv_.w, 1 - uv_.y, c);
    ctx.triangles(texture_.get(), verts_, idx_);
}

Vec2 RawImage::preferredSize() const {
    if (!texture_) return {0, 0};
    return {float(texture_->width()) * uv_.w, float(texture_->height()) * uv_.h};
}

void RawImage::setNativeSize() {
    if (RectTransform* rt = rectTransform()) rt->setSize(preferredSize());
}

Text::Text() {
    setRaycastTarget(false);
    setColor(Color::rgba8(50, 50, 50));
}

void Text::drawGraphic(DrawContext& ctx, float alpha) {
    RectTransform* rt = rectTransform();
    if (!rt || text_.empty()) return;
    Color c = withGroupAlpha(color(), stateTint(), alpha);
    if (c.a <= 0) return;
    Rect r = rt->rect();
    float scale = quantise(std::fabs(object().lossyScale().y) * ctx.pixelsPerUnit());
    TextStyle st = style_;
    st.color = c;
    rendered_ = engine().system<TextSystem>().render(text_, st, {r.w, r.h}, scale);
    if (!rendered_ || !rendered_->texture) return;
    Rect q = rendered_->rect;
    q.x += r.x;
    q.y += r.y;
    verts_.clear();
    idx_.clear();
    Color tint = rendered_->baked ? Color(1, 1, 1, c.a) : c;
    appendQuad(verts_, idx_, object().localToWorld(), q, 0, 0, 1, 1, tint);
    ctx.triangles(rendered_->texture.get(), verts_, idx_);
}

Vec2 Text::preferredSize() const {
    if (text_.empty()) return {0, 0};
    return const_cast<Text*>(this)->engine().system<TextSystem>().measure(text_, style_, 0);
}

}  // namespace eng
