#pragma once
// The frog and its pond: it jumps a number of times while the ground and the water glints scroll
// left under it, each landing splashes; between jumps it croaks now and then and clouds drift by.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
}  // namespace eng

class Frog : public eng::Component {
public:
    using CompleteJumpCallback = std::function<void()>;
    static constexpr float TILE = 4.16f;
    static constexpr float JUMP_HEIGHT = 2.5f;
    static constexpr float JUMP_HALF = 0.5f;  // up, then down
    static constexpr float IN_AIR_ABOVE = 1.5f;
    static constexpr float CLOUD_SPEED = 0.3f;
    static constexpr float CLOUD_LEFT = -7.3f, CLOUD_RIGHT = 7.31f;

    // Set by the scene.
    std::vector<eng::Ref<eng::Object>> clouds;
    std::array<eng::Ref<eng::Object>, 4> frogGround;
    eng::Ref<eng::Object> lightWater, lightWater2;
    eng::Ref<eng::ParticleSystem> water;
    std::shared_ptr<eng::AudioClip> frogSound, completeSound;
    eng::Ref<eng::SpriteRenderer> picture;
    eng::Sprite frogJump, frogNormal;

    int jumpTimes = 0, counter = 0;
    eng::Ref<eng::AudioSource> audio;
    bool isjumping = false, gameON = false;
    CompleteJumpCallback jumpComplete;
    eng::Vec3 tmpPositionCloud;
    int taps = 0;
    int landings = 0;  // landing sounds and splashes so far

    void jump(int jumpTimes);
    void reset();
    void addjumpComplete(CompleteJumpCallback cb) { jumpComplete = std::move(cb); }
    void moveGround();
    // A touch on the frog: a croak and a wiggle.
    void tapped();

    void awake() override;
    void start() override;
    void update() override;

private:
    void placeGlints();
    eng::Routine frogJumpSound();
    eng::Routine frogIdle();
    eng::Tween jumpTween_, wiggle_;
    std::vector<eng::Tween> scrollTweens_;
};
