#pragma once
// The few looping and one-shot motions the pretend computer gives its pictures: a scale pulse, a
// rocking turn, a side-to-side slide (each there and back forever) and a bouncing pop-in.
// A small local stand-in until the engine's tween module lands; the calls stay the same then.
#include "engine/core/engine.h"

namespace computer::motion {

enum class Ease { Linear, OutQuad, OutBounce };

float ease(Ease e, float t);

// Stops every motion of this module on the object, leaving it where it is.
void kill(eng::Object& o);
// Uniform scale from its current value to `to` and back, forever.
void pulseScale(eng::Object& o, float to, float duration, Ease e = Ease::OutQuad);
// Turn about the screen axis from `from` to `to` degrees and back, forever.
void rock(eng::Object& o, float from, float to, float duration, Ease e = Ease::OutQuad);
// Local x from `from` to `to` and back, forever.
void slideX(eng::Object& o, float from, float to, float duration, Ease e = Ease::Linear);
// Scale from 0 to 1 after `delay` seconds.
void popIn(eng::Object& o, float delay, float duration, Ease e = Ease::OutBounce);
// Whether a motion of this module runs on the object.
bool moving(const eng::Object& o);

}  // namespace computer::motion
