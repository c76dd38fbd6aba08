/*
 * Converts between screen pixels, viewport fractions and world points, finds the main camera and
 * computes a fading shake. The conversions go through pixelRect and pixelsPerUnit on each call, so
 * changes to screen size, viewport or zoom apply at once. The shake offset is not part of them, so
 * world and screen points stay steady while the picture shakes.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace eng {

Camera* Camera::main(Engine& engine) {
    // The first object tagged "MainCamera" whose (first) camera is on. Asked many times a frame:
    // the engine's kept list of cameras is walked, not every object.
    for (Camera* c : engine.findComponents<Camera>()) {
        Object& o = c->object();
        if (o.tag == "MainCamera" && c->isActiveAndEnabled() && o.get<Camera>() == c) return c;
    }
    if (Object* o = engine.find("Main Camera"))
        if (Camera* c = o->get<Camera>(); c && c->isActiveAndEnabled()) return c;
    // Callers must expect null when no enabled camera fits the tag or the name.
    return nullptr;
}

void Camera::awake() { engine().system<Renderer>(); }

Rect Camera::pixelRect() const {
    float W = float(engine().screenWidth()), H = float(engine().screenHeight());
    float x0 = std::clamp(viewport_.x, 0.0f, 1.0f), y0 = std::clamp(viewport_.y, 0.0f, 1.0f);
    // Clamps edges rather than size: x -0.5 with width 1 leaves 0 to 0.5, or 400 pixels of an
    // 800-pixel screen.
    float x1 = std::clamp(viewport_.x + viewport_.w, 0.0f, 1.0f), y1 = std::clamp(viewport_.y + viewport_.h, 0.0f, 1.0f);
    return {x0 * W, y0 * H, std::max(0.0f, x1 - x0) * W, std::max(0.0f, y1 - y0) * H};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.h > 0 ? r.w / r.h : 1.0f;
}

float Camera::pixelsPerUnit() const {
    Rect r = pixelRect();
    // size_ is half the height: 600 pixels at size 5 give 60 per unit. The floor on height keeps
    // the result above zero, as screenToWorld divides by it.
    return std::max(r.h, 1e-3f) / (2.0f * size_);
}

Vec3 Camera::screenToWorld(Vec3 s) const {
    Rect r = pixelRect();
    float ppu = pixelsPerUnit();
    // Measured from the viewport's centre: at 60 pixels per unit, 120 pixels to the right is 2
    // units.
    Vec3 local{(s.x - (r.x + r.w * 0.5f)) / ppu, (s.y - (r.y + r.h * 0.5f)) / ppu, s.z};
    return object().position() + object().rotation().rotate(local);
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    Rect r = pixelRect();
    float ppu = pixelsPerUnit();
    // Undoes screenToWorld in reverse order: position first, then rotation.
    Vec3 local = object().rotation().inverse().rotate(w - object().position());
    return {r.x + r.w * 0.5f + local.x * ppu, r.y + r.h * 0.5f + local.y * ppu, local.z};
}

Vec3 Camera::viewportToWorld(Vec3 vp) const {
    Rect r = pixelRect();
    return screenToWorld(Vec3{r.x + vp.x * r.w, r.y + vp.y * r.h, vp.z});
}

Vec3 Camera::worldToViewport(Vec3 w) const {
    Rect r = pixelRect();
    Vec3 s = worldToScreen(w);
    // An empty viewport gives 0 instead of dividing by zero.
    return {r.w > 0 ? (s.x - r.x) / r.w : 0, r.h > 0 ? (s.y - r.y) / r.h : 0, s.z};
}

Rect Camera::visibleWorldRect() const {
    Rect r = pixelRect();
    Vec2 a = screenToWorld(Vec2{r.x, r.y}).xy(), b = screenToWorld(Vec2{r.xMax(), r.yMax()}).xy();
    // A turned camera can swap the corners, so they are sorted per axis.
    return Rect::minMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

Vec2 Camera::screenMaxWorld() const {
    return screenToWorld(Vec2{float(engine().screenWidth()), float(engine().screenHeight())}).xy();
}

void Camera::shake(float amount, float duration) {
    // Replaces a running shake; a zero or negative amount or duration stops it.
    shakeAmount_ = std::max(0.0f, amount);
    shakeDuration_ = std::max(0.0f, duration);
    shakeStart_ = engine().time().time;
}

bool Camera::shaking() const {
    return shakeDuration_ > 0 && shakeAmount_ > 0 && engine().time().time < shakeStart_ + shakeDuration_;
}

Vec3 Camera::shakeOffset() {
    if (!shaking()) return {};
    // Falls from 1 to 0: with amount 0.4 and duration 2, after 1.5 s it is 0.25, so each axis
    // moves at most 0.1.
    float left = 1.0f - float((engine().time().time - shakeStart_) / shakeDuration_);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    float a = shakeAmount_ * clamp01(left);
    // Each call during a shake draws new numbers, so two calls in one frame differ.
    return {d(shakeRandom_) * a, d(shakeRandom_) * a, 0};
}

int Camera::creationOrder() const { return object().creationIndex(); }

}  // namespace eng
