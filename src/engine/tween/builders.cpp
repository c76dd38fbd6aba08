#include <algorithm>
#include <cmath>

#include "engine/tween/tween.h"

namespace eng::tween {

namespace {

Tween make(Object* o, std::unique_ptr<Track> track, float duration) {
    if (!o) return {};
    return o->engine().system<Tweens>().create(std::move(track), duration, o, o->lifetime());
}

template <class T>
std::unique_ptr<Track> value(std::function<T()> get, std::function<void(T)> set, T end) {
    return std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end);
}

// One axis of a vector read and written through an object.
template <class Get, class Set>
Tween axis(Object* o, int a, float v, float duration, Get get, Set set) {
    if (!o) return {};
    return make(o,
                value<float>([o, a, get] { Vec3 p = get(o); return a == 0 ? p.x : a == 1 ? p.y : p.z; },
                             [o, a, get, set](float x) {
                                 Vec3 p = get(o);
                                 (a == 0 ? p.x : a == 1 ? p.y : p.z) = x;
                                 set(o, p);
                             },
                             v),
                duration);
}

auto worldPos = [](Object* o) { return o->position(); };
auto setWorldPos = [](Object* o, Vec3 p) { o->setPosition(p); };
auto localPos = [](Object* o) { return o->localPosition(); };
auto setLocalPos = [](Object* o, Vec3 p) { o->setLocalPosition(p); };
auto scaleOf = [](Object* o) { return o->localScale(); };
auto setScaleOf = [](Object* o, Vec3 s) { o->setLocalScale(s); };

class JumpTrack : public Track {
public:
    JumpTrack(Object* o, bool local, Vec3 end, float power, int jumps)
        : o_(o), local_(local), end_(end), power_(power), jumps_(std::max(1, jumps)) {}
    void start() override {
        Vec3 cur = local_ ? o_->localPosition() : o_->position();
        if (from_) {
            start_ = relative_ ? cur + end_ : end_;
            target_ = cur;
        } else {
            start_ = cur;
            target_ = relative_ ? cur + end_ : end_;
        }
    }
    void apply(float u) override {
        Vec3 p = Vec3::lerp(start_, target_, u);
        float f = std::clamp(u, 0.0f, 1.0f) * float(jumps_);
        float frac = f - std::floor(f);
        p.y += power_ * 4 * frac * (1 - frac);
        if (local_) o_->setLocalPosition(p);
        else o_->setPosition(p);
    }
    void setRelative(bool r) override { relative_ = r; }
    void setFrom(bool f) override { from_ = f; }

private:
    Object* o_;
    bool local_;
    Vec3 end_, start_, target_;
    float power_;
    int jumps_;
    bool relative_ = false, from_ = false;
};

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.length() < 1e-6f) return {};
    Vec3 r = Vec3::cross(up, f).normalized();
    if (r.length() < 1e-6f) r = Vec3::cross({0, 0, -1}, f).normalized();
    if (r.length() < 1e-6f) r = {1, 0, 0};
    Vec3 u = Vec3::cross(f, r);
    // Columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        float s = std::sqrt(tr + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

class RotateTrack : public Track {
public:
    RotateTrack(Object* o, bool local, Vec3 euler, RotateMode mode) : o_(o), local_(local), euler_(euler), mode_(mode) {}
    // Looks at a world point, read when the tween starts.
    RotateTrack(Object* o, Vec3 point, Vec3 up) : o_(o), local_(false), mode_(RotateMode::Fast), look_(true), point_(point), up_(up) {}

