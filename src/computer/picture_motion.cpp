#include "computer/picture_motion.h"

#include <cmath>

namespace computer::motion {

namespace {

enum class Kind { Scale, Rock, Slide, PopIn };

class PictureMotion : public eng::Component {
public:
    Kind kind = Kind::Scale;
    Ease curve = Ease::Linear;
    float from = 0, to = 1, duration = 1, delay = 0;
    bool loop = true;
    double elapsed = 0;

    void update() override {
        elapsed += engine().time().deltaTime;
        double t = elapsed - delay;
        if (t < 0) return;
        float p;
        if (loop) {
            double cycle = std::fmod(t, 2.0 * duration);
            bool back = cycle > duration;
            float f = float((back ? cycle - duration : cycle) / duration);
            p = back ? 1 - f : f;
        } else {
            p = duration > 0 ? float(std::min(1.0, t / duration)) : 1;
        }
        float v = from + (to - from) * ease(curve, p);
        eng::Object& o = object();
        switch (kind) {
            case Kind::Scale:
            case Kind::PopIn: o.setLocalScale(v); break;
            case Kind::Rock: o.setLocalEuler({0, 0, v}); break;
            case Kind::Slide: {
                eng::Vec3 pos = o.localPosition();
                pos.x = v;
                o.setLocalPosition(pos);
                break;
            }
        }
        if (!loop && p >= 1) engine().destroy(this);
    }
};

PictureMotion* start(eng::Object& o, Kind kind, float from, float to, float duration, Ease e, bool loop) {
    auto* m = o.add<PictureMotion>();
    m->kind = kind;
    m->from = from;
    m->to = to;
    m->duration = duration > 0 ? duration : 1e-3f;
    m->curve = e;
    m->loop = loop;
    return m;
}

float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float ease(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::OutBounce: return outBounce(t);
    }
    return t;
}

void kill(eng::Object& o) {
    for (auto* m : o.getAll<PictureMotion>()) o.engine().destroy(m);
}

bool moving(const eng::Object& o) { return o.get<PictureMotion>() != nullptr; }

void pulseScale(eng::Object& o, float to, float duration, Ease e) {
    start(o, Kind::Scale, o.localScale().x, to, duration, e, true);
}

void rock(eng::Object& o, float from, float to, float duration, Ease e) {
    o.setLocalEuler({0, 0, from});
    start(o, Kind::Rock, from, to, duration, e, true);
}

void slideX(eng::Object& o, float from, float to, float duration, Ease e) {
    start(o, Kind::Slide, from, to, duration, e, true);
}

void popIn(eng::Object& o, float delay, float duration, Ease e) {
    o.setLocalScale(0.0f);
    start(o, Kind::PopIn, 0, 1, duration, e, false)->delay = delay;
}

}  // namespace computer::motion
