#include "engine/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <sched.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng::raster {

namespace {

struct P {
    float x, y;
};

// x where the edge a-b crosses the row centre yc, computed the same way for both triangles that
// share the edge.
inline float edgeX(P a, P b, float yc) {
    if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
    float dy = b.y - a.y;
    if (dy == 0) return a.x;
    return a.x + (b.x - a.x) * ((yc - a.y) / dy);
}

// Plane of one attribute over the triangle: f(x, y) = f0 + dx * (x - x0) + dy * (y - y0).
struct Plane {
    float f0, dx, dy;
};

inline Plane plane(const P p[3], float f0, float f1, float f2, float invArea) {
    float ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    return {f0, ((f1 - f0) * by - (f2 - f0) * ay) * invArea, ((f2 - f0) * ax - (f1 - f0) * bx) * invArea};
}

inline uint8_t div255(int v) { return uint8_t((v + 1 + (v >> 8)) >> 8); }

// The four bytes of a pixel as one word, in memory order.
inline uint32_t pixelWord(int r, int g, int b, int a) {
    const uint8_t bytes[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

// n pixels of the same four bytes, copied in doubling runs.
inline void fillPixels(uint8_t* d, int n, uint32_t px) {
    if (n <= 0) return;
    std::memcpy(d, &px, 4);
    for (int done = 1; done < n;) {
        int c = std::min(done, n - done);
        std::memcpy(d + size_t(done) * 4, d, size_t(c) * 4);
        done += c;
    }
}

struct Tex {
    const uint8_t* px = nullptr;
    int w = 1, h = 1;
    bool repeat = false;
};

// floor without a library call.
inline int ifloor(float f) {
    int i = int(f);
    return i - (f < float(i));
}

inline int wrapIndex(int i, int n, bool repeat) {
    if (repeat) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// Nearest sampling steps texel coordinates in 32.32 fixed point, so that the texel of any pixel of
// a span follows from the span's start at once: a span cut by a region's edge needs no stepping
// through the pixels before it, and gets the same texels as the whole span.
inline int64_t toFixed(double v) { return int64_t(std::floor(std::clamp(v, -1e9, 1e9) * 4294967296.0)); }
inline int fixedIndex(int64_t f) { return int(f >> 32); }

// The texel under a fixed-point texture position.
inline const uint8_t* nearestTexel(const Tex& t, int64_t fu, int64_t fv) {
    int x = wrapIndex(fixedIndex(fu), t.w, t.repeat), y = wrapIndex(fixedIndex(fv), t.h, t.repeat);
    return t.px + (size_t(y) * size_t(t.w) + size_t(x)) * 4;
}

// Two channels of a texel in 32-bit lanes of one word (red and blue, or green and alpha), so that
// the weighted sums of a bilinear sample are made two channels at a time, with the same integers.
inline uint64_t lanesRB(uint32_t t) { return uint64_t(t & 0xffu) | (uint64_t(t & 0xff0000u) << 16); }
inline uint64_t lanesGA(uint32_t t) { return uint64_t((t >> 8) & 0xffu) | (uint64_t((t >> 24) & 0xffu) << 32); }

inline uint32_t texel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // bytes R, G, B, A from the lowest (little endian)
}

// (top * (256 - ay) + bot * ay) >> 16 per channel, top and bottom blended by ax the same way.
inline void blendTexels(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, int ax, int ay,
                        int out[4]) {
    if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        uint32_t a = texel(p00), b = texel(p10), c = texel(p01), d = texel(p11);
        uint64_t wx0 = uint64_t(256 - ax), wx1 = uint64_t(ax), wy0 = uint64_t(256 - ay), wy1 = uint64_t(ay);
        uint64_t rb = (lanesRB(a) * wx0 + lanesRB(b) * wx1) * wy0 + (lanesRB(c) * wx0 + lanesRB(d) * wx1) * wy1;
        uint64_t ga = (lanesGA(a) * wx0 + lanesGA(b) * wx1) * wy0 + (lanesGA(c) * wx0 + lanesGA(d) * wx1) * wy1;
        out[0] = int((rb & 0xffffffffu) >> 16), out[2] = int(rb >> 48);
        out[1] = int((ga & 0xffffffffu) >> 16), out[3] = int(ga >> 48);
    } else {
        for (int k = 0; k < 4; ++k) {
            int top = p00[k] * (256 - ax) + p10[k] * ax, bot = p01[k] * (256 - ax) + p11[k] * ax;
            out[k] = (top * (256 - ay) + bot * ay) >> 16;
        }
    }
}

inline void sampleBilinear(const Tex& t, float u, float v, int out[4]) {
    float fx = u * float(t.w) - 0.5f, fy = v * float(t.h) - 0.5f;
    int x0 = ifloor(fx), y0 = ifloor(fy);
    int ax = int((fx - float(x0)) * 256), ay = int((fy - float(y0)) * 256);
    int xa = wrapIndex(x0, t.w, t.repeat), xb = wrapIndex(x0 + 1, t.w, t.repeat);
    int ya = wrapIndex(y0, t.h, t.repeat), yb = wrapIndex(y0 + 1, t.h, t.repeat);
    const uint8_t* p00 = t.px + (size_t(ya) * size_t(t.w) + size_t(xa)) * 4;
    const uint8_t* p10 = t.px + (size_t(ya) * size_t(t.w) + size_t(xb)) * 4;
    const uint8_t* p01 = t.px + (size_t(yb) * size_t(t.w) + size_t(xa)) * 4;
    const uint8_t* p11 = t.px + (size_t(yb) * size_t(t.w) + size_t(xb)) * 4;
    blendTexels(p00, p10, p01, p11, ax, ay, out);
}

// The vertical half of a bilinear sample, fixed along an upright span (v does not change).
struct BilinearRow {
    const uint8_t* r0;
    const uint8_t* r1;
    int ay;
};

inline BilinearRow bilinearRow(const Tex& t, float v) {
    float fy = v * float(t.h) - 0.5f;
    int y0 = ifloor(fy);
    int ay = int((fy - float(y0)) * 256);
    int ya = wrapIndex(y0, t.h, t.repeat), yb = wrapIndex(y0 + 1, t.h, t.repeat);
    return {t.px + size_t(ya) * size_t(t.w) * 4, t.px + size_t(yb) * size_t(t.w) * 4, ay};
}

// sampleBilinear with its row part done once per span: the same arithmetic, so the same values.
inline void sampleBilinearIn(const Tex& t, const BilinearRow& r, float u, int out[4]) {
    float fx = u * float(t.w) - 0.5f;
    int x0 = ifloor(fx);
    int ax = int((fx - float(x0)) * 256);
    int xa = wrapIndex(x0, t.w, t.repeat), xb = wrapIndex(x0 + 1, t.w, t.repeat);
    const uint8_t* p00 = r.r0 + size_t(xa) * 4;
    const uint8_t* p10 = r.r0 + size_t(xb) * 4;
    const uint8_t* p01 = r.r1 + size_t(xa) * 4;
    const uint8_t* p11 = r.r1 + size_t(xb) * 4;
    blendTexels(p00, p10, p01, p11, ax, r.ay, out);
}

// An upright bilinear span, a chunk at a time: the texel columns and weights of its pixels are
// worked out first (the same float steps as sampleBilinearIn), then each texel column the chunk
// touches is blended between the span's two texture rows once, and each pixel only blends two
// such columns. The weighted sums are the same integers as sampleBilinearIn's, so are the values.
struct BilinearColumns {
    static constexpr int kChunk = 256, kMaxColumns = 2 * kChunk + 2;
    int first = 0;                  // texel column (before wrapping) of cols[0]
    int index[kChunk];              // per pixel: its left column, from `first`
    int ax[kChunk];                 // per pixel: the weight of the right column
#ifdef __SSE2__
    // Per column: the two rows blended (R, G, B, A, each at most 255 * 256), split into the high
    // and the low byte, so that a pixel's two columns are weighted by 16-bit multiply-adds.
    struct alignas(16) Column {
        uint16_t high[4], low[4];
    };
#else
    // Per column: the two rows blended, red and blue in one word, green and alpha in the other.
    struct Column {
        uint64_t rb, ga;
    };
#endif
    Column cols[kMaxColumns];

    // Fills the chunk of n pixels starting at texture coordinate u (advanced past them). False, with
    // u unchanged, when the chunk spans too many columns (a picture shrunk across): then sample
    // each pixel.
    bool prepare(const Tex& t, const BilinearRow& r, float& u, float du, int n) {
        float uu = u;
        const float w = float(t.w);
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        int k = 0;
#ifdef __SSE2__
        // The steps of u one after the other (each rounds), then four pixels at a time: the same
        // single-precision operations in the same order, so the same columns and weights.
        float us[kChunk];
        for (int j = 0; j < n; ++j) us[j] = uu, uu += du;
        const __m128 wv = _mm_set1_ps(w), half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(256.0f);
        __m128i vlo = _mm_set1_epi32(lo), vhi = _mm_set1_epi32(hi);
        for (; k + 4 <= n; k += 4) {
            __m128 fx = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(us + k), wv), half);
            __m128i x0 = _mm_cvttps_epi32(fx);
            x0 = _mm_add_epi32(x0, _mm_castps_si128(_mm_cmplt_ps(fx, _mm_cvtepi32_ps(x0))));  // floor
            __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(x0)), scale));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(index + k), x0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(ax + k), a);
            __m128i less = _mm_cmplt_epi32(x0, vlo), more = _mm_cmpgt_epi32(x0, vhi);
            vlo = _mm_or_si128(_mm_and_si128(less, x0), _mm_andnot_si128(less, vlo));
            vhi = _mm_or_si128(_mm_and_si128(more, x0), _mm_andnot_si128(more, vhi));
        }
        int los[4], his[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(los), vlo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(his), vhi);
        for (int j = 0; j < 4; ++j) lo = std::min(lo, los[j]), hi = std::max(hi, his[j]);
        for (; k < n; ++k) {
            float fx = us[k] * w - 0.5f;
            int x0 = ifloor(fx);
            ax[k] = int((fx - float(x0)) * 256);
            index[k] = x0;
            lo = std::min(lo, x0), hi = std::max(hi, x0);
        }
