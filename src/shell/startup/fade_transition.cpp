#include "shell/startup/fade_transition.h"

#include "engine/render/renderer.h"

namespace fade_detail {

void drawFade(eng::Engine& engine, float& alpha, float fadeSpeed, int fadeDir, int drawDepth,
              const eng::TexturePtr& texture) {
    alpha = eng::clamp01(alpha + fadeSpeed * float(fadeDir) * engine.time().deltaTime);
    eng::Color tint = texture ? eng::Color::white() : eng::Color::black();
    engine.system<eng::Renderer>().drawOverlay(texture, tint.withAlpha(alpha), drawDepth);
}

}  // namespace fade_detail

// ---- FadeTransition ----

void FadeTransition::awake() {
    sceneLoadedListener_ = engine().sceneLoadedEvent().add([this](int) {
        if (!isLocal) fadeDir = -1;
    });
}

void FadeTransition::onDestroy() { engine().sceneLoadedEvent().remove(sceneLoadedListener_); }

void FadeTransition::start() {
    // Hidden until BeginFade (which may come before this first frame).
    if (!isActive) object().setActive(false);
}

bool FadeTransition::BeginFade() {
    if (isActive) return false;
    object().setActive(true);
    isActive = true;
    alpha = 0.01f;
    if (isLocal) {
        isComplete = false;
        fadeDir = +1;
    }
    return true;
}

void FadeTransition::forceFadeIn() {
    if (isLocal) fadeDir = -1;
}

void FadeTransition::update() {
    if (alpha == 1) {
        if (isComplete) return;
        if (!isLocal) object().keepAcrossScenes();
        if (fadeOutCallback) fadeOutCallback();
        isComplete = true;
    }
    if (alpha == 0 && isActive) {
        if (!isLocal) {
            engine().destroy(&object());
            return;
        }
        isActive = false;
        object().setActive(false);
        if (fadeCompleteCallback) fadeCompleteCallback();
    }
}

void FadeTransition::lateUpdate() { fade_detail::drawFade(engine(), alpha, fadeSpeed, fadeDir, drawDepth, fadeOutTexture); }

// ---- FadeLocalTransition ----

void FadeLocalTransition::start() {
    if (isActive) return;
    object().setActive(false);
    isFadeComplete = true;
}

bool FadeLocalTransition::BeginFade() {
    if (isActive) return false;
    object().setActive(true);
    isActive = true;
    isFullFade = false;
    fadeDir = +1;
    alpha = 0.1f;
    isFadeComplete = false;
    return true;
}

void FadeLocalTransition::update() {
    if (alpha == 1) {
        if (isFullFade) return;
        if (fadeOutCallback) fadeOutCallback();
        isFullFade = true;
        fadeDir = -1;
    }
    if (alpha == 0 && isActive) {
        isActive = false;
        object().setActive(false);
        isFadeComplete = true;
        if (fadeCompleteCallback) fadeCompleteCallback();
    }
}

void FadeLocalTransition::lateUpdate() {
    fade_detail::drawFade(engine(), alpha, fadeSpeed, fadeDir, drawDepth, fadeOutTexture);
}
