/*
 * Builds a PNG of a given size from repeatable noise and returns its bytes. The pixels go into an
 * SDL surface, and SDL_image encodes them into a stream whose write callback appends to a vector.
 */
#pragma once
// PNG bytes made in memory for tests.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <vector>

namespace testkit {

inline std::vector<uint8_t> makePng(int w, int h, uint32_t seed = 7) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(s->pixels);
    // The same size and seed give the same pixels on every run. The unsigned multiplication wraps
    // at 32 bits, and the top byte is taken because the low bits of such a generator repeat
    // quickly.
    uint32_t x = seed;
    for (int i = 0; i < s->pitch * h; ++i) {
        x = x * 1664525u + 1013904223u;
        px[i] = uint8_t(x >> 24);
    }
    std::vector<uint8_t> out;
    // Write through a growable memory stream of our own.
    struct Sink {
        // Size and position are reported as unavailable, so the encoder has to write strictly from
        // front to back.
        static Sint64 size(SDL_RWops*) { return -1; }
        static Sint64 seek(SDL_RWops*, Sint64, int) { return -1; }
        static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
        static size_t write(SDL_RWops* ctx, const void* p, size_t size, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
            auto* b = static_cast<const uint8_t*>(p);
            v->insert(v->end(), b, b + size * n);
            // SDL expects the number of items written, not the number of bytes.
            return n;
        }
        static int close(SDL_RWops* ctx) {
            // Frees the stream object only; the vector belongs to makePng.
            SDL_FreeRW(ctx);
            return 0;
        }
    };
    SDL_RWops* sink = SDL_AllocRW();
    sink->size = Sink::size;
    sink->seek = Sink::seek;
    sink->read = Sink::read;
    sink->write = Sink::write;
    sink->close = Sink::close;
    sink->type = SDL_RWOPS_UNKNOWN;
    sink->hidden.unknown.data1 = &out;
    // The last argument makes SDL_image close the stream, which frees it, so sink must not be used
    // after this call.
    IMG_SavePNG_RW(s, sink, 1);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace testkit
