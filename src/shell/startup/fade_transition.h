#pragma once
// Full-screen fade overlays. A global FadeTransition survives the scene change it covers and
// clears over the new scene by itself; a local one stays dark until forceFadeIn.
#include <functional>

#include "engine/core/engine.h"
#include "engine/render/texture.h"

class FadeTransition : public eng::Copyable<FadeTransition> {
public:
    using FadeOutCallback = std::function<void()>;

    eng::TexturePtr fadeOutTexture;  // stretched over the screen; none: plain black
    float fadeSpeed = 0.8f;          // alpha per second
    bool isLocal = false;
    float alpha = 0;
    int drawDepth = -1000;  // in front of every other overlay drawing
    int fadeDir = +1;       // +1 darkens, -1 clears
    bool isActive = false;
    bool isComplete = false;
    FadeOutCallback fadeOutCallback;
    FadeOutCallback fadeCompleteCallback;

    // Refused (false) unless the overlay is hidden.
    bool BeginFade();
    // Local overlays only: start clearing.
    void forceFadeIn();
    void onFadeOut(FadeOutCallback callback) { fadeOutCallback = std::move(callback); }
    void onFadeComplete(FadeOutCallback callback) { fadeCompleteCallback = std::move(callback); }

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    int sceneLoadedListener_ = 0;
};

// A local fade that clears again on its own once it is full.
class FadeLocalTransition : public eng::Copyable<FadeLocalTransition> {
public:
    using FadeOutCallback = std::function<void()>;

    eng::TexturePtr fadeOutTexture;
    float fadeSpeed = 0.8f;
    float alpha = 0;
    int drawDepth = -1000;
    int fadeDir = +1;
    bool isActive = false;
    bool isFullFade = false;
    bool isFadeComplete = false;
    FadeOutCallback fadeOutCallback;
    FadeOutCallback fadeCompleteCallback;

    bool BeginFade();
    void forceFadeIn() { fadeDir = -1; }
    bool isComplete() const { return isFadeComplete; }
    void onFadeOut(FadeOutCallback callback) { fadeOutCallback = std::move(callback); }
    void onFadeComplete(FadeOutCallback callback) { fadeCompleteCallback = std::move(callback); }

    void start() override;
    void update() override;
    void lateUpdate() override;
};

namespace fade_detail {
// Advances alpha by one frame and queues the full-screen picture for this frame's overlay pass.
void drawFade(eng::Engine& engine, float& alpha, float fadeSpeed, int fadeDir, int drawDepth,
              const eng::TexturePtr& texture);
}  // namespace fade_detail