    void start() override {
        Quat cur = local_ ? o_->localRotation() : o_->rotation();
        Vec3 curE = cur.eulerAngles();
        Quat endQ;
        Vec3 endE;
        if (look_) {
            endQ = lookRotation(point_ - o_->position(), up_);
            endE = endQ.eulerAngles();
        } else if (mode_ == RotateMode::WorldAxisAdd || mode_ == RotateMode::LocalAxisAdd) {
            endE = euler_;
        } else {
            endE = relative_ ? curE + euler_ : euler_;
            endQ = Quat::euler(endE);
        }
        if (mode_ == RotateMode::WorldAxisAdd || mode_ == RotateMode::LocalAxisAdd) {
            base_ = cur;
            fromE_ = from_ ? endE : Vec3{};
            toE_ = from_ ? Vec3{} : endE;
            return;
        }
        startQ_ = from_ ? endQ : cur;
        endQ_ = from_ ? cur : endQ;
        startE_ = from_ ? endE : curE;
        endE_ = from_ ? curE : endE;
    }
    void apply(float u) override {
        Quat q;
        switch (mode_) {
            case RotateMode::Fast: q = Quat::slerp(startQ_, endQ_, u); break;
            case RotateMode::FastBeyond360: q = Quat::euler(Vec3::lerp(startE_, endE_, u)); break;
            case RotateMode::WorldAxisAdd: q = Quat::euler(Vec3::lerp(fromE_, toE_, u)) * base_; break;
            case RotateMode::LocalAxisAdd: q = base_ * Quat::euler(Vec3::lerp(fromE_, toE_, u)); break;
        }
        if (local_) o_->setLocalRotation(q);
        else o_->setRotation(q);
    }
    void setRelative(bool r) override { relative_ = r; }
    void setFrom(bool f) override { from_ = f; }

private:
    Object* o_;
    bool local_;
    Vec3 euler_;
    RotateMode mode_;
    bool look_ = false;
    Vec3 point_, up_;
    Quat startQ_, endQ_, base_;
    Vec3 startE_, endE_, fromE_, toE_;
    bool relative_ = false, from_ = false;
};

class ShakeTrack : public Track {
public:
    ShakeTrack(Object* o, bool rotation, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut)
        : o_(o), rotation_(rotation), duration_(duration), strength_(strength), vibrato_(std::max(1, vibrato)),
          randomness_(std::clamp(randomness, 0.0f, 180.0f)), fadeOut_(fadeOut) {}

    void start() override {
        Random& rnd = o_->engine().random();
        startPos_ = o_->localPosition();
        startRot_ = o_->localRotation();
        int n = std::max(2, int(std::lround(float(vibrato_) * duration_)));
        points_.assign(1, Vec3{});
        float ang = rnd.range(0.0f, 360.0f);
        float sign = 1;
        for (int i = 1; i < n; ++i) {
            float fade = fadeOut_ ? 1 - float(i) / float(n) : 1;
            float r = ang * kDeg2Rad;
            float mag = 1 - rnd.range(0.0f, randomness_ / 180.0f) * 0.5f;
            Vec3 off;
            if (rotation_) {
                off = strength_ * (fade * sign * mag);
            } else {
                off = {std::cos(r) * strength_.x * fade, std::sin(r) * strength_.y * fade, strength_.z * fade * sign * mag};
            }
            points_.push_back(off);
            ang += 180 + rnd.range(-randomness_, randomness_);
            sign = -sign;
        }
        points_.push_back({});
    }
    void apply(float u) override {
        float f = std::clamp(u, 0.0f, 1.0f) * float(points_.size() - 1);
        size_t i = std::min(size_t(f), points_.size() - 2);
        Vec3 off = Vec3::lerp(points_[i], points_[i + 1], f - float(i));
        if (rotation_) o_->setLocalRotation(startRot_ * Quat::euler(off));
        else o_->setLocalPosition(startPos_ + off);
    }

private:
    Object* o_;
    bool rotation_;
    float duration_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    Vec3 startPos_;
    Quat startRot_;
    std::vector<Vec3> points_;
};

}  // namespace

Tween moveTo(Object* o, Vec3 to, float duration) {
    if (!o) return {};
    return make(o, value<Vec3>([o] { return o->position(); }, [o](Vec3 p) { o->setPosition(p); }, to), duration);
}
Tween moveX(Object* o, float x, float d) { return axis(o, 0, x, d, worldPos, setWorldPos); }
Tween moveY(Object* o, float y, float d) { return axis(o, 1, y, d, worldPos, setWorldPos); }
Tween moveZ(Object* o, float z, float d) { return axis(o, 2, z, d, worldPos, setWorldPos); }

Tween localMoveTo(Object* o, Vec3 to, float duration) {
    if (!o) return {};
    return make(o, value<Vec3>([o] { return o->localPosition(); }, [o](Vec3 p) { o->setLocalPosition(p); }, to),
                duration);
}
Tween localMoveX(Object* o, float x, float d) { return axis(o, 0, x, d, localPos, setLocalPos); }
Tween localMoveY(Object* o, float y, float d) { return axis(o, 1, y, d, localPos, setLocalPos); }
Tween localMoveZ(Object* o, float z, float d) { return axis(o, 2, z, d, localPos, setLocalPos); }

