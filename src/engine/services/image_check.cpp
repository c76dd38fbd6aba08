#include "engine/services/image_check.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace eng {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

ImageCheck refuse(std::string reason) {
    ImageCheck c;
    c.reason = std::move(reason);
    return c;
}

}  // namespace

bool looksLikePng(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}

ImageCheck checkPngHeader(const std::vector<uint8_t>& bytes, const ImageLimits& limits) {
    if (bytes.size() > limits.maxBytes)
        return refuse("larger than " + std::to_string(limits.maxBytes) + " bytes");
    // Signature, then the IHDR chunk: length 13, type, width, height.
    if (bytes.size() < 8 + 8 + 13 || !looksLikePng(bytes))
        return refuse("not a PNG file");
    const uint8_t* ihdr = bytes.data() + 8;
    if (bigEndian32(ihdr) != 13 || std::string(reinterpret_cast<const char*>(ihdr + 4), 4) != "IHDR")
        return refuse("not a PNG file (no header chunk)");
    uint32_t w = bigEndian32(ihdr + 8), h = bigEndian32(ihdr + 12);
    if (w == 0 || h == 0) return refuse("a PNG file with no pixels");
    if (w > uint32_t(limits.maxWidth) || h > uint32_t(limits.maxHeight))
        return refuse(std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                      std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight));
    // Every chunk up to the end chunk must lie inside the file: on a cut or forged length the
    // decoder reads on past the end, gets the same stale bytes again and never returns.
    size_t at = 8;
    bool ended = false;
    while (!ended && bytes.size() - at >= 12) {
        uint32_t length = bigEndian32(bytes.data() + at);
        if (length > bytes.size() - at - 12) return refuse("a broken PNG file: a chunk runs past the end of the file");
        ended = std::equal(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8, "IEND");
        at += 12 + size_t(length);
    }
    if (!ended) return refuse("a broken PNG file: it has no end chunk");
    ImageCheck c;
    c.ok = true;
    c.width = int(w);
    c.height = int(h);
    return c;
}

ImageCheck checkPng(const std::vector<uint8_t>& bytes, const ImageLimits& limits) {
    ImageCheck header = checkPngHeader(bytes, limits);
    if (!header.ok) return header;
    uint32_t w = uint32_t(header.width), h = uint32_t(header.height);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return refuse("cannot read the PNG file");
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!s) return refuse(std::string("a broken PNG file: ") + IMG_GetError());
    ImageCheck c;
    c.width = s->w;
    c.height = s->h;
    SDL_FreeSurface(s);
    if (c.width != int(w) || c.height != int(h)) return refuse("a PNG file whose size does not match its header");
    c.ok = true;
    return c;
}

}  // namespace eng
