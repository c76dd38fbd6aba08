#pragma once
// The capital letters as strokes in writing order and direction. Every picture and collider of the
// tracing game is made from this one table (the pale track, the filled letter, the checkpoints and
// the guide dots), so that they cannot disagree. Units: a letter 4.6 high, centred on the origin.
#include <vector>

#include "engine/core/math.h"

namespace tracing {

inline constexpr float LETTER_HEIGHT = 4.6f;

// One piece of a stroke: a straight line to `to`, or an elliptic arc about `centre` from angle a0 to
// a1 (degrees, counterclockwise when a1 > a0).
struct StrokePiece {
    enum Kind { Line, Arc } kind = Line;
    eng::Vec2 from{}, to{};     // Line
    eng::Vec2 centre{}, radii{};  // Arc
    float a0 = 0, a1 = 0;
};

struct StrokeShape {
    std::vector<StrokePiece> pieces;
};

struct LetterShape {
    char letter = 'A';
    std::vector<StrokeShape> strokes;
};

// The 26 letters, A to Z.
const std::vector<LetterShape>& letterShapes();

// A stroke as a polyline with points no farther apart than `step`.
std::vector<eng::Vec2> strokePath(const StrokeShape& stroke, float step = 0.1f);
float pathLength(const std::vector<eng::Vec2>& path);
// Points along the path, evenly spaced as near `spacing` as fits (between 3/4 and 5/4 of it on
// paths longer than 1.5 spacings), the first on the start and the last on the end (at least two).
std::vector<eng::Vec2> evenPoints(const std::vector<eng::Vec2>& path, float spacing);

}  // namespace tracing
