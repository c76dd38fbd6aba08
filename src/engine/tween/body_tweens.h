#pragma once
// Tweens that move and turn a 2D body (the body is the tween's target: tween::kill(rb) stops them).
// Each step puts the body there at once, through the physics, so contacts follow it.
#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"

namespace eng::tween {

Tween bodyMoveTo(Rigidbody2D* rb, Vec2 to, float duration);
// Degrees; whole turns count (720 turns twice).
Tween bodyRotateTo(Rigidbody2D* rb, float degrees, float duration);

}  // namespace eng::tween