Tween jumpTo(Object* o, Vec3 to, float power, int jumps, float duration) {
    return make(o, std::make_unique<JumpTrack>(o, false, to, power, jumps), duration);
}
Tween localJumpTo(Object* o, Vec3 to, float power, int jumps, float duration) {
    return make(o, std::make_unique<JumpTrack>(o, true, to, power, jumps), duration);
}

Tween rotateTo(Object* o, Vec3 euler, float duration, RotateMode mode) {
    return make(o, std::make_unique<RotateTrack>(o, false, euler, mode), duration);
}
Tween localRotateTo(Object* o, Vec3 euler, float duration, RotateMode mode) {
    return make(o, std::make_unique<RotateTrack>(o, true, euler, mode), duration);
}
Tween lookAt(Object* o, Vec3 worldPoint, float duration, Vec3 up) {
    return make(o, std::make_unique<RotateTrack>(o, worldPoint, up), duration);
}

Tween scaleTo(Object* o, Vec3 to, float duration) {
    if (!o) return {};
    return make(o, value<Vec3>([o] { return o->localScale(); }, [o](Vec3 s) { o->setLocalScale(s); }, to), duration);
}
Tween scaleTo(Object* o, float uniform, float duration) { return scaleTo(o, Vec3{uniform, uniform, uniform}, duration); }
Tween scaleX(Object* o, float x, float d) { return axis(o, 0, x, d, scaleOf, setScaleOf); }
Tween scaleY(Object* o, float y, float d) { return axis(o, 1, y, d, scaleOf, setScaleOf); }
Tween scaleZ(Object* o, float z, float d) { return axis(o, 2, z, d, scaleOf, setScaleOf); }

Tween shakePosition(Object* o, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    return make(o, std::make_unique<ShakeTrack>(o, false, duration, strength, vibrato, randomness, fadeOut), duration)
        .setEase(Ease::Linear);
}
Tween shakePosition(Object* o, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return shakePosition(o, duration, Vec3{strength, strength, 0}, vibrato, randomness, fadeOut);
}
Tween shakeRotation(Object* o, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    return make(o, std::make_unique<ShakeTrack>(o, true, duration, strength, vibrato, randomness, fadeOut), duration)
        .setEase(Ease::Linear);
}
Tween shakeRotation(Object* o, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return shakeRotation(o, duration, Vec3{0, 0, strength}, vibrato, randomness, fadeOut);
}

Tween valueTo(Engine& e, float from, float to, float duration, std::function<void(float)> set) {
    struct Range : Track {
        float a, b;
        std::function<void(float)> set;
        void start() override {}
        void apply(float u) override {
            if (set) set(a + (b - a) * u);
        }
    };
    auto t = std::make_unique<Range>();
    t->a = from;
    t->b = to;
    t->set = std::move(set);
    return e.system<Tweens>().create(std::move(t), duration, nullptr, nullptr);
}

Tween delayedCall(Engine& e, float delay, std::function<void()> fn) {
    return e.system<Tweens>().create(nullptr, 0, nullptr, nullptr).setDelay(delay).setEase(Ease::Linear).onComplete(std::move(fn));
}

Sequence sequence(Engine& e) { return e.system<Tweens>().createSequence(); }

int kill(Object* o, bool complete) { return o ? o->engine().system<Tweens>().kill(static_cast<const void*>(o), complete) : 0; }
int kill(Component* c, bool complete) {
    return c ? c->engine().system<Tweens>().kill(static_cast<const void*>(c), complete) : 0;
}
int complete(Object* o) { return o ? o->engine().system<Tweens>().complete(static_cast<const void*>(o)) : 0; }
int complete(Component* c) { return c ? c->engine().system<Tweens>().complete(static_cast<const void*>(c)) : 0; }
int pause(Object* o) { return o ? o->engine().system<Tweens>().pause(static_cast<const void*>(o)) : 0; }
int play(Object* o) { return o ? o->engine().system<Tweens>().play(static_cast<const void*>(o)) : 0; }
bool isTweening(Object* o) { return o && o->engine().system<Tweens>().isTweening(static_cast<const void*>(o)); }
bool isTweening(Component* c) { return c && c->engine().system<Tweens>().isTweening(static_cast<const void*>(c)); }

}  // namespace eng::tween
