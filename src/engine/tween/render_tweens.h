#pragma once
// Colour and fade tweens of what draws: sprites, lines, world labels, interface graphics (images,
// raw images, texts), canvas groups; camera size and background; interface rectangles. The
// component is the tween's target (tween::kill(renderer) stops them).
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng::tween {

Tween colorTo(SpriteRenderer* r, Color to, float duration);
Tween fadeTo(SpriteRenderer* r, float alpha, float duration);
// Both ends of the line go to the colour (each from its own start).
Tween colorTo(LineRenderer* l, Color to, float duration);
Tween fadeTo(LineRenderer* l, float alpha, float duration);
Tween colorTo(TextLabel* t, Color to, float duration);
Tween fadeTo(TextLabel* t, float alpha, float duration);
Tween colorTo(Graphic* g, Color to, float duration);
Tween fadeTo(Graphic* g, float alpha, float duration);
Tween fadeTo(CanvasGroup* g, float alpha, float duration);
Tween orthographicSizeTo(Camera* c, float size, float duration);
Tween colorTo(Camera* c, Color background, float duration);
Tween anchorPosTo(RectTransform* r, Vec2 to, float duration);
Tween sizeDeltaTo(RectTransform* r, Vec2 to, float duration);

}  // namespace eng::tween