#else
        for (; k < n; ++k) {
            float fx = uu * w - 0.5f;
            int x0 = ifloor(fx);
            ax[k] = int((fx - float(x0)) * 256);
            index[k] = x0;
            lo = std::min(lo, x0), hi = std::max(hi, x0);
            uu += du;
        }
#endif
        if (int64_t(hi) - int64_t(lo) + 2 > kMaxColumns) return false;
        first = lo;
        for (int k = 0; k < n; ++k) index[k] -= lo;
        const uint64_t wy0 = uint64_t(256 - r.ay), wy1 = uint64_t(r.ay);
        for (int c = lo; c <= hi + 1;) {
#ifdef __SSE2__
            // Two columns inside the picture at a time, in 16-bit lanes (a blended channel is at most
            // 255 * 256): the same sums.
            if (c >= 0 && c + 1 < t.w && c + 1 <= hi + 1) {
                const __m128i zero = _mm_setzero_si128();
                __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.r0 + size_t(c) * 4)), zero);
                __m128i bot = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.r1 + size_t(c) * 4)), zero);
                __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - r.ay))),
                                          _mm_mullo_epi16(bot, _mm_set1_epi16(short(r.ay))));
                __m128i high = _mm_srli_epi16(v, 8), low = _mm_and_si128(v, _mm_set1_epi16(0xff));
                _mm_store_si128(reinterpret_cast<__m128i*>(&cols[c - lo]), _mm_unpacklo_epi64(high, low));
                _mm_store_si128(reinterpret_cast<__m128i*>(&cols[c + 1 - lo]), _mm_unpackhi_epi64(high, low));
                c += 2;
                continue;
            }
            const uint8_t* top = r.r0 + size_t(wrapIndex(c, t.w, t.repeat)) * 4;
            const uint8_t* bot = r.r1 + size_t(wrapIndex(c, t.w, t.repeat)) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                int v = top[ch] * int(wy0) + bot[ch] * int(wy1);
                cols[c - lo].high[ch] = uint16_t(v >> 8), cols[c - lo].low[ch] = uint16_t(v & 0xff);
            }
