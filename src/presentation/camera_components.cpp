#include "presentation/camera_components.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace {
eng::Rect toRect(camerafit::Viewport v) { return {v.x, v.y, v.w, v.h}; }
}  // namespace

// ---- sizing family ----

void CameraSizing::awake() { camera = object().get<eng::Camera>(); }

void CameraSizing::apply(const camerafit::Fit& f, bool setViewport) {
    if (f.height) height = *f.height;
    eng::Camera* c = camera.get();
    if (!c) return;
    c->setOrthographicSize(f.orthographicSize);
    if (setViewport) c->setViewport(toRect(f.viewport));
}

void CameraSizing::setTargetWidth(int newTargetWidth, float time) {
    eng::tween::kill(this);
    eng::tween::to<float>(
        engine(), this, [this] { return float(targetWidth); }, [this](float v) { targetWidth = int(v); },
        float(newTargetWidth), time);
}

void AdaptingCamera::update() {
    if (engine().screenWidth() != ScreenSizeX || engine().screenHeight() != ScreenSizeY) adapt();
}

void AdaptingCamera::adapt() {
    int W = engine().screenWidth(), H = engine().screenHeight();
    apply(fit(W, H), true);
    ScreenSizeX = W;
    ScreenSizeY = H;
}

camerafit::Fit FixedCameraRatio::fit(int W, int H) {
    float a = (float(W) / float(H)) / camerafit::DESIGN_ASPECT;
    engine().log().info(std::to_string(a));
    engine().log().info(a > 1.0f ? "Largo" : "Ancho");
    return camerafit::fixedRatio(targetWidth, pixelsToUnits, W, H);
}

void ScaleWidthCamera::update() {
    apply(camerafit::scaleWidth(targetWidth, pixelsToUnits, engine().screenWidth(), engine().screenHeight()), false);
}

void PixelDensityCamera::awake() { camera = object().get<eng::Camera>(); }

void PixelDensityCamera::update() {
    if (eng::Camera* c = camera.get()) c->setOrthographicSize(camerafit::pixelDensitySize(pixelsToUnits, engine().screenHeight()));
}

// ---- wanted aspect ----

void CameraRatio::awake() {
    eng::Camera* c = object().get<eng::Camera>();
    if (!c) c = eng::Camera::main(engine());
    cam = c;
    if (!c) {
        engine().log().error("No camera available");
        return;
    }
    wantedAspectRatio = _wantedAspectRatio;
    SetCamera();
}

void CameraRatio::SetCamera() {
    eng::Camera* c = cam.get();
    if (!c) return;
    eng::Engine& e = c->engine();
    auto fit = camerafit::ratio(wantedAspectRatio, e.screenWidth(), e.screenHeight());
    c->setViewport(toRect(fit.viewport));
    if (!fit.bars) {
        if (eng::Camera* bg = backgroundCam.get()) e.destroy(&bg->object());
        backgroundCam = nullptr;
        return;
    }
    if (backgroundCam) return;
    eng::Object* o = e.create("BackgroundCam");
    eng::Camera* bg = o->add<eng::Camera>();
    bg->setDepth(BACKGROUND_DEPTH);
    bg->setClearFlags(eng::ClearFlags::SolidColor);
    bg->setBackgroundColor(eng::Color::black());
    bg->setCullingMask(0);
    backgroundCam = bg;
}

namespace {
eng::Rect viewportPixels() {
    eng::Camera* c = CameraRatio::cam.get();
    if (!c) return {};
    eng::Rect v = c->viewport();
    float W = float(c->engine().screenWidth()), H = float(c->engine().screenHeight());
    return {v.x * W, v.y * H, v.w * W, v.h * H};
}
}  // namespace

int CameraRatio::screenWidth() { return int(viewportPixels().w); }
int CameraRatio::screenHeight() { return int(viewportPixels().h); }
int CameraRatio::xOffset() { return int(viewportPixels().x); }
int CameraRatio::yOffset() { return int(viewportPixels().y); }
eng::Rect CameraRatio::screenRect() { return viewportPixels(); }

eng::Vec3 CameraRatio::mousePosition() {
    eng::Camera* c = cam.get();
    if (!c) return {};
    eng::Vec2 m = c->engine().system<eng::Input>().mousePosition();
    return {m.x - float(xOffset()), m.y - float(yOffset()), 0};
}

eng::Vec3 CameraRatio::guiMousePosition() {
    eng::Camera* c = cam.get();
    if (!c) return {};
    eng::Vec2 m = c->engine().system<eng::Input>().mousePosition();
    eng::Rect r = viewportPixels();
    return {std::clamp(m.x, r.x, r.x + r.w), std::clamp(m.y, r.y, r.y + r.h), 0};
}

void CoverView::fit() {
    eng::Camera* cam = eng::Camera::main(engine());
    auto* sr = object().get<eng::SpriteRenderer>();
    if (!cam || !sr || !sr->sprite().valid()) return;
    float h = cam->orthographicSize() * 2.0f, w = h * cam->aspect();
    if (w == lastW_ && h == lastH_) return;
    lastW_ = w;
    lastH_ = h;
    eng::Vec2 size = sr->drawnSize();
    if (size.x <= 0 || size.y <= 0) return;
    object().setLocalScale(std::max(w / size.x, h / size.y) * margin);
}

void BackgroundCam::awake() {
    eng::Object* existing = engine().find("[BackgroundCamera]");
    if (existing && existing != &object()) {
        engine().destroy(&object());
        return;
    }
    object().name = "[BackgroundCamera]";
    object().keepAcrossScenes();
}

// ---- follow ----

namespace Helpers {

void FollowCamera::start() {
    if (eng::Object* t = target.get()) {
        lastTargetPosition = t->position();
        offsetZ = object().position().z - t->position().z;
    }
}

eng::Vec3 FollowCamera::smoothDamp(eng::Vec3 current, eng::Vec3 to, eng::Vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    eng::Vec3 change = current - to;
    eng::Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * k;
    return to + (change + temp) * k;
}

void FollowCamera::lateUpdate() {
    if (!follow) return;
    eng::Object* t = target.get();
    if (!t) {
        FindPlayer();
        return;
    }
    float dt = engine().time().deltaTime;
    eng::Vec3 tp = t->position();
    float dx = tp.x - lastTargetPosition.x;
    if (std::fabs(dx) > lookAheadMoveThreshold) {
        lookAheadPos = {lookAheadFactor * (dx > 0 ? 1.0f : -1.0f), 0, 0};
    } else {
        eng::Vec3 d = eng::Vec3{} - lookAheadPos;
        float len = d.length(), step = dt * lookAheadReturnSpeed;
        lookAheadPos = len <= step || len == 0 ? eng::Vec3{} : lookAheadPos + d / len * step;
    }
    eng::Vec3 aim = tp + lookAheadPos + eng::Vec3{0, 0, offsetZ};
    eng::Vec3 next = smoothDamp(object().position(), aim, currentVelocity, damping, dt);
    next.y = std::max(next.y, yPosRestriction);
    object().setPosition(next);
    lastTargetPosition = tp;
}

void FollowCamera::FindPlayer() {
    if (!follow) return;
    float now = float(engine().time().time);
    if (nextTimeToSearch > now) return;
    if (eng::Object* p = engine().findWithTag("Player")) target = p;
    nextTimeToSearch = now + 0.5f;
}

void FollowCamera::reset() {
    object().setPosition({0, 0, -10});
    follow = false;
    lastTargetPosition = currentVelocity = lookAheadPos = {};
}

}  // namespace Helpers
