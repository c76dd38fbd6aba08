#include "engine/ui/scroll_rect.h"

#include <cmath>

namespace eng {

namespace {

float rubber(float over, float view) {
    if (view <= 0) return 0;
    return (1 - 1 / (std::fabs(over) * 0.55f / view + 1)) * view * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring toward a target (one axis).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::viewport() const {
    if (viewport_) return viewport_.get();
    return object().get<RectTransform>();
}

bool ScrollRect::localPoint(Vec2 screen, Vec2& out) {
    RectTransform* c = content();
    if (!c) return false;
    RectTransform* space = c->parentRect();
    if (!space) return false;
    space->layout();
    return space->screenToLocal(screen, out);
}

// The content's rectangle in its parent's space, and the viewport's, as min/max boxes.
Rect ScrollRect::contentInViewport() {
    RectTransform* c = content();
    if (!c) return {};
    c->layout();
    Rect r = c->rect();
    Vec3 lp = c->object().localPosition();
    Vec3 s = c->object().localScale();
    return {lp.x + r.x * s.x, lp.y + r.y * s.y, r.w * s.x, r.h * s.y};
}

Vec2 ScrollRect::calculateOffset(Vec2 delta) {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v || movement_ == MovementType::Unrestricted) return {};
    RectTransform* space = c->parentRect();
    if (!space) return {};
    Rect cr = contentInViewport();
    Rect vr;
    if (v == space) {
        vr = v->rect();
    } else {
        Vec3 corners[4];
        v->worldCorners(corners);
        Mat4 inv = space->object().worldToLocal();
        Vec3 a = inv.point(corners[0]), b = inv.point(corners[2]);
        vr = Rect::minMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    Vec2 off;
    cr.x += delta.x;
    cr.y += delta.y;
    if (horizontal_) {
        if (cr.w <= vr.w) off.x = vr.x - cr.x;  // short content sits at the left
        else if (cr.x > vr.x) off.x = vr.x - cr.x;
        else if (cr.xMax() < vr.xMax()) off.x = vr.xMax() - cr.xMax();
    }
    if (vertical_) {
        if (cr.h <= vr.h) off.y = vr.yMax() - cr.yMax();  // short content sits at the top
        else if (cr.yMax() < vr.yMax()) off.y = vr.yMax() - cr.yMax();
        else if (cr.y > vr.y) off.y = vr.y - cr.y;
    }
    return off;
}

void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* c = content();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    if (!horizontal_) p.x = cur.x;
    if (!vertical_) p.y = cur.y;
    if (p == cur) return;
    c->setAnchoredPosition(p);
    c->applyLayout();
    onValueChanged_(normalizedPosition());
}

void ScrollRect::onPointerDown(const PointerEvent&) { velocity_ = {}; }

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    if (!content()) return;
    if (!localPoint(e.position, pointerStart_)) return;
    contentStart_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!dragging_ || !content()) return;
    Vec2 p;
    if (!localPoint(e.position, p)) return;
    Vec2 pos = contentStart_ + (p - pointerStart_);
    Vec2 cur = content()->anchoredPosition();
    Vec2 off = calculateOffset(pos - cur);
    pos += off;
    if (movement_ == MovementType::Elastic) {
        Rect vr = viewport() ? viewport()->rect() : Rect{};
        if (off.x != 0) pos.x -= rubber(off.x, vr.w);
        if (off.y != 0) pos.y -= rubber(off.y, vr.h);
    }
    setContentPosition(pos);
}

void ScrollRect::onEndDrag(const PointerEvent&) { dragging_ = false; }

bool ScrollRect::wantsFrames() const {
    if (dragging_ || velocity_.x != 0 || velocity_.y != 0 || elasticVelocity_.x != 0 || elasticVelocity_.y != 0) return true;
    Vec2 off = const_cast<ScrollRect*>(this)->calculateOffset({0, 0});
    return off.x != 0 || off.y != 0;
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    float dt = engine().time().unscaledDeltaTime;
    if (dt <= 0) return;
    Vec2 pos = c->anchoredPosition();
    Vec2 off = calculateOffset({0, 0});
    if (!dragging_ && (off.x != 0 || off.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        for (int axis = 0; axis < 2; ++axis) {
            float& p = axis == 0 ? pos.x : pos.y;
            float& v = axis == 0 ? velocity_.x : velocity_.y;
            float o = axis == 0 ? off.x : off.y;
            float& ev = axis == 0 ? elasticVelocity_.x : elasticVelocity_.y;
            if (movement_ == MovementType::Elastic && o != 0) {
                ev = v;
                p = smoothDamp(p, p + o, ev, elasticity_, dt);
                v = ev;
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia_) {
                v *= std::pow(deceleration_, dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
        }
        if (movement_ == MovementType::Clamped) {
            Vec2 o2 = calculateOffset(pos - c->anchoredPosition());
            pos += o2;
        }
        setContentPosition(pos);
    }
    if (dragging_ && inertia_) {
        if (havePrev_) {
            Vec2 now = (pos - prevPosition_) / dt;
            velocity_ = Vec2::lerp(velocity_, now, std::min(1.0f, dt * 10));
        }
    }
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
}

Vec2 ScrollRect::normalizedPosition() {
    RectTransform* v = viewport();
    if (!content() || !v) return {};
    Rect cr = contentInViewport();
    Rect vr = v->rect();
    Vec2 out;
    out.x = cr.w > vr.w ? clamp01((vr.x - cr.x) / (cr.w - vr.w)) : 0;
    out.y = cr.h > vr.h ? clamp01((vr.y - cr.y) / (cr.h - vr.h)) : 0;
    return out;
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
    RectTransform* v = viewport();
    if (!content() || !v) return;
    Rect cr = contentInViewport();
    Rect vr = v->rect();
    Vec2 pos = content()->anchoredPosition();
    if (cr.w > vr.w) pos.x += (vr.x - clamp01(n.x) * (cr.w - vr.w)) - cr.x;
    if (cr.h > vr.h) pos.y += (vr.y - clamp01(n.y) * (cr.h - vr.h)) - cr.y;
    setContentPosition(pos);
    velocity_ = {};
}

}  // namespace eng
