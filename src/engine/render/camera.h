#pragma once
// An orthographic camera looking along +z: size, viewport, clear colour, depth, screen <-> world.
#include <cstdint>
#include <random>

#include "engine/core/engine.h"
#include "engine/render/types.h"

namespace eng {

enum class ClearFlags { SolidColor, Nothing };

class Camera : public Copyable<Camera> {
public:
    // The camera on the active object tagged "MainCamera", else on the object named "Main Camera".
    static Camera* main(Engine& engine);

    void awake() override;

    // Half the visible height in world units.
    float orthographicSize() const { return size_; }
    void setOrthographicSize(float s) { size_ = s > 1e-6f ? s : 1e-6f; }
    // x, y, width, height as fractions 0..1 of the screen, from the bottom left.
    Rect viewport() const { return viewport_; }
    void setViewport(Rect r) { viewport_ = r; }
    ClearFlags clearFlags() const { return clear_; }
    void setClearFlags(ClearFlags f) { clear_ = f; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { background_ = c; }
    // Cameras draw in increasing depth; later ones draw over earlier ones.
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    // Object layers drawn, one bit per layer (bit n is layer n); all by default, 0 draws nothing.
    uint32_t cullingMask() const { return mask_; }
    void setCullingMask(uint32_t m) { mask_ = m; }
    bool draws(int objectLayer) const { return objectLayer >= 0 && objectLayer < 32 && (mask_ >> objectLayer) & 1u; }

    // The viewport in screen pixels (origin bottom left), clamped to the screen.
    Rect pixelRect() const;
    float aspect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;
    // Screen pixels (origin bottom left; z = distance in front of the camera) to world, and back.
    Vec3 screenToWorld(Vec3 screen) const;
    Vec3 screenToWorld(Vec2 screen) const { return screenToWorld(Vec3{screen.x, screen.y, 0}); }
    Vec3 worldToScreen(Vec3 world) const;
    // Viewport fractions (0..1 of the camera's viewport) to world, and back.
    Vec3 viewportToWorld(Vec3 vp) const;
    Vec3 worldToViewport(Vec3 world) const;
    // The world rectangle the camera shows.
    Rect visibleWorldRect() const;
    // World corners of the whole screen seen through this camera: bottom-left and top-right.
    Vec2 screenMinWorld() const { return screenToWorld(Vec2{0, 0}).xy(); }
    Vec2 screenMaxWorld() const;

    // Shakes the picture (not the object) by up to `amount` world units, fading out over `duration`
    // seconds of game time.
    void shake(float amount, float duration);
    bool shaking() const;
    // Offset applied to this frame's drawing.
    Vec3 shakeOffset();

    // Drawing order among cameras of equal depth.
    int creationOrder() const;

private:
    float size_ = 5;
    Rect viewport_{0, 0, 1, 1};
    ClearFlags clear_ = ClearFlags::SolidColor;
    Color background_ = Color::rgba8(49, 77, 121);
    float depth_ = 0;
    uint32_t mask_ = 0xFFFFFFFFu;
    float shakeAmount_ = 0, shakeDuration_ = 0;
    double shakeStart_ = 0;
    std::minstd_rand shakeRandom_{12345};
};

}  // namespace eng
