#pragma once
// Components that fit an orthographic camera to the screen (size and viewport), the black
// background camera behind a barred viewport, and a camera that follows a target.
#include <climits>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "presentation/camera_fit.h"

// What the sizing cameras share.
class CameraSizing : public eng::Component {
public:
    int targetWidth = 0;
    float pixelsToUnits = 100;
    int height = 0;
    eng::Ref<eng::Camera> camera;

    void awake() override;
    // Moves targetWidth to newTargetWidth over `time` seconds (the tween library's default ease),
    // keeping it an integer at each step.
    void setTargetWidth(int newTargetWidth, float time);

protected:
    void apply(const camerafit::Fit& f, bool setViewport);
};

// The members that adapt only when the screen size changes.
class AdaptingCamera : public CameraSizing {
public:
    int ScreenSizeX = 0, ScreenSizeY = 0;
    void start() override { adapt(); }
    void update() override;
    // Fits now, and stores the screen size.
    void adapt();

protected:
    virtual camerafit::Fit fit(int W, int H) = 0;
};

class AdaptativeCameraLandscape : public AdaptingCamera {
public:
    AdaptativeCameraLandscape() { targetWidth = 1920; }

protected:
    camerafit::Fit fit(int W, int H) override { return camerafit::landscape(targetWidth, pixelsToUnits, W, H); }
};

class AdaptativeCameraPortrait : public AdaptingCamera {
public:
    AdaptativeCameraPortrait() { targetWidth = 1080; }

protected:
    camerafit::Fit fit(int W, int H) override { return camerafit::portrait(targetWidth, pixelsToUnits, W, H); }
};

class FixedCameraRatio : public AdaptingCamera {
public:
    FixedCameraRatio() { targetWidth = 1770; }

protected:
    camerafit::Fit fit(int W, int H) override;
};

// Recomputes every frame, so that setTargetWidth zooms smoothly; the viewport is left alone.
class ScaleWidthCamera : public CameraSizing {
public:
    ScaleWidthCamera() { targetWidth = 640; }
    void update() override;
};

// One world unit per pixelsToUnits screen pixels, every frame.
class PixelDensityCamera : public eng::Component {
public:
    float pixelsToUnits = 100;
    eng::Ref<eng::Camera> camera;
    void awake() override;
    void update() override;
};

// Keeps a wanted aspect ratio with bars; a background camera clears the bars to black.
class CameraRatio : public eng::Component {
public:
    float _wantedAspectRatio = camerafit::DESIGN_ASPECT;
    static inline float wantedAspectRatio = camerafit::DESIGN_ASPECT;
    static inline eng::Ref<eng::Camera> cam;
    static inline eng::Ref<eng::Camera> backgroundCam;

    void awake() override;
    static void SetCamera();

    // The viewport in screen pixels (integer parts), and pointer positions relative to it.
    static int screenWidth();
    static int screenHeight();
    static int xOffset();
    static int yOffset();
    static eng::Rect screenRect();
    static eng::Vec3 mousePosition();
    static eng::Vec3 guiMousePosition();

    static constexpr float BACKGROUND_DEPTH = float(INT_MIN);
};

// Scales its object's picture so that it covers the main camera's whole view, centred on the
// camera, on every screen shape; refitted when the view changes (screen size, camera fitting).
class CoverView : public eng::Component {
public:
    float margin = 1.02f;  // a hair beyond the edges, so no row of clear colour shows
    void start() override { fit(); }
    void lateUpdate() override { fit(); }
    void fit();

private:
    float lastW_ = 0, lastH_ = 0;
};

// One background camera for the whole run, kept across scenes.
class BackgroundCam : public eng::Component {
public:
    void awake() override;
};

namespace Helpers {

// Follows a target with look-ahead and critically damped smoothing; finds the "Player" when it has
// no target.
class FollowCamera : public eng::Component {
public:
    eng::Ref<eng::Object> target;
    float damping = 1;
    float lookAheadFactor = 3;
    float lookAheadReturnSpeed = 0.5f;
    float lookAheadMoveThreshold = 0.1f;
    float yPosRestriction = -1;
    float offsetZ = 0;
    eng::Vec3 lastTargetPosition{}, currentVelocity{}, lookAheadPos{};
    float nextTimeToSearch = 0;
    bool follow = true;

    void start() override;
    void lateUpdate() override;
    void FindPlayer();
    void reset();

    // One step of the critically damped spring toward `target` (smoothing time, no speed limit).
    static eng::Vec3 smoothDamp(eng::Vec3 current, eng::Vec3 target, eng::Vec3& velocity, float smoothTime, float dt);
};

}  // namespace Helpers
