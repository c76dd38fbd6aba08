#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace eng {

Vec2 RectTransform::anchoredPosition() const {
    const_cast<RectTransform*>(this)->syncFromObject();
    return anchoredPos_;
}

void RectTransform::syncFromObject() {
    if (!haveApplied_ || driven_) return;
    Vec3 lp = object().localPosition();
    if (lp.x != applied_.x || lp.y != applied_.y) {
        // Moved from outside (a tween, a script): the anchored position follows.
        anchoredPos_ += Vec2{lp.x - applied_.x, lp.y - applied_.y};
        applied_ = lp;
    }
}

RectTransform* RectTransform::parentRect() const {
    Object* p = object().parent();
    return p ? p->get<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return object().getInParent<Canvas>(); }

Vec2 RectTransform::parentSize() const {
    RectTransform* p = parentRect();
    return p ? p->size() : Vec2{0, 0};
}

Rect RectTransform::rect() const {
    Vec2 size;
    if (driven_) {
        size = drivenSize_;
    } else {
        Vec2 ps = parentSize();
        size = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    Vec2 ps = parentSize();
    if (axis == 0) sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
}

void RectTransform::applyLayout() {
    if (driven_) return;
    RectTransform* p = parentRect();
    if (!p) return;  // not inside an interface layer: the object is placed as it is
    syncFromObject();
    Vec2 ps = p->size(), pp = p->pivot();
    Vec2 pmin{-pp.x * ps.x, -pp.y * ps.y};
    Vec2 lo{pmin.x + anchorMin_.x * ps.x, pmin.y + anchorMin_.y * ps.y};
    Vec2 hi{pmin.x + anchorMax_.x * ps.x, pmin.y + anchorMax_.y * ps.y};
    Vec2 at{lerp(lo.x, hi.x, pivot_.x) + anchoredPos_.x, lerp(lo.y, hi.y, pivot_.y) + anchoredPos_.y};
    Vec3 lp = object().localPosition();
    Vec3 want{at.x, at.y, lp.z};
    if (!(want == lp)) object().setLocalPosition(want);
    applied_ = want;
    haveApplied_ = true;
}

void RectTransform::layout() {
    std::vector<RectTransform*> chain;
    for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    if (Canvas* c = chain.back()->object().get<Canvas>()) c->layoutAll();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->applyLayout();
}

void RectTransform::worldCorners(Vec3 out[4]) {
    layout();
    Rect r = rect();
    const Mat4& m = object().localToWorld();
    out[0] = m.point({r.x, r.y, 0});
    out[1] = m.point({r.x, r.yMax(), 0});
    out[2] = m.point({r.xMax(), r.yMax(), 0});
    out[3] = m.point({r.xMax(), r.y, 0});
}

Camera* RectTransform::eventCamera() const {
    Canvas* c = canvas();
    if (!c) return Camera::main(engine());
    Canvas* root = c->rootCanvas();
    switch (root->renderMode()) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera();
        case RenderMode::WorldSpace: return root->worldCamera() ? root->worldCamera() : Camera::main(engine());
    }
    return nullptr;
}

Vec2 RectTransform::worldToScreen(Vec3 world) {
    Camera* cam = eventCamera();
    return cam ? cam->worldToScreen(world).xy() : world.xy();
}

Rect RectTransform::screenRect() {
    Vec3 c[4];
    worldCorners(c);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : c) {
        Vec2 s = worldToScreen(p);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return Rect::minMax({x0, y0}, {x1, y1});
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) {
    Camera* cam = eventCamera();
    Vec3 origin, dir;
    if (cam) {
        origin = cam->screenToWorld(Vec3{screen.x, screen.y, 0});
        dir = cam->object().rotation().rotate({0, 0, 1});
    } else {
        origin = {screen.x, screen.y, -1000};
        dir = {0, 0, 1};
    }
    // An element shrunk to nothing (say, waiting for its pop-in) covers no point: the inverse of
    // its transform would be garbage and catch touches anywhere.
    Vec3 s = object().lossyScale();
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Mat4 inv = object().worldToLocal();
    Vec3 o = inv.point(origin), d = inv.vector(dir);
    if (std::fabs(d.z) < 1e-6f) return false;  // seen edge-on
    float t = -o.z / d.z;
    Vec3 hit = o + d * t;
    local = {hit.x, hit.y};
    return true;
}

bool RectTransform::containsScreenPoint(Vec2 screen) {
    layout();
    Vec2 l;
    return screenToLocal(screen, l) && rect().contains(l);
}

}  // namespace eng
