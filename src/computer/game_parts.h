#pragma once
// Small pieces the number games share: touch answers and celebrations (voice helpers are in
// keyboard_games.h).
#include <memory>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/tween/tween.h"
#include "computer/keyboard_games.h"

namespace eng {
class ParticleSystem;
}

namespace computer {

// A picture that answers a touch: it wiggles and plays a tap sound (over whatever else plays).
class TapWiggle : public eng::Component, public eng::PointerListener2D {
public:
    eng::Ref<eng::Object> target;  // what wiggles; empty: this object
    eng::Ref<eng::AudioSource> sound;
    std::shared_ptr<eng::AudioClip> clip;
    int taps = 0;

    void onPointerDown2D(const eng::PointerEvent2D&) override { tapped(); }
    void tapped();

private:
    eng::Tween wiggle_;
};

// Confetti shot upwards from `position` (local to `parent`), played by the game when due.
eng::ParticleSystem* makeConfetti(eng::Engine& engine, eng::Object* parent, eng::Vec3 position, int sortingOrder,
                                  float scale = 1);

}  // namespace computer
