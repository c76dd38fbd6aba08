#pragma once
// A video player: prepare a clip, play, pause, stop, loop, hear when the end is reached, and draw
// the current frame over the camera's view or on a rectangle in the world. Clips are sequences
// drawn live (VideoSource), so they cost no video decoding and stay sharp at any screen size.
#include <memory>
#include <string>

#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace eng {

// Where a frame goes: frame units (height 1, width = aspect) mapped onto a world rectangle.
class VideoFrame {
public:
    VideoFrame(DrawContext& ctx, Rect world, float z) : ctx_(ctx), world_(world), z_(z) {}
    DrawContext& context() const { return ctx_; }
    float aspect() const { return world_.h > 0 ? world_.w / world_.h : 1.0f; }
    float width() const { return aspect(); }
    Vec3 toWorld(Vec2 f) const { return {world_.x + f.x * world_.h, world_.y + f.y * world_.h, z_}; }

    // A texture (null: plain colour) centred at `center`, `size` frame units, turned `degrees`.
    void quad(Texture* texture, Vec2 center, Vec2 size, float degrees, Color color) const;
    // A rectangle whose colour goes from `bottom` to `top`.
    void gradient(Rect r, Color bottom, Color top) const;

private:
    DrawContext& ctx_;
    Rect world_;
    float z_;
};

// A clip: a length and a way to draw any moment of it.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual double length() const = 0;
    // Makes what drawing needs (textures); false when it cannot play.
    virtual bool prepare(Engine&) { return true; }
    virtual void drawFrame(const VideoFrame& frame, double time) = 0;
    // Width over height of its frames, for players that keep it.
    virtual float aspect() const { return 16.0f / 9.0f; }
};

enum class VideoFit {
    CameraView,  // covers what the drawing camera sees
    WorldRect,   // `size` world units centred on the object
};

class VideoPlayer : public Copyable<VideoPlayer, Renderable> {
public:
    std::shared_ptr<VideoSource> clip;
    bool playOnAwake = false;
    bool isLooping = false;
    float playbackSpeed = 1;
    bool unscaledTime = false;  // game time by default
    VideoFit fit = VideoFit::CameraView;
    Vec2 size{16, 9};
    float frameRate = 30;  // for frame()

    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& o);

    // Gets the clip ready; without a clip (or when it cannot play) a warning and not prepared.
    void prepare();
    bool isPrepared() const { return prepared_; }
    // Prepares if needed and plays from the current time.
    void play();
    void pause();
    // Back to the start, not playing.
    void stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return prepared_ && !playing_ && time_ > 0; }
    double time() const { return time_; }
    void setTime(double t);
    double length() const { return clip ? clip->length() : 0; }
    long long frame() const { return (long long)(time_ * frameRate); }

    Event<VideoPlayer&> prepareCompleted, started, loopPointReached;

    void start() override;
    void update() override;
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    Rect target(const Camera* cam) const;
    bool prepared_ = false;
    bool playing_ = false;
    double time_ = 0;
};

}  // namespace eng