#else
            size_t x = size_t(wrapIndex(c, t.w, t.repeat)) * 4;
            uint32_t top = texel(r.r0 + x), bot = texel(r.r1 + x);
            cols[c - lo] = {lanesRB(top) * wy0 + lanesRB(bot) * wy1, lanesGA(top) * wy0 + lanesGA(bot) * wy1};
#endif
            ++c;
        }
        u = uu;
        return true;
    }

    // Pixel k of the chunk as RGBA bytes from the lowest.
    uint32_t sample(int k) const {
        int i = index[k];
#ifdef __SSE2__
        // Per channel: high bytes and low bytes of the two columns, each pair times (256 - ax, ax);
        // high * 256 + low is the same sum as the plain blend of the two columns.
        __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(&cols[i]));
        __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(&cols[i + 1]));
        __m128i w = _mm_set1_epi32(int((uint32_t(ax[k]) << 16) | uint32_t(256 - ax[k])));
        __m128i high = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), low = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w);
        __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(high, 8), low), 16);
        sum = _mm_packs_epi32(sum, sum);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
        uint64_t wx0 = uint64_t(256 - ax[k]), wx1 = uint64_t(ax[k]);
        uint64_t s = cols[i].rb * wx0 + cols[i + 1].rb * wx1, g = cols[i].ga * wx0 + cols[i + 1].ga * wx1;
        return uint32_t(((s >> 16) & 0xffu) | ((s >> 32) & 0xff0000u) | ((g >> 8) & 0xff00u) | ((g >> 24) & 0xff000000u));
