#pragma once
// Small pieces the keyboard games share: voice clips, touch answers, celebrations.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/tween/tween.h"
#include "localisation/sounds_lang_manager.h"

namespace eng {
class ParticleSystem;
}

namespace computer {

// A voice clip of the catalogue, or none when the catalogue could not be loaded (logged by it): the
// game then goes on silently, with the same waits of zero.
template <class F>
SoundsLangManager::Clip voice(F get) {
    return SoundsLangManager::instance ? get(*SoundsLangManager::instance) : nullptr;
}

// Plays the clip on the source, cutting off the one before, and returns its length in seconds; a
// missing clip still cuts off the one before.
inline float playOn(eng::AudioSource* source, const std::shared_ptr<eng::AudioClip>& clip) {
    if (source) {
        source->stop();
        source->clip = clip;
        if (clip) source->play();
    }
    return clip ? float(clip->length()) : 0.0f;
}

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
