#include "computer/tracing/letter_shapes.h"

#include <algorithm>
#include <cmath>

namespace tracing {

namespace {

using eng::Vec2;

StrokePiece line(Vec2 a, Vec2 b) {
    StrokePiece p;
    p.kind = StrokePiece::Line;
    p.from = a;
    p.to = b;
    return p;
}

StrokePiece arc(Vec2 c, Vec2 r, float a0, float a1) {
    StrokePiece p;
    p.kind = StrokePiece::Arc;
    p.centre = c;
    p.radii = r;
    p.a0 = a0;
    p.a1 = a1;
    return p;
}

StrokeShape S(std::vector<StrokePiece> pieces) { return {std::move(pieces)}; }

constexpr float T = 2.3f, B = -2.3f;  // top and bottom

// Sharp corners are where one stroke ends and the next begins: a finger going back along its own
// line is what the game wipes, so no stroke turns back on itself.
std::vector<LetterShape> makeShapes() {
    // Round letters leave a gap of about a finger between their end and their start, so that the
    // start point belongs to the first checkpoint alone.
    const Vec2 O{2.0f, 2.3f};
    return {
        {'A', {S({line({0, T}, {-1.7f, B})}), S({line({0, T}, {1.7f, B})}), S({line({-0.95f, -0.5f}, {0.95f, -0.5f})})}},
        {'B',
         {S({line({-1.4f, T}, {-1.4f, B})}),
          S({line({-1.4f, T}, {0.1f, T}), arc({0.1f, 1.15f}, {1.15f, 1.15f}, 90, -90), line({0.1f, 0}, {-1.4f, 0})}),
          S({line({-1.4f, 0}, {0.3f, 0}), arc({0.3f, -1.15f}, {1.15f, 1.15f}, 90, -90), line({0.3f, B}, {-1.4f, B})})}},
        {'C', {S({arc({0.3f, 0}, {1.9f, 2.3f}, 45, 315)})}},
        {'D',
         {S({line({-1.5f, T}, {-1.5f, B})}),
          S({line({-1.5f, T}, {-0.4f, T}), arc({-0.4f, 0}, {1.9f, 2.3f}, 90, -90), line({-0.4f, B}, {-1.5f, B})})}},
        {'E',
         {S({line({-1.3f, T}, {-1.3f, B})}), S({line({-1.3f, T}, {1.4f, T})}), S({line({-1.3f, 0}, {1.0f, 0})}),
          S({line({-1.3f, B}, {1.4f, B})})}},
        {'F', {S({line({-1.2f, T}, {-1.2f, B})}), S({line({-1.2f, T}, {1.5f, T})}), S({line({-1.2f, 0}, {1.1f, 0})})}},
        {'G', {S({arc({0.1f, 0}, {1.9f, 2.3f}, 45, 360)}), S({line({0.4f, 0}, {2.0f, 0})})}},
        {'H', {S({line({-1.5f, T}, {-1.5f, B})}), S({line({1.5f, T}, {1.5f, B})}), S({line({-1.5f, 0}, {1.5f, 0})})}},
        {'I', {S({line({0, T}, {0, B})}), S({line({-1.2f, T}, {1.2f, T})}), S({line({-1.2f, B}, {1.2f, B})})}},
        {'J', {S({line({1.0f, T}, {1.0f, -1.1f}), arc({-0.2f, -1.1f}, {1.2f, 1.2f}, 0, -180)})}},
        {'K',
         {S({line({-1.3f, T}, {-1.3f, B})}), S({line({1.4f, T}, {-1.3f, -0.2f})}), S({line({-0.5f, 0.55f}, {1.5f, B})})}},
        {'L', {S({line({-1.2f, T}, {-1.2f, B})}), S({line({-1.2f, B}, {1.4f, B})})}},
        {'M',
         {S({line({-1.8f, B}, {-1.8f, T})}), S({line({-1.8f, T}, {0, -0.6f})}), S({line({0, -0.6f}, {1.8f, T})}),
          S({line({1.8f, T}, {1.8f, B})})}},
        {'N', {S({line({-1.5f, B}, {-1.5f, T})}), S({line({-1.5f, T}, {1.5f, B})}), S({line({1.5f, B}, {1.5f, T})})}},
        {'O', {S({arc({0, 0}, O, 90, 430)})}},
        {'P',
         {S({line({-1.4f, T}, {-1.4f, B})}),
          S({line({-1.4f, T}, {0.1f, T}), arc({0.1f, 1.1f}, {1.2f, 1.2f}, 90, -90), line({0.1f, -0.1f}, {-1.4f, -0.1f})})}},
        {'Q', {S({arc({0, 0.1f}, {2.0f, 2.2f}, 90, 430)}), S({line({0.4f, -0.9f}, {1.9f, -2.4f})})}},
        {'R',
         {S({line({-1.4f, T}, {-1.4f, B})}),
          S({line({-1.4f, T}, {0.1f, T}), arc({0.1f, 1.1f}, {1.2f, 1.2f}, 90, -90), line({0.1f, -0.1f}, {-1.4f, -0.1f})}),
          S({line({-0.2f, -0.1f}, {1.6f, B})})}},
        {'S', {S({arc({0, 1.15f}, {1.5f, 1.15f}, 30, 270), arc({0, -1.15f}, {1.5f, 1.15f}, 90, -210)})}},
        {'T', {S({line({0, T}, {0, B})}), S({line({-1.7f, T}, {1.7f, T})})}},
        {'U', {S({line({-1.5f, T}, {-1.5f, -0.8f}), arc({0, -0.8f}, {1.5f, 1.5f}, 180, 360), line({1.5f, -0.8f}, {1.5f, T})})}},
        {'V', {S({line({-1.8f, T}, {0, B})}), S({line({0, B}, {1.8f, T})})}},
        {'W',
         {S({line({-2.0f, T}, {-1.0f, B})}), S({line({-1.0f, B}, {0, 1.0f})}), S({line({0, 1.0f}, {1.0f, B})}),
          S({line({1.0f, B}, {2.0f, T})})}},
        {'X', {S({line({-1.6f, T}, {1.6f, B})}), S({line({1.6f, T}, {-1.6f, B})})}},
        {'Y', {S({line({-1.7f, T}, {0, 0})}), S({line({1.7f, T}, {0, 0})}), S({line({0, 0}, {0, B})})}},
        {'Z', {S({line({-1.6f, T}, {1.6f, T})}), S({line({1.6f, T}, {-1.6f, B})}), S({line({-1.6f, B}, {1.6f, B})})}},
    };
}

}  // namespace

const std::vector<LetterShape>& letterShapes() {
    static const std::vector<LetterShape> shapes = makeShapes();
    return shapes;
}

std::vector<Vec2> strokePath(const StrokeShape& stroke, float step) {
    std::vector<Vec2> out;
    auto add = [&](Vec2 p) {
        if (out.empty() || (p - out.back()).sqrLength() > 1e-8f) out.push_back(p);
    };
    for (const StrokePiece& piece : stroke.pieces) {
        if (piece.kind == StrokePiece::Line) {
            float len = (piece.to - piece.from).length();
            int n = std::max(1, int(std::ceil(len / step)));
            for (int k = 0; k <= n; ++k) add(piece.from + (piece.to - piece.from) * (float(k) / float(n)));
        } else {
            float sweep = (piece.a1 - piece.a0) * eng::kPi / 180.0f;
            float len = std::fabs(sweep) * std::max(piece.radii.x, piece.radii.y);
            int n = std::max(2, int(std::ceil(len / step)));
            for (int k = 0; k <= n; ++k) {
                float a = piece.a0 * eng::kPi / 180.0f + sweep * float(k) / float(n);
                add(piece.centre + Vec2{std::cos(a) * piece.radii.x, std::sin(a) * piece.radii.y});
            }
        }
    }
    return out;
}

float pathLength(const std::vector<Vec2>& path) {
    float len = 0;
    for (size_t i = 1; i < path.size(); ++i) len += (path[i] - path[i - 1]).length();
    return len;
}

std::vector<Vec2> evenPoints(const std::vector<Vec2>& path, float spacing) {
    if (path.empty()) return {};
    float total = pathLength(path);
    int n = std::max(1, int(std::lround(total / std::max(spacing, 1e-3f))));
    std::vector<Vec2> out;
    float step = total / float(n);
    size_t seg = 1;
    float walked = 0;  // length up to path[seg - 1]
    for (int k = 0; k <= n; ++k) {
        float want = step * float(k);
        while (seg + 1 < path.size() && walked + (path[seg] - path[seg - 1]).length() < want) {
            walked += (path[seg] - path[seg - 1]).length();
            ++seg;
        }
        if (path.size() == 1) {
            out.push_back(path[0]);
            continue;
        }
        float segLen = (path[seg] - path[seg - 1]).length();
        float t = segLen > 0 ? std::clamp((want - walked) / segLen, 0.0f, 1.0f) : 0.0f;
        out.push_back(path[seg - 1] + (path[seg] - path[seg - 1]) * t);
    }
    return out;
}

}  // namespace tracing
