#pragma once
// Anti-aliased pictures made at run time: circles, rounded rectangles, soft dots, stars.
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace eng::shapes {

// A filled circle of `diameter` pixels; with `border` > 0, a ring of that many pixels in
// `borderColor` around it.
TexturePtr circle(int diameter, Color fill = Color::white(), int border = 0, Color borderColor = Color::black());
// A rounded rectangle of w x h pixels with corner `radius`; optional border; optional soft drop shadow
// of `shadow` pixels below (the texture grows by it).
TexturePtr roundedRect(int w, int h, int radius, Color fill = Color::white(), int border = 0,
                       Color borderColor = Color::black(), int shadow = 0);
// A dot whose alpha falls off smoothly from the centre (particles, glows).
TexturePtr softDot(int diameter, Color color = Color::white(), float hardness = 0.3f);
// A five-pointed star.
TexturePtr star(int diameter, Color fill = Color::white(), float innerRatio = 0.45f);

// Sprites of the above at 100 pixels per unit, pivot at the centre. A rounded rectangle sprite has
// borders of its radius, ready for sliced drawing.
Sprite circleSprite(int diameter, Color fill = Color::white(), int border = 0, Color borderColor = Color::black());
Sprite roundedRectSprite(int w, int h, int radius, Color fill = Color::white(), int border = 0,
                         Color borderColor = Color::black(), int shadow = 0);

}  // namespace eng::shapes