#endif
    }
};

// A pixel (RGBA bytes from the lowest) times a colour: div255 of each product, in 16-bit lanes
// (each product at most 255 * 255).
inline uint32_t tint(uint32_t px, int r, int g, int b, int a) {
#ifdef __SSE2__
    __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px)), _mm_setzero_si128()),
                                _mm_set_epi16(0, 0, 0, 0, short(a), short(b), short(g), short(r)));
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_srli_epi16(v, 8)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    uint8_t s[4];
    std::memcpy(s, &px, 4);
    s[0] = div255(s[0] * r), s[1] = div255(s[1] * g), s[2] = div255(s[2] * b), s[3] = div255(s[3] * a);
    std::memcpy(&px, s, 4);
    return px;
#endif
}

// Alpha blend of a source pixel (RGBA bytes from the lowest, alpha `al` strictly between 0 and
// 255) over the target pixel: colour div255(src * al + dst * (255 - al)), alpha al + div255(dst *
// (255 - al)). Every sum is at most 255 * 255 + 255, so 16-bit lanes give the same bytes.
inline void blendOver(uint8_t* d, uint32_t px, int al) {
    const int ia = 255 - al;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    uint32_t dw;
    std::memcpy(&dw, d, 4);
    __m128i src = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(px & 0x00ffffffu)), zero);  // its alpha lane: 0
    __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dw)), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(src, _mm_set1_epi16(short(al))), _mm_mullo_epi16(dst, _mm_set1_epi16(short(ia))));
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_srli_epi16(v, 8)), 8);  // div255
    v = _mm_add_epi16(v, _mm_set_epi16(0, 0, 0, 0, short(al), 0, 0, 0));
    dw = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    std::memcpy(d, &dw, 4);
#else
    uint8_t s[4];
    std::memcpy(s, &px, 4);
    d[0] = div255(s[0] * al + d[0] * ia);
    d[1] = div255(s[1] * al + d[1] * ia);
    d[2] = div255(s[2] * al + d[2] * ia);
    d[3] = uint8_t(al + div255(d[3] * ia));
#endif
}

// n pixels of a nearest-sampled span of one flat colour, opaque or alpha blended: the texels'
// words straight from the picture, with no wrapping when the span stays inside it (its texel
// positions are linear, so its ends tell).
template <Blend B, bool Plain>
inline void nearestSpan(uint8_t* d, int n, const Tex& tex, int64_t fu, int64_t fdu, int64_t fv, int64_t fdv, int fr,
                        int fg, int fb, int fa) {
    if (n <= 0) return;
    const int64_t lu = fu + fdu * (n - 1), lv = fv + fdv * (n - 1);
    const bool inside = std::min(fixedIndex(fu), fixedIndex(lu)) >= 0 && std::max(fixedIndex(fu), fixedIndex(lu)) < tex.w &&
                        std::min(fixedIndex(fv), fixedIndex(lv)) >= 0 && std::max(fixedIndex(fv), fixedIndex(lv)) < tex.h;
    auto put = [&](uint32_t px) {
        if constexpr (!Plain) px = tint(px, fr, fg, fb, fa);
        if constexpr (B == Blend::Opaque) {
            px |= 0xff000000u;
            std::memcpy(d, &px, 4);
        } else {
            int al = int(px >> 24);
            if (al == 255) std::memcpy(d, &px, 4);
            else if (al != 0) blendOver(d, px, al);
        }
    };
    const size_t w = size_t(tex.w);
    if (inside && fdv == 0) {
        // Upright: one texture row along the span.
        const uint8_t* row = tex.px + size_t(fixedIndex(fv)) * w * 4;
        for (int k = 0; k < n; ++k, d += 4, fu += fdu) put(texel(row + size_t(fixedIndex(fu)) * 4));
    } else if (inside) {
        for (int k = 0; k < n; ++k, d += 4, fu += fdu, fv += fdv)
            put(texel(tex.px + (size_t(fixedIndex(fv)) * w + size_t(fixedIndex(fu))) * 4));
    } else {
        for (int k = 0; k < n; ++k, d += 4, fu += fdu, fv += fdv) put(texel(nearestTexel(tex, fu, fv)));
    }
}

