#pragma once
// Reads what the headless display drew.
#include <SDL.h>

#include "support/headless.h"

namespace screen {

// Brightness (0..255, the red channel) of the pixel at screen fractions from the top left.
inline int brightness(testkit::Headless& h, float fx, float fy) {
    SDL_Surface* s = h.display().surface();
    if (!s) return -1;
    int x = int(fx * float(s->w - 1)), y = int(fy * float(s->h - 1));
    SDL_LockSurface(s);
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    uint32_t px = 0;
    SDL_memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    uint8_t r, g, b, a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
    return r;
}

}  // namespace screen
