#pragma once
// A thing the child taps on the computer's screen or desk (a word tile, a picture place): every press
// answers at once with a squash and a click, whether the game takes it or not, and raises `onPressed`.
// A press under an interface element (a panel, the home button) is not a press.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/pointer2d.h"

namespace eng {
class AudioSource;
}

class TapTarget : public eng::Copyable<TapTarget>, public eng::PointerListener2D {
public:
    static constexpr float SQUASH = 0.86f;
    static constexpr float SQUASH_TIME = 0.18f;

    eng::Event<> onPressed;
    std::shared_ptr<eng::AudioClip> clickSound;
    eng::Ref<eng::AudioSource> source;  // for the click
    eng::Vec3 restScale{1, 1, 1};       // the scale the squash comes back to

    void onPointerDown2D(const eng::PointerEvent2D& e) override;
    // The press itself, without the interface test.
    void press();

    void remapRefs(const eng::CopyMap& map) override;
};