template <bool Textured, bool Bilinear, bool FlatColor, Blend B>
void triangle(Target& t, const Tex& texIn, const SDL_Vertex* a, const SDL_Vertex* b, const SDL_Vertex* c) {
    // A local copy: the pixel stores (bytes, which may alias anything) would otherwise make every
    // pixel read the texture's fields again.
    const Tex tex = texIn;
    P p[3] = {{a->position.x, a->position.y}, {b->position.x, b->position.y}, {c->position.x, c->position.y}};
    float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (std::fabs(area) < 1e-9f) return;
    float inv = 1.0f / area;
    const SDL_Vertex* vs[3] = {a, b, c};
    Plane pu{}, pv{}, pr{}, pg{}, pb{}, pa{};
    if (Textured) {
        pu = plane(p, a->tex_coord.x, b->tex_coord.x, c->tex_coord.x, inv);
        pv = plane(p, a->tex_coord.y, b->tex_coord.y, c->tex_coord.y, inv);
    }
    if (!FlatColor) {
        pr = plane(p, a->color.r, b->color.r, c->color.r, inv);
        pg = plane(p, a->color.g, b->color.g, c->color.g, inv);
        pb = plane(p, a->color.b, b->color.b, c->color.b, inv);
        pa = plane(p, a->color.a, b->color.a, c->color.a, inv);
    }
    int fr = a->color.r, fg = a->color.g, fb = a->color.b, fa = a->color.a;
    (void)vs;
    // Scan edges: sorted by y.
    P s[3] = {p[0], p[1], p[2]};
    std::sort(s, s + 3, [](const P& l, const P& r) { return l.y < r.y || (l.y == r.y && l.x < r.x); });
    int y0 = std::max(t.clip.y, int(std::ceil(s[0].y - 0.5f)));
    int y1 = std::min(t.clip.y + t.clip.h, int(std::ceil(s[2].y - 0.5f)));
    int cx0 = t.clip.x, cx1 = t.clip.x + t.clip.w;
    int sx0 = cx0, sx1 = cx1;
    if (t.scissored) {
        y0 = std::max(y0, t.scissor.y);
        y1 = std::min(y1, t.scissor.y + t.scissor.h);
        sx0 = std::max(sx0, t.scissor.x);
        sx1 = std::min(sx1, t.scissor.x + t.scissor.w);
    }
    // Only upright bilinear spans use it (a few kilobytes, filled per chunk).
    [[maybe_unused]] BilinearColumns columns;
    for (int y = y0; y < y1; ++y) {
        float yc = float(y) + 0.5f;
        float xa = edgeX(s[0], s[2], yc);
        float xb = yc < s[1].y ? edgeX(s[0], s[1], yc) : edgeX(s[1], s[2], yc);
        if (xa > xb) std::swap(xa, xb);
        int x0 = std::max(cx0, int(std::ceil(xa - 0.5f)));
        int x1 = std::min(cx1, int(std::ceil(xb - 0.5f)));
        int xs = std::max(x0, sx0);
        x1 = std::min(x1, sx1);
        if (xs >= x1) continue;
        float dxs = float(x0) + 0.5f - p[0].x, dys = yc - p[0].y;
        float u = 0, v = 0, du = 0, dv = 0;
        if (Textured) {
            u = pu.f0 + pu.dx * dxs + pu.dy * dys, du = pu.dx;
            v = pv.f0 + pv.dx * dxs + pv.dy * dys, dv = pv.dx;
        }
        float cr = 0, cg = 0, cb = 0, ca = 0;
        if (!FlatColor) {
            cr = pr.f0 + pr.dx * dxs + pr.dy * dys;
            cg = pg.f0 + pg.dx * dxs + pg.dy * dys;
            cb = pb.f0 + pb.dx * dxs + pb.dy * dys;
            ca = pa.f0 + pa.dx * dxs + pa.dy * dys;
        }
        // Nearest sampling: texel positions in fixed point, from the span's start.
        int64_t fu = 0, fv = 0, fdu = 0, fdv = 0;
        if constexpr (Textured && !Bilinear) {
            fu = toFixed(double(u) * double(tex.w)), fdu = toFixed(double(du) * double(tex.w));
            fv = toFixed(double(v) * double(tex.h)), fdv = toFixed(double(dv) * double(tex.h));
            fu += fdu * (xs - x0), fv += fdv * (xs - x0);
        }
        const bool bilinearUpright = Textured && Bilinear && dv == 0;
        BilinearRow brow{};
        if (bilinearUpright) brow = bilinearRow(tex, v);
        // Left of the scissor: the same steps as the loop below takes, without writing, so that a
        // span cut by a changed region's edge gives the same texels and colours as the whole span.
        if (Bilinear || !FlatColor) {
            for (int x = x0; x < xs; ++x) {
                if (Textured && Bilinear) u += du, v += dv;
                if (!FlatColor) cr += pr.dx, cg += pg.dx, cb += pb.dx, ca += pa.dx;
            }
        }
        // Colours that change only from row to row (vertical gradients) are worked out once a span:
        // stepping by zero leaves them as they are.
        const bool rowColor = !FlatColor && pr.dx == 0 && pg.dx == 0 && pb.dx == 0 && pa.dx == 0;
        int rr = 0, rg = 0, rb = 0, ra = 0;
        if (rowColor) {
            rr = std::clamp(int(cr), 0, 255), rg = std::clamp(int(cg), 0, 255), rb = std::clamp(int(cb), 0, 255);
            ra = std::clamp(int(ca), 0, 255);
        }
        // One opaque colour (a colour times white is itself): the same four bytes all along.
        if constexpr (!Textured && FlatColor && (B == Blend::Opaque || B == Blend::Alpha)) {
            if (B == Blend::Opaque || fa == 255) {
                fillPixels(t.pixels + size_t(y) * size_t(t.pitch) + size_t(xs) * 4, x1 - xs, pixelWord(fr, fg, fb, 255));
                continue;
            }
        }
        // White, untinted pictures (most of them) skip the colour multiply: it changes nothing.
        auto span = [&]<bool Plain>() {
        if constexpr (Textured && !Bilinear && FlatColor && (B == Blend::Opaque || B == Blend::Alpha)) {
            nearestSpan<B, Plain>(t.pixels + size_t(y) * size_t(t.pitch) + size_t(xs) * 4, x1 - xs, tex, fu, fdu, fv, fdv,
                                  fr, fg, fb, fa);
            return;
        }
        for (int cx = xs; cx < x1; cx += BilinearColumns::kChunk) {
        const int cn = std::min(BilinearColumns::kChunk, x1 - cx);
        bool table = false;
        if constexpr (Textured && Bilinear && SDL_BYTEORDER == SDL_LIL_ENDIAN)
            if (bilinearUpright) table = columns.prepare(tex, brow, u, du, cn);
        uint8_t* d = t.pixels + size_t(y) * size_t(t.pitch) + size_t(cx) * 4;
        if constexpr (Textured && Bilinear && Plain && B == Blend::Opaque) {
            if (table) {
                for (int k = 0; k < cn; ++k, d += 4) {
                    uint32_t px = columns.sample(k) | 0xff000000u;
                    std::memcpy(d, &px, 4);
                }
                continue;
            }
        }
        if constexpr (Textured && Bilinear && FlatColor && B == Blend::Alpha) {
            if (table) {
                for (int k = 0; k < cn; ++k, d += 4) {
                    uint32_t px = columns.sample(k);
                    if constexpr (!Plain) px = tint(px, fr, fg, fb, fa);
                    int al = int(px >> 24);
                    if (al == 0) continue;
                    if (al == 255) {
                        std::memcpy(d, &px, 4);
                        continue;
                    }
                    blendOver(d, px, al);
                }
                continue;
            }
        }
        for (int k = 0; k < cn; ++k, d += 4) {
            int s4[4] = {255, 255, 255, 255};
            if (Textured) {
                if (!Bilinear) {
                    const uint8_t* q = nearestTexel(tex, fu, fv);
                    s4[0] = q[0], s4[1] = q[1], s4[2] = q[2], s4[3] = q[3];
                    fu += fdu, fv += fdv;
                } else {
                    if (table) {
                        uint32_t px = columns.sample(k);
                        s4[0] = int(px & 0xffu), s4[1] = int((px >> 8) & 0xffu), s4[2] = int((px >> 16) & 0xffu),
                        s4[3] = int(px >> 24);
                    } else {
                        if (bilinearUpright) sampleBilinearIn(tex, brow, u, s4);
                        else sampleBilinear(tex, u, v, s4);
                        u += du, v += dv;
                    }
                }
            }
            int mr, mg, mb, ma;
            if (FlatColor) {
                mr = fr, mg = fg, mb = fb, ma = fa;
            } else if (rowColor) {
                mr = rr, mg = rg, mb = rb, ma = ra;
            } else {
                mr = std::clamp(int(cr), 0, 255), mg = std::clamp(int(cg), 0, 255), mb = std::clamp(int(cb), 0, 255);
                ma = std::clamp(int(ca), 0, 255);
                cr += pr.dx, cg += pg.dx, cb += pb.dx, ca += pa.dx;
            }
            int r, g, bl, al;
            if constexpr (Plain) {
                r = s4[0], g = s4[1], bl = s4[2], al = s4[3];
            } else {
                r = div255(s4[0] * mr), g = div255(s4[1] * mg), bl = div255(s4[2] * mb), al = div255(s4[3] * ma);
            }
            if (B == Blend::Opaque) {
                d[0] = uint8_t(r), d[1] = uint8_t(g), d[2] = uint8_t(bl), d[3] = 255;
            } else if (B == Blend::Alpha) {
                if (al == 0) continue;
                if (al == 255) {
                    d[0] = uint8_t(r), d[1] = uint8_t(g), d[2] = uint8_t(bl), d[3] = 255;
                    continue;
                }
                int ia = 255 - al;
                d[0] = div255(r * al + d[0] * ia);
                d[1] = div255(g * al + d[1] * ia);
                d[2] = div255(bl * al + d[2] * ia);
                d[3] = uint8_t(al + div255(d[3] * ia));
            } else if (B == Blend::Over) {
                if (al == 0) continue;
                if (al == 255 || d[3] == 0) {
                    d[0] = uint8_t(r), d[1] = uint8_t(g), d[2] = uint8_t(bl), d[3] = uint8_t(al);
                    continue;
                }
                int ia = 255 - al;
                int keep = div255(d[3] * ia);  // the target's share of the result
                int outA = al + keep;
                d[0] = uint8_t((r * al + d[0] * keep + outA / 2) / outA);
                d[1] = uint8_t((g * al + d[1] * keep + outA / 2) / outA);
                d[2] = uint8_t((bl * al + d[2] * keep + outA / 2) / outA);
                d[3] = uint8_t(outA);
            } else if (B == Blend::Add) {
                d[0] = uint8_t(std::min(255, d[0] + div255(r * al)));
                d[1] = uint8_t(std::min(255, d[1] + div255(g * al)));
                d[2] = uint8_t(std::min(255, d[2] + div255(bl * al)));
            } else {  // multiply: source times target, blended by alpha
                int ia = 255 - al;
                d[0] = uint8_t(std::min(255, div255(r * d[0]) + div255(d[0] * ia)));
                d[1] = uint8_t(std::min(255, div255(g * d[1]) + div255(d[1] * ia)));
                d[2] = uint8_t(std::min(255, div255(bl * d[2]) + div255(d[2] * ia)));
            }
        }
        }
        };
        if (Textured && FlatColor && fr == 255 && fg == 255 && fb == 255 && fa == 255) span.template operator()<true>();
        else span.template operator()<false>();
    }
}

