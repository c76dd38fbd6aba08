#pragma once
// Volume and pitch tweens of sound sources (the source is the tween's target).
#include "engine/audio/source.h"
#include "engine/tween/tween.h"

namespace eng::tween {

Tween volumeTo(AudioSource* s, float volume, float duration);
Tween pitchTo(AudioSource* s, float pitch, float duration);

}  // namespace eng::tween
