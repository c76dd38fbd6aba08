#pragma once
// Touch feedback beside a TouchGameObject (grow, wiggle, jump, sound, particles, vibration,
// animation trigger), and a hold-to-act button.
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/rect_transform.h"  // before particles.h, which copies a reference to one
#include "engine/render/particles.h"
#include "engine/ui/event_system.h"
#include "input/touch_game_object.h"

namespace Helpers {

class TGOInteractuable : public eng::Component {
public:
    // The effect holds while touched and reverses on release; otherwise it plays there and back.
    bool AnimOnTouchEnd = false;
    bool canScale = false;
    float scale = 1.2f;
    float initialScale = 0;  // other than 0: replaces the starting scale
    bool canMove = false;
    eng::Vec3 move{0, 0.3f, 0};
    bool canRotate = false;
    float angleRot = 10;
    bool hasAnimator = false;  // fires the trigger "Enter"
    bool canVibrate = false;
    int vibrateTime = 30;      // milliseconds
    float time = 0.4f;         // base duration of the effects
    float timeTouch = 0.2f;    // least time between two touches that play the effect
    eng::Ref<eng::AudioSource> audioSource;
    float pitch = 0;           // 0 leaves the pitch alone
    std::string tagAudio;      // a sound of the scene's sound manager
    bool stopInEnd = false;    // with AnimOnTouchEnd, the sound fades out on release
    eng::Ref<eng::ParticleSystem> particle;
    bool particlePos = false;  // move the particles to the object first

    // Kept at the first frame.
    eng::Vec3 originalScale{1, 1, 1};
    float originalRotation = 0;
    eng::Vec3 originalPosition{};
    eng::Vec2 origianlScaleCol{};
    float timeElpse = 0;

    eng::Ref<TouchGameObject> touchGameObject;
    eng::Ref<eng::BoxCollider2D> boxCollider;
    eng::Ref<eng::Animator> animator;

    void start() override;
    void touchEffect(int fingerId, eng::Vec2 position);
    void releaseEffect(int fingerId, eng::Vec2 position);

private:
    void wiggle();
    void setColliderDivided(bool divided);
};

}  // namespace Helpers

class TGOScaleAnimation : public eng::Component {
public:
    float scale = 1.2f;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Vec3 originalScale{1, 1, 1};
    eng::Ref<TouchGameObject> touchGameObject;

    void start() override;
    void touchEffect(int fingerId, eng::Vec2 position);
};

// Fires onPressed every frame while held: once for a press through the interface and once more
// for a press through the object's collider.
class TouchButtonExtend : public eng::Component,
                          public eng::PointerDownHandler,
                          public eng::PointerUpHandler,
                          public eng::PointerExitHandler,
                          public eng::PointerListener2D {
public:
    bool pressed = false;     // held through the interface
    bool istouching = false;  // held through the collider
    eng::Event<> onPressBegan, onPressed, onPressEnded;

    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;
    void onPointerExit(const eng::PointerEvent& e) override;
    // Press and release on the object's collider.
    void onColliderPress();
    void onColliderRelease();
    void onPointerDown2D(const eng::PointerEvent2D&) override { onColliderPress(); }
    void onPointerUp2D(const eng::PointerEvent2D&) override { onColliderRelease(); }
    void awake() override;
    void update() override;
    bool wantsFrames() const override { return pressed || istouching; }
};