template <bool Textured, bool Bilinear, bool Flat>
void dispatchBlend(Target& t, const Tex& tex, const SDL_Vertex* a, const SDL_Vertex* b, const SDL_Vertex* c, Blend bl) {
    switch (bl) {
        case Blend::Opaque: triangle<Textured, Bilinear, Flat, Blend::Opaque>(t, tex, a, b, c); break;
        case Blend::Alpha: triangle<Textured, Bilinear, Flat, Blend::Alpha>(t, tex, a, b, c); break;
        case Blend::Add: triangle<Textured, Bilinear, Flat, Blend::Add>(t, tex, a, b, c); break;
        case Blend::Multiply: triangle<Textured, Bilinear, Flat, Blend::Multiply>(t, tex, a, b, c); break;
        case Blend::Over: triangle<Textured, Bilinear, Flat, Blend::Over>(t, tex, a, b, c); break;
    }
}

inline bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void drawTriangles(Target& t, const Texture* texture, const SDL_Vertex* v, const int* idx, int n, Blend blend) {
    if (!t.pixels || t.clip.w <= 0 || t.clip.h <= 0) return;
    Tex tex;
    bool textured = texture != nullptr;
    if (textured) {
        const auto& px = texture->rgba();
        if (px.size() < size_t(texture->width()) * size_t(texture->height()) * 4) return;
        tex.px = px.data();
        tex.w = texture->width();
        tex.h = texture->height();
        tex.repeat = texture->wrap() == WrapMode::Repeat;
        if (texture->width() == 1 && texture->height() == 1) {
            // One texel: a plain colour times it.
            textured = px[0] != 255 || px[1] != 255 || px[2] != 255 || px[3] != 255;
        }
    }
    for (int i = 0; i + 2 < n; i += 3) {
        const SDL_Vertex *a = &v[idx[i]], *b = &v[idx[i + 1]], *c = &v[idx[i + 2]];
        bool flat = sameColor(a->color, b->color) && sameColor(a->color, c->color);
        if (flat && a->color.a == 0 && blend != Blend::Opaque) continue;
        bool bilinear = false;
        if (textured && texture->filter() == FilterMode::Bilinear) {
            // Enlarged pictures (more than one pixel per texel) blend their texels.
            float ax = b->position.x - a->position.x, ay = b->position.y - a->position.y;
            float bx = c->position.x - a->position.x, by = c->position.y - a->position.y;
            float au = (b->tex_coord.x - a->tex_coord.x) * float(tex.w), av = (b->tex_coord.y - a->tex_coord.y) * float(tex.h);
            float bu = (c->tex_coord.x - a->tex_coord.x) * float(tex.w), bv = (c->tex_coord.y - a->tex_coord.y) * float(tex.h);
            float screenArea = std::fabs(ax * by - ay * bx), texArea = std::fabs(au * bv - av * bu);
            bilinear = texArea < screenArea * 0.6f;
        }
        if (textured) {
            if (bilinear) {
                if (flat) dispatchBlend<true, true, true>(t, tex, a, b, c, blend);
                else dispatchBlend<true, true, false>(t, tex, a, b, c, blend);
            } else {
                if (flat) dispatchBlend<true, false, true>(t, tex, a, b, c, blend);
                else dispatchBlend<true, false, false>(t, tex, a, b, c, blend);
            }
        } else {
            // A single-texel texture's colour folds into the vertex colour.
            SDL_Vertex va = *a, vb = *b, vc = *c;
            if (texture) {
                const auto& px = texture->rgba();
                for (SDL_Vertex* q : {&va, &vb, &vc}) {
                    q->color.r = div255(q->color.r * px[0]);
                    q->color.g = div255(q->color.g * px[1]);
                    q->color.b = div255(q->color.b * px[2]);
                    q->color.a = div255(q->color.a * px[3]);
                }
            }
            if (flat) dispatchBlend<false, false, true>(t, tex, &va, &vb, &vc, blend);
            else dispatchBlend<false, false, false>(t, tex, &va, &vb, &vc, blend);
        }
    }
}

