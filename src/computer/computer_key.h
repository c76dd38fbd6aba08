#pragma once
// One key of an on-screen keyboard: the label sinks, the face changes and the highlight goes out on a
// press, and 0.15 s after each press the key raises `onTouched`.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/pointer2d.h"
#include "engine/render/sprite.h"

namespace eng {
class SpriteRenderer;
}

class ComputerKey : public eng::Copyable<ComputerKey>, public eng::PointerListener2D {
public:
    // How far the label sinks on a press, local units along y.
    static constexpr float MOVE_RANGE = -0.2f;
    // Delay between a press and its event.
    static constexpr float TOUCH_EVENT_DELAY = 0.15f;

    // Set by the scene.
    eng::Sprite spritePressed;
    eng::Event<> onTouched;
    // Played at every accepted press, so that a touch always answers with a sound (none: silent).
    std::shared_ptr<eng::AudioClip> clickSound;

    // Taken on the first frame.
    eng::Ref<eng::Object> textLetter;  // child 0
    eng::Vec3 originPosition{};
    eng::Vec3 newPosition{};
    eng::Ref<eng::SpriteRenderer> face;
    eng::Sprite spriteNormal;
    eng::Ref<eng::Object> highlight;  // child 2
    bool isStart = false;

    // A pointer went down / up on the key's collider at this screen point. A point over any interface
    // element is ignored (a dialog or the home button lies over the key).
    void pointerDown(eng::Vec2 screen);
    void pointerUp(eng::Vec2 screen);
    // The press and release themselves, without the interface test (a physical key's path goes
    // through pointerDown/pointerUp at the key's own screen point).
    void press();
    void release();
    // The key's centre on the screen, through the main camera (0, 0 without one).
    eng::Vec2 screenPoint() const;
    // Presses raised so far (for the look of a held key and tests).
    bool isDown() const { return down_; }

    void onPointerDown2D(const eng::PointerEvent2D& e) override { pointerDown(e.screenPosition); }
    void onPointerUp2D(const eng::PointerEvent2D& e) override { pointerUp(e.screenPosition); }

    void start() override;
    void onEnable() override;
    void remapRefs(const eng::CopyMap& map) override;

private:
    void setUp();
    void restLook();
    eng::Routine raiseTouched();
    bool down_ = false;
};
