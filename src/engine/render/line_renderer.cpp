#include "engine/render/line_renderer.h"

#include <cmath>

namespace eng {

void LineRenderer::setPositionCount(int n) {
    if (n < 0) n = 0;
    Vec3 fill = points_.empty() ? Vec3{} : points_.back();
    points_.resize(size_t(n), fill);
}

Vec3 LineRenderer::getPosition(int i) const { return i >= 0 && i < int(points_.size()) ? points_[size_t(i)] : Vec3{}; }

void LineRenderer::setPosition(int i, Vec3 p) {
    if (i >= 0 && i < int(points_.size())) points_[size_t(i)] = p;
}

Color LineRenderer::colorAt(float t) const {
    Color c = gradient_.empty() ? Color::lerp(startColor_, endColor_, clamp01(t)) : gradient_.evaluate(t);
    return c * tint_;
}

std::vector<Vec3> LineRenderer::worldPoints() const {
    if (world_) return points_;
    std::vector<Vec3> out;
    out.reserve(points_.size());
    const Mat4& m = object().localToWorld();
    for (auto& p : points_) out.push_back(m.point(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    Bounds b;
    float w = std::max(startWidth_, endWidth_) * 0.5f;
    for (Vec3 p : worldPoints()) {
        b.encapsulate(p - Vec3{w, w, 0});
        b.encapsulate(p + Vec3{w, w, 0});
    }
    return b;
}

namespace {

Vec2 perp(Vec2 d) { return {-d.y, d.x}; }

}  // namespace

void LineRenderer::buildMesh(std::vector<Vertex>& V, std::vector<int>& I) const {
    V.clear();
    I.clear();
    std::vector<Vec3> P = worldPoints();
    // Drop repeated points: they have no direction.
    std::vector<Vec3> pts;
    for (auto& p : P)
        if (pts.empty() || (p.xy() - pts.back().xy()).sqrLength() > 1e-12f) pts.push_back(p);
    bool closed = loop_ && pts.size() > 2;
    if (closed) pts.push_back(pts.front());
    size_t n = pts.size();
    if (n == 0) return;

    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + (pts[i].xy() - pts[i - 1].xy()).length();
    float total = along.back();
    auto tAt = [&](size_t i) { return total > 0 ? along[i] / total : 0.0f; };
    auto widthAt = [&](float t) {
        return std::max(0.0f, lerp(startWidth_, endWidth_, t) * (widthCurve_.empty() ? 1.0f : widthCurve_.evaluate(t)));
    };
    auto uAt = [&](size_t i) {
        if (texMode_ == LineTextureMode::Tile) {
            float w = std::max(1e-4f, widthAt(tAt(i)));
            return along[i] / w;
        }
        return tAt(i);
    };
    auto fan = [&](Vec3 centre, float radius, float a0, float a1, int steps, Color c, float u) {
        // Triangles from the centre over the arc a0..a1 (radians).
        int base = int(V.size());
        V.push_back({centre, c, {u, 0.5f}});
        for (int k = 0; k <= steps; ++k) {
            float a = a0 + (a1 - a0) * float(k) / float(steps);
            V.push_back({centre + Vec3{std::cos(a) * radius, std::sin(a) * radius, 0}, c,
                         {u, 0.5f - 0.5f * std::sin(a - a0)}});
            if (k > 0) {
                I.push_back(base);
                I.push_back(base + k);
                I.push_back(base + k + 1);
            }
        }
    };

    if (n == 1) {
        // A single point shows as a dot when the ends are round.
        if (cap_ > 0) fan(pts[0], widthAt(0) * 0.5f, 0, 2 * kPi, std::max(6, cap_ * 2), colorAt(0), 0);
        return;
    }

    // One quad per segment.
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 d = (pts[i + 1].xy() - pts[i].xy()).normalized();
        Vec2 nrm = perp(d);
        float t0 = tAt(i), t1 = tAt(i + 1);
        float h0 = widthAt(t0) * 0.5f, h1 = widthAt(t1) * 0.5f;
        Color c0 = colorAt(t0), c1 = colorAt(t1);
        float u0 = uAt(i), u1 = uAt(i + 1);
        int b = int(V.size());
        V.push_back({pts[i] + Vec3(nrm * h0), c0, {u0, 0}});
        V.push_back({pts[i] - Vec3(nrm * h0), c0, {u0, 1}});
        V.push_back({pts[i + 1] - Vec3(nrm * h1), c1, {u1, 1}});
        V.push_back({pts[i + 1] + Vec3(nrm * h1), c1, {u1, 0}});
        for (int k : {0, 1, 2, 0, 2, 3}) I.push_back(b + k);
    }

    // Joints: round (with corner vertices) or mitred.
    auto joint = [&](size_t i, Vec2 dIn, Vec2 dOut) {
        float cross = dIn.x * dOut.y - dIn.y * dOut.x;
        if (std::fabs(cross) < 1e-5f && Vec2::dot(dIn, dOut) > 0) return;
        float t = tAt(i), h = widthAt(t) * 0.5f;
        Color c = colorAt(t);
        Vec2 nIn = perp(dIn), nOut = perp(dOut);
        // The outer side is opposite the turn.
        float side = cross > 0 ? -1.0f : 1.0f;
        Vec2 a = nIn * side, b = nOut * side;
        if (corner_ > 0) {
            float a0 = std::atan2(a.y, a.x), a1 = std::atan2(b.y, b.x);
            float diff = a1 - a0;
            while (diff > kPi) diff -= 2 * kPi;
            while (diff < -kPi) diff += 2 * kPi;
            fan(pts[i], h, a0, a0 + diff, corner_ + 1, c, uAt(i));
        } else {
            Vec2 bis = (a + b).normalized();
            float cosHalf = Vec2::dot(bis, a);
            int base = int(V.size());
            V.push_back({pts[i], c, {uAt(i), 0.5f}});
            V.push_back({pts[i] + Vec3(a * h), c, {uAt(i), 0}});
            V.push_back({pts[i] + Vec3(b * h), c, {uAt(i), 0}});
            I.insert(I.end(), {base, base + 1, base + 2});
            if (cosHalf > 0.25f) {  // mitre unless the corner is very sharp
                V.push_back({pts[i] + Vec3(bis * (h / cosHalf)), c, {uAt(i), 0}});
                I.insert(I.end(), {base + 1, base + 3, base + 2});
            }
        }
    };
    for (size_t i = 1; i + 1 < n; ++i)
        joint(i, (pts[i].xy() - pts[i - 1].xy()).normalized(), (pts[i + 1].xy() - pts[i].xy()).normalized());
    if (closed) {
        joint(0, (pts[n - 1].xy() - pts[n - 2].xy()).normalized(), (pts[1].xy() - pts[0].xy()).normalized());
        return;
    }
    if (cap_ > 0) {
        Vec2 d0 = (pts[1].xy() - pts[0].xy()).normalized();
        Vec2 d1 = (pts[n - 1].xy() - pts[n - 2].xy()).normalized();
        float a0 = std::atan2(d0.x, -d0.y);  // the start normal, turning backwards
        fan(pts[0], widthAt(0) * 0.5f, a0, a0 + kPi, cap_ + 1, colorAt(0), uAt(0));
        float a1 = std::atan2(-d1.x, d1.y);
        fan(pts[n - 1], widthAt(1) * 0.5f, a1, a1 + kPi, cap_ + 1, colorAt(1), uAt(n - 1));
    }
}

void LineRenderer::draw(DrawContext& ctx) {
    buildMesh(meshV_, meshI_);
    if (meshI_.empty()) return;
    ctx.triangles(texture_.get(), meshV_, meshI_, blend_);
}

}  // namespace eng
