/*
 * Plays a clip as a picture in the world. Preparing the clip must succeed before anything plays or
 * is drawn; update then advances time_, and draw hands that time to the clip with a VideoFrame
 * covering the target rectangle. The clip draws through the frame, whose shapes are mapped to
 * world space by toWorld.
 */
#include "engine/anim/video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"

namespace eng {

void VideoFrame::quad(Texture* texture, Vec2 center, Vec2 sz, float degrees, Color color) const {
    if (color.a <= 0 || sz.x == 0 || sz.y == 0) return;
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    float hx = sz.x * 0.5f, hy = sz.y * 0.5f;
    const Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    Vec3 c[4];
    // Corners turn around the centre before toWorld maps them. With centre (10, 5), size (4, 2)
    // and 90 degrees, the corner (-2, -1) lands on (11, 3).
    for (int i = 0; i < 4; ++i)
        c[i] = toWorld({center.x + cs * local[i].x - sn * local[i].y, center.y + sn * local[i].x + cs * local[i].y});
    ctx_.quad(texture ? texture : Texture::white().get(), c, 0, 0, 1, 1, color);
}

void VideoFrame::gradient(Rect r, Color bottom, Color top) const {
    Vertex v[4] = {{toWorld({r.x, r.y}), bottom, {0, 1}},
                   {toWorld({r.xMax(), r.y}), bottom, {1, 1}},
                   {toWorld({r.xMax(), r.yMax()}), top, {1, 0}},
                   {toWorld({r.x, r.yMax()}), top, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    ctx_.triangles(Texture::white().get(), v, 4, idx, 6);
}

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Copyable<VideoPlayer, Renderable>(o),
      clip(o.clip),
      playOnAwake(o.playOnAwake),
      isLooping(o.isLooping),
      playbackSpeed(o.playbackSpeed),
      unscaledTime(o.unscaledTime),
      fit(o.fit),
      size(o.size),
      frameRate(o.frameRate) {}

// A failure leaves prepared_ unset, so a later call tries again; after a success, further calls
// return without raising prepareCompleted.
void VideoPlayer::prepare() {
    if (prepared_) return;
    if (!clip) {
        engine().log().warning(describe() + ": no video clip to prepare");
        return;
    }
    if (!clip->prepare(engine())) {
        engine().log().warning(describe() + ": the video clip cannot be prepared");
        return;
    }
    prepared_ = true;
    prepareCompleted(*this);
}

void VideoPlayer::play() {
    prepare();
    // playing_ is tested after prepare, so a prepareCompleted listener that calls play itself does
    // not cause started to be raised twice.
    if (!prepared_ || playing_) return;
    if (time_ >= length() && length() > 0) time_ = 0;  // played to the end: again from the start
    playing_ = true;
    started(*this);
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
    playing_ = false;
    time_ = 0;
}

// Without a known length the time is held at 0.
void VideoPlayer::setTime(double t) {
    double len = length();
    time_ = std::clamp(t, 0.0, len > 0 ? len : 0.0);
}

void VideoPlayer::start() {
    if (playOnAwake) play();
}

void VideoPlayer::update() {
    if (!playing_) return;
    const Time& t = engine().time();
    time_ += double(unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * playbackSpeed;
    double len = length();
    // With length 10, a step from 9.75 to 10.25 continues at 0.25 when looping, otherwise stops at
    // 10. A step across several loops still raises loopPointReached once.
    if (time_ < len) return;
    if (isLooping && len > 0) {
        time_ = std::fmod(time_, len);
    } else {
        time_ = len;
        playing_ = false;
    }
    // Raised last, so a listener sees the final time and state and may call play again.
    loopPointReached(*this);
}

Rect VideoPlayer::target(const Camera* cam) const {
    if (fit == VideoFit::CameraView && cam) return cam->visibleWorldRect();
    Vec3 p = object().position();
    Vec3 s = object().lossyScale();
    float w = size.x * s.x, h = size.y * s.y;
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

Bounds VideoPlayer::bounds() const {
    Bounds b;
    if (!prepared_) return b;
    // No camera is being drawn here, so the main one stands in; if there is none, target falls
    // back to the object's own rectangle.
    Rect r = target(fit == VideoFit::CameraView ? Camera::main(engine()) : nullptr);
    float z = object().position().z;
    b.encapsulate({r.x, r.y, z});
    b.encapsulate({r.xMax(), r.yMax(), z});
    return b;
}

void VideoPlayer::draw(DrawContext& ctx) {
    if (!prepared_ || !clip) return;
    Rect r = target(ctx.camera());
    if (r.w <= 0 || r.h <= 0) return;
    float z = object().position().z;
    // Frames may draw past their edges (shapes sliding in); keep them inside the picture.
    Vec2 a = ctx.toScreen({r.x, r.y, z}), b = ctx.toScreen({r.xMax(), r.yMax(), z});
    // The corners are sorted because screen y may run opposite to world y. The clip pushed here
    // must be popped after the frame is drawn.
    ctx.pushClip(Rect::minMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}));
    VideoFrame frame(ctx, r, z);
    clip->drawFrame(frame, time_);
    ctx.popClip();
}

}  // namespace eng
