/*
 * Draws an animated title card: sky and hills, a face, falling letters, sparkles and confetti,
 * then a fade to the outro colour. prepare() builds the shape and letter textures once and has to
 * run before drawFrame(), which layers the parts from back to front. Each part works out its
 * positions from the time alone, so no motion is stored between frames and a given time gives the
 * same picture. Positions use a frame 1 high and width() wide, with y growing upwards and quads
 * placed by their centres.
 */
#include "engine/anim/logo_sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/render/shapes.h"
#include "engine/render/text.h"
#include "engine/tween/ease.h"

namespace eng {

namespace {

// The title card's motions use the tween library's curves.
float backOut(float u, float s = 1.70158f) { return evaluate(Ease::OutBack, clamp01(u), EaseParams{s}); }
float bounceOut(float u) { return evaluate(Ease::OutBounce, clamp01(u)); }

// Eases in and out with no speed at either end: 0.25 gives about 0.16, 0.5 gives 0.5. Input
// outside 0 to 1 is clamped.
float smooth(float u) {
    u = clamp01(u);
    return u * u * (3 - 2 * u);
}

// Progress of a step that starts at `start` and lasts `len` seconds.
float phase(float t, float start, float len) { return clamp01((t - start) / len); }

// A fixed pseudo-random number in [0, 1) for index i and channel k.
float hash(int i, int k) {
    // Unsigned arithmetic is needed here because the products are meant to wrap around.
    uint32_t h = uint32_t(i) * 374761393u + uint32_t(k) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 24 bits over 2^24 stay below 1 and fit a float exactly.
    return float((h ^ (h >> 16)) & 0xFFFFFF) / float(0x1000000);
}

// Scales the colour channels only; alpha is kept.
Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The code points of a UTF-8 text, each as its own string.
std::vector<std::string> glyphs(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 shifted right by 5 is 6, so it
        // starts a two-byte character. An unexpected byte counts as one, so the loop always
        // advances.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

bool LogoSequence::prepare(Engine& engine) {
    // Later calls do nothing, so a font or title changed after the first call has no effect on the
    // letters.
    if (prepared_) return true;
    circle_ = shapes::circle(512);  // large: the hills stretch it across the screen
    soft_ = shapes::softDot(128, Color::white(), 0.2f);
    rounded_ = shapes::roundedRect(256, 192, 48);
    star_ = shapes::star(128);
    letters_.clear();
    TextStyle style;
    style.font = font;
    style.fontSize = 200;
    style.fontStyle = FontStyle::Bold;
    style.wrap = false;
    style.richText = false;
    style.alignment = TextAnchor::MiddleCenter;
    auto& text = engine.system<TextSystem>();
    for (const std::string& g : glyphs(title)) {
        Letter l;
        if (g != " ") {
            auto r = text.render(g, style, {0, 0}, 1);
            if (!r || !r->texture) {
                // No font: the sequence plays without its letters.
                engine.log().warning("logo sequence: no font for its title");
                // Letters already made are dropped too, so the title shows whole or not at all.
                // The sequence still counts as prepared, and the font isn't tried again.
                letters_.clear();
                break;
            }
            l.texture = r->texture;
            // Width over height, from which drawTitle gets each letter's width. The fallback
            // avoids dividing by a zero height.
            l.aspect = r->rect.h > 0 ? r->rect.w / r->rect.h : 0.6f;
        } else {
            // A space has a width but no texture; drawTitle moves past it without drawing.
            l.aspect = 0.3f;
        }
        letters_.push_back(l);
    }
    prepared_ = true;
    return true;
}

void LogoSequence::drawFrame(const VideoFrame& f, double time) {
    // Timings are written for six seconds and stretch with the duration.
    float t = float(time * 6.0 / std::max(0.5, duration));
    // Drawing order is depth: each call paints over the ones before it. With a duration of 3,
    // second 1.5 is drawn as t = 3.
    drawBackground(f, t);
    drawFace(f, t);
    drawTitle(f, t);
    drawSparkles(f, t);
    drawConfetti(f, t);
    float out = smooth(phase(t, 5.35f, 0.6f));
    // The fade covers everything from 5.95 on the six second scale, just before the end.
    if (out > 0) f.gradient({0, 0, f.width(), 1}, outroColor.withAlpha(out), outroColor.withAlpha(out));
}

void LogoSequence::drawBackground(const VideoFrame& f, float t) const {
    float A = f.width();
    // The top of the sky drifts between blue and a soft pink.
    Color pink = Color::rgba8(255, 214, 232);
    Color top = Color::lerp(skyTop, pink, 0.5f - 0.5f * std::cos(t * 0.7f));
    f.gradient({0, 0, A, 1}, skyBottom, top);

    // Bubbles rising.
    const Color bubble[4] = {Color::rgba8(255, 236, 153), Color::rgba8(178, 242, 187), Color::rgba8(255, 200, 221),
                             Color::rgba8(208, 191, 255)};
    for (int i = 0; i < 12; ++i) {
        float x = hash(i, 0) * A;
        float speed = 0.04f + 0.06f * hash(i, 1);
        // The height wraps within -0.2 to 1.2. A bubble is at most 0.32 across, so the jump from
        // top to bottom happens outside the frame. With hash 0.5, speed 0.1 and t = 4, y is 1.1 -
        // 0.2 = 0.9.
        float y = std::fmod(hash(i, 2) * 1.4f + t * speed, 1.4f) - 0.2f;
        float s = 0.1f + 0.22f * hash(i, 3);
        x += 0.03f * std::sin(t * (0.8f + hash(i, 4)) + float(i));
        f.quad(soft_.get(), {x, y}, {s, s}, 0, bubble[i % 4].withAlpha(0.45f));
    }

    // Two hills rise from below.
    float rise = backOut(phase(t, 0.0f, 0.7f), 1.2f);
    // At rise 0 the quad's top edge is at -0.62 + 0.45 = -0.17, out of view; at rise 1 it is at
    // 0.23. The back curve swings a little past that before settling.
    f.quad(circle_.get(), {0.22f * A, -0.62f + 0.4f * rise}, {1.5f, 0.9f}, 0, Color::rgba8(183, 228, 168));
    f.quad(circle_.get(), {0.8f * A, -0.68f + 0.42f * rise}, {1.8f, 1.0f}, 0, Color::rgba8(158, 217, 143));
}

void LogoSequence::drawFace(const VideoFrame& f, float t) const {
    float A = f.width();
    float pop = backOut(phase(t, 0.35f, 0.6f), 2.2f);
    // Nothing is drawn until the pop begins at 0.35.
    if (pop <= 0) return;
    float bob = 0.012f * std::sin(t * 3.1f);
    // The same timing and amount as the zoom in drawTitle, so face and title grow together; change
    // both or neither.
    float zoom = 1 + 0.06f * smooth(phase(t, 4.9f, 0.6f));
    Vec2 c{A * 0.5f, 0.64f + bob};
    // Every size and offset below is multiplied by s, so the face scales as one piece around c.
    float s = pop * zoom;
    Color frame = faceColor;
    Color screen = Color::rgba8(237, 233, 254);
    Color ink = Color::rgba8(45, 38, 84);
    // Stand, then frame and screen.
    f.quad(rounded_.get(), {c.x, c.y - 0.2f * s}, {0.07f * s, 0.09f * s}, 0, darker(frame, 0.85f));
    f.quad(rounded_.get(), {c.x, c.y - 0.245f * s}, {0.2f * s, 0.035f * s}, 0, darker(frame, 0.85f));
    // The soft shadow goes over the stand but under the frame, shifted slightly right and down.
    f.quad(soft_.get(), {c.x + 0.012f * s, c.y - 0.015f * s}, {0.6f * s, 0.46f * s}, 0, Color(0, 0, 0, 0.12f));
    f.quad(rounded_.get(), c, {0.5f * s, 0.36f * s}, 0, frame);
    f.quad(rounded_.get(), {c.x, c.y + 0.01f * s}, {0.42f * s, 0.28f * s}, 0, screen);
    // Eyes blink twice; cheeks glow.
    auto blink = [&](float at) { float u = phase(t, at, 0.16f); return u > 0 && u < 1 ? std::fabs(1 - 2 * u) : 1.0f; };
    // Each blink runs from 1 to 0 and back in 0.16 seconds. The floor of 0.12 leaves a closed eye
    // as a thin line instead of letting it vanish.
    float eye = std::max(0.12f, blink(2.7f) * blink(4.3f));
    for (int side = -1; side <= 1; side += 2) {
        f.quad(circle_.get(), {c.x + side * 0.075f * s, c.y + 0.045f * s}, {0.05f * s, 0.05f * s * eye}, 0, ink);
        // The highlight is shifted to the right in both eyes, not mirrored like the rest.
        f.quad(circle_.get(), {c.x + side * 0.075f * s + 0.01f * s, c.y + 0.055f * s}, {0.015f * s, 0.015f * s * eye}, 0,
               Color::white());
        f.quad(soft_.get(), {c.x + side * 0.13f * s, c.y - 0.02f * s}, {0.07f * s, 0.04f * s}, 0,
               Color::rgba8(255, 143, 171, 150));
    }
    // A smile of dots, widening as the title lands.
    float grin = 0.6f + 0.4f * smooth(phase(t, 2.2f, 0.5f));
    for (int i = 0; i <= 8; ++i) {
        // The angles run from 1.15 to 1.85 pi, the lower part of an ellipse, so the ends curve
        // upwards. The middle dot, i = 4, sits at 1.5 pi, the lowest point.
        float a = kPi * (1.15f + 0.7f * float(i) / 8.0f);
        Vec2 p{c.x + std::cos(a) * 0.07f * s * grin, c.y - 0.005f * s + std::sin(a) * 0.05f * s * grin};
        f.quad(circle_.get(), p, {0.018f * s, 0.018f * s}, 0, ink);
    }
}

void LogoSequence::drawTitle(const VideoFrame& f, float t) const {
    if (letters_.empty()) return;
    float A = f.width();
    float h = 0.3f, gap = 0.004f;
    float total = 0;
    for (auto& l : letters_) total += l.aspect * h + gap;
    // The sum added a gap after the last letter too; taking it off keeps the title centred.
    total -= gap;
    if (total > 0.9f * A) {
        // Shrinks a long title to 90% of the width. With a total of 1.8 and a limit of 1.44 the
        // factor is 0.8, so h becomes 0.24. The total must be replaced last, since both factors
        // use it.
        h *= 0.9f * A / total;
        gap *= 0.9f * A / total;
        total = 0.9f * A;
    }
    float zoom = 1 + 0.06f * smooth(phase(t, 4.9f, 0.6f));
    // The left edge and each advance use the same zoom, so the row grows from its centre.
    float x = A * 0.5f - total * 0.5f * zoom;
    const float rest = 0.26f;
    int colorIndex = 0;
    for (size_t i = 0; i < letters_.size(); ++i) {
        const Letter& l = letters_[i];
        float w = l.aspect * h * zoom;
        float cx = x + w * 0.5f;
        // Advances before the checks below, so spaces and letters still to come keep their place.
        x += w + gap * zoom;
        if (!l.texture) continue;
        // Letters start 0.13 apart: the fifth, i = 4, starts at 1.62 and lands by 2.37.
        float start = 1.1f + 0.13f * float(i);
        float u = phase(t, start, 0.75f);
        if (u <= 0) continue;
        float fall = bounceOut(u);
        // Falls from 1.25, above the frame, to its resting height.
        float y = 1.25f + (rest - 1.25f) * fall;
        // After landing the letters ride a little wave.
        float wave = 0.025f * std::sin(6.0f * t - float(i) * 0.8f) * smooth(phase(t, 3.1f, 0.5f));
        y += wave;
        // A quick squash where the bounce touches down.
        float squash = u < 1 ? 0.14f * std::max(0.0f, 1 - std::fabs(u - 0.364f) * 12) : 0;
        // At the peak of the squash, u = 0.364, the letter is 1.14 times as wide and 0.86 times as
        // high.
        float sx = 1 + squash, sy = 1 - squash;
        float tilt = 8.0f * std::sin(2.2f * t + float(i)) * smooth(phase(t, 3.1f, 0.5f));
        // The index moves only for letters drawn, so spaces use up no colour. Letters start from
        // left to right, so each keeps its colour from frame to frame.
        Color c = letterColors.empty() ? Color::white() : letterColors[size_t(colorIndex++) % letterColors.size()];
        // Shadow on the ground, growing as the letter comes down.
        float sh = 0.4f + 0.6f * fall;
        // The shadow stays at ground height and ignores y; only its size and strength follow the
        // fall.
        f.quad(soft_.get(), {cx, rest - h * 0.3f * zoom}, {w * 1.1f * sh, 0.045f * sh}, 0, Color(0, 0, 0, 0.18f * sh));
        // A darker copy, shifted right and down, gives the letter depth. It has to be drawn before
        // the letter itself.
        f.quad(l.texture.get(), {cx + 0.01f, y - 0.01f}, {w * sx, h * zoom * sy}, tilt, darker(c, 0.55f).withAlpha(0.6f));
        f.quad(l.texture.get(), {cx, y}, {w * sx, h * zoom * sy}, tilt, c);
    }
}

void LogoSequence::drawSparkles(const VideoFrame& f, float t) const {
    float A = f.width();
    const Vec2 spots[7] = {{0.18f, 0.78f}, {0.82f, 0.8f}, {0.3f, 0.45f}, {0.7f, 0.47f},
                           {0.12f, 0.3f},  {0.88f, 0.33f}, {0.5f, 0.92f}};
    for (int i = 0; i < 7; ++i) {
        // The sparkles appear one after another, 0.15 apart, the last at 3.2.
        float u = phase(t, 2.3f + 0.15f * float(i), 0.4f);
        if (u <= 0) continue;
        // The pop overshoots, then the sine keeps the size moving between 0.55 and 1.05 of its
        // base.
        float s = 0.07f * backOut(u, 3) * (0.8f + 0.25f * std::sin(t * 5 + float(i)));
        Color c = i % 2 ? Color::rgba8(255, 210, 63) : Color::white();
        Vec2 p{spots[i].x * A, spots[i].y};
        f.quad(soft_.get(), p, {s * 2.2f, s * 2.2f}, 0, c.withAlpha(0.35f));
        f.quad(star_.get(), p, {s, s}, t * 40 + float(i) * 30, c);
    }
}

void LogoSequence::drawConfetti(const VideoFrame& f, float t) const {
    float A = f.width();
    if (t < 3.9f) return;
    for (int i = 0; i < 28; ++i) {
        // Pieces i and i + 14 start together, the first pair at 3.9 and the last at 4.55.
        float start = 3.9f + 0.05f * float(i % 14);
        float u = t - start;
        if (u <= 0) continue;
        float x = hash(i, 5) * A + 0.05f * std::sin(u * 3 + float(i));
        // Each piece starts just above the frame and falls 0.35 to 0.6 of its height per second;
        // below -0.1 it is skipped.
        float y = 1.08f - u * (0.35f + 0.25f * hash(i, 6));
        if (y < -0.1f) continue;
        Color c = letterColors.empty() ? Color::white() : letterColors[size_t(i) % letterColors.size()];
        float spin = u * (200 + 160 * hash(i, 7)) * (i % 2 ? 1.0f : -1.0f);
        // The height follows the cosine, so a piece seems to flip over as it spins; neighbours in
        // the sequence spin opposite ways.
        f.quad(rounded_.get(), {x, y}, {0.025f, 0.016f * std::fabs(std::cos(u * 4 + float(i)))}, spin, c);
    }
}

}  // namespace eng
