#pragma once
// A small triangle rasterizer for headless frames: draws straight into the offscreen RGBA surface,
// several times faster than SDL's generic software triangles. Pixel centres at +0.5, shared edges
// covered once; nearest sampling, bilinear where a picture is enlarged.
#include <SDL.h>

#include "engine/render/texture.h"

namespace eng::raster {

// Over: straight-alpha compositing that keeps the target's alpha meaningful (painting into a
// transparent picture without darkening soft edges).
enum class Blend { Opaque, Alpha, Add, Multiply, Over };

struct Target {
    uint8_t* pixels = nullptr;  // RGBA bytes
    int width = 0, height = 0, pitch = 0;
    SDL_Rect clip{0, 0, 0, 0};
    // Pixels are written only inside the scissor (a changed region), exactly as a draw with the clip
    // alone would write them there.
    bool scissored = false;
    SDL_Rect scissor{0, 0, 0, 0};
};

// Triangles of `v` by `idx`, positions in target pixels (origin top left), colours 8-bit, texture
// coordinates 0..1 (texture null: plain colour).
void drawTriangles(Target& t, const Texture* texture, const SDL_Vertex* v, const int* idx, int indexCount, Blend blend);
// Fills a rectangle with an opaque colour.
void fillRect(Target& t, SDL_Rect r, SDL_Color c);

}  // namespace eng::raster