void fillRect(Target& t, SDL_Rect r, SDL_Color c) {
    int x0 = std::max(r.x, t.clip.x), y0 = std::max(r.y, t.clip.y);
    int x1 = std::min(r.x + r.w, t.clip.x + t.clip.w), y1 = std::min(r.y + r.h, t.clip.y + t.clip.h);
    if (t.scissored) {
        x0 = std::max(x0, t.scissor.x), y0 = std::max(y0, t.scissor.y);
        x1 = std::min(x1, t.scissor.x + t.scissor.w), y1 = std::min(y1, t.scissor.y + t.scissor.h);
    }
    const uint32_t px = pixelWord(c.r, c.g, c.b, 255);
    for (int y = y0; y < y1; ++y) fillPixels(t.pixels + size_t(y) * size_t(t.pitch) + size_t(x0) * 4, x1 - x0, px);
}

BandWorkers::BandWorkers(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

int BandWorkers::suggestedThreads() {
    int cpus = 0;
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cpus = CPU_COUNT(&set);
#endif
    if (cpus <= 0) cpus = int(std::thread::hardware_concurrency());
    return std::clamp(cpus - 1, 0, 3);
}

// Takes the next job of the current run, if any is left, and runs it outside the lock.
bool BandWorkers::takeAndRun() {
    std::unique_lock<std::mutex> lock(m_);
    if (!job_ || next_ >= n_) return false;
    int k = next_++;
    const auto* job = job_;
    lock.unlock();
    (*job)(k);
    lock.lock();
    if (++finished_ == n_) done_.notify_all();
    return true;
}

void BandWorkers::work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
        }
        while (takeAndRun()) {
        }
    }
}

void BandWorkers::run(int n, const std::function<void(int)>& job) {
    if (n <= 0) return;
    if (threads_.empty() || n == 1) {
        for (int k = 0; k < n; ++k) job(k);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        job_ = &job;
        n_ = n, next_ = 0, finished_ = 0;
        ++round_;
    }
    wake_.notify_all();
    while (takeAndRun()) {
    }
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return finished_ == n_; });
    job_ = nullptr;
}

}  // namespace eng::raster
