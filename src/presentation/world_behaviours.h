#pragma once
// Small reactions of scene objects: a button in the game world, a pair of teleporters, a rocket
// that reports what it touches, a repeating footstep sound, eyes that follow a target on a skeletal
// character, and a line held between two points.
#include <functional>
#include <vector>

#include "engine/anim/skeleton_utility.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/pointer2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/render/sprite_renderer.h"

namespace eng {
class LineRenderer;
}

class ButtonWorld : public eng::Copyable<ButtonWorld>, public eng::PointerListener2D {
public:
    enum class TypeButtonWorld { None = 0, SpriteSwap = 1, ScaleAnimation = 2, SkeletonButton = 3 };
    // No skeletal button press is in progress anywhere.
    static inline bool corrutineFinished = true;

    TypeButtonWorld type = TypeButtonWorld::None;
    float scale = 1.2f;
    float time = 0.2f;
    eng::Sprite pressedSprite;
    eng::Event<> onTouched;
    eng::Vec3 originalScale{1, 1, 1};
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Sprite normalSprite;
    eng::Ref<eng::AudioSource> Audio;

    void start() override;
    void onDisable() override;
    void onDestroy() override;
    void onPointerDown2D(const eng::PointerEvent2D& e) override;
    void onPointerUp2D(const eng::PointerEvent2D& e) override;
    void remapRefs(const eng::CopyMap& m) override;

private:
    eng::Routine action();
    void releaseFlag();
    bool holdsFlag_ = false;
};

class Teleporter : public eng::Copyable<Teleporter>, public eng::ContactListener2D {
public:
    // A teleport is in progress anywhere.
    static inline bool teleportActive = false;

    eng::Ref<Teleporter> Destination;
    eng::Ref<eng::AudioSource> audio;

    void start() override;
    void onDisable() override;
    void onDestroy() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;
    void remapRefs(const eng::CopyMap& m) override;

private:
    eng::Routine teleport(eng::Ref<eng::Object> visitor);
    void releaseFlag();
    bool holdsFlag_ = false;
};

class Rocket : public eng::Copyable<Rocket>, public eng::ContactListener2D {
public:
    std::function<void()> doBonus, doCollision;
    void addDoBonus(std::function<void()> f) { doBonus = std::move(f); }
    void addDoCollision(std::function<void()> f) { doCollision = std::move(f); }
    void onTriggerEnter2D(eng::Collider2D& other) override;
};

class FeetSoundControl : public eng::Copyable<FeetSoundControl> {
public:
    float waitTime = 0.4f;
    bool waitInitial = false;
    eng::Ref<eng::AudioSource> audio;
    bool started = false;
    bool Enabled = false;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audio); }

private:
    eng::Routine sound();
};

namespace Helpers {

// Eyes of a skeletal character that look toward a target, leaning at most `radius` from where they
// rest and gliding there at `speed`. A constraint of the character's bone utility.
class FixedSkeletonUtilityEyeConstraint : public eng::SkeletonUtilityConstraint {
public:
    std::vector<eng::Ref<eng::Object>> eyes;
    float radius = 0.5f;
    eng::Ref<eng::Object> target;
    eng::Vec3 targetPosition;
    float speed = 10;
    std::vector<eng::Vec3> origins;
    eng::Vec3 centerPoint;

    void awake() override;
    void doUpdate() override;
};

}  // namespace Helpers

class RopePhysics : public eng::Copyable<RopePhysics> {
public:
    eng::Ref<eng::Object> Lure, Base;
    eng::Ref<eng::LineRenderer> lineRenderer;

    void start() override;
    void update() override;
    void remapRefs(const eng::CopyMap& m) override;
};
