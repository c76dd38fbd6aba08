#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace eng {

void Canvas::awake() {
    engine().system<Renderer>();
    engine().system<EventSystem>();
    if (!object().get<RectTransform>()) object().add<RectTransform>();
}

void Canvas::remapRefs(const CopyMap& m) { m.remap(camera_); }

Camera* Canvas::worldCamera() const { return camera_.get(); }
void Canvas::setWorldCamera(Camera* c) { camera_ = Ref<Camera>(c); }

bool Canvas::isRootCanvas() const {
    for (Object* o = object().parent(); o; o = o->parent())
        if (o->get<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Object* o = object().parent(); o; o = o->parent())
        if (Canvas* c = o->get<Canvas>()) root = c;
    return root;
}

namespace {

// Pixels of the screen area the canvas covers.
Vec2 pixelSize(const Canvas& c) {
    if (c.renderMode() == RenderMode::ScreenSpaceCamera && c.worldCamera()) {
        Rect r = c.worldCamera()->pixelRect();
        return {std::max(1.0f, r.w), std::max(1.0f, r.h)};
    }
    return {float(c.engine().screenWidth()), float(c.engine().screenHeight())};
}

}  // namespace

float Canvas::scaleFactor() const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize || mode_ == RenderMode::WorldSpace) return 1;
    Vec2 px = pixelSize(*this);
    float lw = std::log2(px.x / std::max(1.0f, reference_.x)), lh = std::log2(px.y / std::max(1.0f, reference_.y));
    return std::pow(2.0f, lerp(lw, lh, clamp01(match_)));
}

Vec2 Canvas::size() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->size() : Vec2{};
}

bool Canvas::drawsInScreenSpace() const {
    if (!isRootCanvas() && !override_) return false;
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    return root->mode_ == RenderMode::ScreenSpaceOverlay || (root->mode_ == RenderMode::ScreenSpaceCamera && !root->camera_);
}

bool Canvas::drawnBy(const Camera* cam) const {
    if (!isRootCanvas() && !override_) return false;
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    if (root->mode_ == RenderMode::ScreenSpaceCamera) return root->camera_.get() == cam;
    return root->mode_ == RenderMode::WorldSpace;
}

void Canvas::placeRoot() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas() || mode_ == RenderMode::WorldSpace) {
        if (rt) rt->driven_ = false;
        return;
    }
    float sf = scaleFactor();
    Vec2 px = pixelSize(*this);
    rt->driven_ = true;
    rt->pivot_ = {0.5f, 0.5f};
    rt->drivenSize_ = {px.x / sf, px.y / sf};
    Camera* cam = mode_ == RenderMode::ScreenSpaceCamera ? camera_.get() : nullptr;
    Object& o = object();
    if (cam) {
        Rect pr = cam->pixelRect();
        Vec3 centre = cam->screenToWorld(Vec3{pr.x + pr.w * 0.5f, pr.y + pr.h * 0.5f, planeDistance_});
        Quat rot = cam->object().rotation();
        float s = sf / cam->pixelsPerUnit();
        if (!(o.position() == centre)) o.setPosition(centre);
        if (!(o.rotation() == rot)) o.setRotation(rot);
        Vec3 want{s, s, s};
        if (!(o.localScale() == want)) o.setLocalScale(want);
    } else {
        Vec3 centre{px.x * 0.5f, px.y * 0.5f, 0};
        if (!(o.position() == centre)) o.setPosition(centre);
        if (!(o.rotation() == Quat{})) o.setRotation(Quat{});
        Vec3 want{sf, sf, 1};
        if (!(o.localScale() == want)) o.setLocalScale(want);
    }
}

namespace {

void layoutTree(Object& o) {
    if (RectTransform* r = o.get<RectTransform>()) r->applyLayout();
    for (Object* c : o.children())
        if (c->activeSelf()) layoutTree(*c);
}

}  // namespace

void Canvas::layoutAll() {
    Canvas* root = rootCanvas();
    if (root != this) {
        root->layoutAll();
        return;
    }
    placeRoot();
    for (Object* c : object().children())
        if (c->activeSelf()) layoutTree(*c);
}

Bounds Canvas::bounds() const {
    Bounds b;
    RectTransform* rt = rectTransform();
    if (!rt) return b;
    Rect r = rt->rect();
    const Mat4& m = object().localToWorld();
    for (Vec3 p : {Vec3{r.x, r.y, 0}, Vec3{r.xMax(), r.y, 0}, Vec3{r.xMax(), r.yMax(), 0}, Vec3{r.x, r.yMax(), 0}})
        b.encapsulate(m.point(p));
    return b;
}

void Canvas::draw(DrawContext& ctx) { drawTree(ctx, object(), 1.0f, true); }

void Canvas::drawTree(DrawContext& ctx, Object& o, float alpha, bool root) {
    if (!o.activeSelf()) return;
    if (!root)
        if (Canvas* c = o.get<Canvas>(); c && c->overrideSorting() && c->enabled()) return;  // draws itself
    if (CanvasGroup* g = o.get<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha();
    if (alpha <= 0) return;
    for (auto& comp : o.components()) {
        auto* g = Object::as<Graphic>(comp.get());
        if (!g || !g->enabled()) continue;
        ctx.splitItem();  // each graphic is redrawn alone when it changes
        engine().guarded(g, "draw", [&] { g->drawGraphic(ctx, alpha); });
    }
    RectMask* mask = o.get<RectMask>();
    bool clip = mask && mask->enabled();
    if (clip) {
        RectTransform* rt = o.get<RectTransform>();
        if (rt) {
            Rect r = rt->rect();
            const Mat4& m = o.localToWorld();
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (Vec3 p : {Vec3{r.x, r.y, 0}, Vec3{r.xMax(), r.y, 0}, Vec3{r.xMax(), r.yMax(), 0}, Vec3{r.x, r.yMax(), 0}}) {
                Vec2 s = ctx.toScreen(m.point(p));
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
            ctx.pushClip(Rect::minMax({x0, y0}, {x1, y1}));
        } else {
            clip = false;
        }
    }
    for (Object* c : o.children()) drawTree(ctx, *c, alpha, false);
    if (clip) ctx.popClip();
}

void Canvas::collect(std::vector<Item>& out) {
    layoutAll();
    collectTree(object(), out, 1.0f, true, false, {}, true);
}

void Canvas::collectTree(Object& o, std::vector<Item>& out, float alpha, bool raycastable, bool clipped, Rect clip,
                         bool) {
    if (!o.activeSelf()) return;
    if (CanvasGroup* g = o.get<CanvasGroup>(); g && g->enabled()) {
        alpha *= g->alpha();
        if (!g->blocksRaycasts()) raycastable = false;
    }
    for (auto& comp : o.components())
        if (auto* g = Object::as<Graphic>(comp.get()); g && g->enabled())
            out.push_back({g, alpha, raycastable, clipped, clip});
    if (RectMask* m = o.get<RectMask>(); m && m->enabled())
        if (RectTransform* rt = o.get<RectTransform>()) {
            Rect r = rt->screenRect();
            if (clipped) {
                float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
                float x1 = std::min(clip.xMax(), r.xMax()), y1 = std::min(clip.yMax(), r.yMax());
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            clip = r;
            clipped = true;
        }
    for (Object* c : o.children()) collectTree(*c, out, alpha, raycastable, clipped, clip, false);
}

}  // namespace eng
