#pragma once
// Tweens: values animated over time with an ease, a delay, loops and callbacks, alone or in
// sequences. Built with the functions of eng::tween, configured through the returned handle:
//   tween::moveTo(obj, {1, 2, 0}, 0.5f).setEase(Ease::OutBack).setDelay(0.1f).onComplete([] {...});
// Tweens run at Phase::Tweens in game time (unscaled on request; a time scale of 0 freezes them).
// A tween with a target (object or component) dies silently with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/tween/ease.h"

namespace eng {

enum class LoopType { Restart, Yoyo, Incremental };
// Fast: the shortest way to the angles; FastBeyond360: every degree of the given angles (full
// turns); WorldAxisAdd/LocalAxisAdd: the angles are added about world or local axes.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

class Tweens;
class Tween;
namespace detail {
struct TweenSlot;
}

namespace tween {

// What a tween animates: reads its start values when the tween starts, then writes each frame.
class Track {
public:
    virtual ~Track() = default;
    virtual void start() = 0;
    // u: eased progress 0..1 (beyond it for overshooting eases), plus completed loops for
    // incremental loops.
    virtual void apply(float u) = 0;
    virtual void setRelative(bool) {}
    virtual void setFrom(bool) {}
};

namespace ops {
inline float add(float a, float b) { return a + b; }
inline float sub(float a, float b) { return a - b; }
inline float mul(float a, float s) { return a * s; }
inline Vec2 add(Vec2 a, Vec2 b) { return a + b; }
inline Vec2 sub(Vec2 a, Vec2 b) { return a - b; }
inline Vec2 mul(Vec2 a, float s) { return a * s; }
inline Vec3 add(Vec3 a, Vec3 b) { return a + b; }
inline Vec3 sub(Vec3 a, Vec3 b) { return a - b; }
inline Vec3 mul(Vec3 a, float s) { return a * s; }
inline Color add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline Color sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
inline Color mul(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
}  // namespace ops

// A value read and written through two functions.
template <class T>
class ValueTrack : public Track {
public:
    ValueTrack(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}
    void start() override {
        T cur = get_();
        if (from_) {
            start_ = relative_ ? ops::add(cur, end_) : end_;
            target_ = cur;
        } else {
            start_ = cur;
            target_ = relative_ ? ops::add(cur, end_) : end_;
        }
        change_ = ops::sub(target_, start_);
    }
    void apply(float u) override { set_(ops::add(start_, ops::mul(change_, u))); }
    void setRelative(bool r) override { relative_ = r; }
    void setFrom(bool f) override { from_ = f; }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T end_, start_{}, target_{}, change_{};
    bool relative_ = false, from_ = false;
};

}  // namespace tween

// A handle on a tween or sequence; every call on a dead one does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    bool isActive() const;    // alive (not killed, not finished and discarded)
    bool isPlaying() const;   // alive, not paused, not complete
    bool isPaused() const;
    bool isComplete() const;
    bool isStarted() const;   // past its delay at least once
    // Seconds of one loop, or of all loops (-1 loops: of one loop).
    float duration(bool includeLoops = true) const;
    float delay() const;
    float elapsed() const;    // seconds since it began, including the delay
    int completedLoops() const;
    int loops() const;
    const std::string& id() const;

    void pause();
    void play();
    void togglePause();
    // From the beginning (with the delay, unless told otherwise), playing.
    void restart(bool includeDelay = true);
    // Back to the beginning, paused.
    void rewind();
    // Ends it; with complete, it first jumps to its end and fires its completion.
    void kill(bool complete = false);
    // Jumps to the end now, firing its completion (tweens that loop for ever ignore it).
    void complete();
    // Plays to the given time (seconds from the start, delay included) at once.
    void gotoTime(float t);

    bool operator==(const TweenHandle& o) const { return sys_ == o.sys_ && index_ == o.index_ && gen_ == o.gen_; }
    explicit operator bool() const { return isActive(); }

protected:
    friend class Tweens;
    friend class Sequence;
    TweenHandle(Tweens* s, uint32_t i, uint32_t g) : sys_(s), index_(i), gen_(g) {}
    detail::TweenSlot* slot() const;
    void setEaseImpl(Ease e, EaseParams p);
    void setEaseFunction(EaseFunction f);
    void setDelayImpl(float s);
    void setLoopsImpl(int n, LoopType t);
    void setUnscaledImpl(bool u);
    void setTimeScaleImpl(float s);
    void setAutoKillImpl(bool a);
    void setIdImpl(std::string id);
    void setTargetImpl(const void* key, std::shared_ptr<Lifetime> life);
    void setRelativeImpl(bool r);
    void setFromImpl();
    void setPausedImpl(bool p);
    enum class Callback { Start, Play, Update, StepComplete, Complete, Kill };
    void setCallback(Callback which, std::function<void()> fn);

    Tweens* sys_ = nullptr;
    uint32_t index_ = 0, gen_ = 0;
};

// The fluent settings, returning the handle itself.
template <class Self>
class TweenOps : public TweenHandle {
public:
    using TweenHandle::TweenHandle;
    Self& setEase(Ease e) { setEaseImpl(e, {}); return self(); }
    // Back: overshoot; elastic: amplitude and period.
    Self& setEase(Ease e, float overshootOrAmplitude, float period = 0) {
        EaseParams p;
        p.overshoot = overshootOrAmplitude;
        p.amplitude = overshootOrAmplitude;
        p.period = period;
        setEaseImpl(e, p);
        return self();
    }
    Self& setEase(EaseFunction f) { setEaseFunction(std::move(f)); return self(); }
    Self& setDelay(float seconds) { setDelayImpl(seconds); return self(); }
    // n loops (-1: for ever) of the given kind.
    Self& setLoops(int n, LoopType type = LoopType::Restart) { setLoopsImpl(n, type); return self(); }
    // Runs in real time, through pauses of the game's time scale.
    Self& setUnscaled(bool u = true) { setUnscaledImpl(u); return self(); }
    Self& setTimeScale(float s) { setTimeScaleImpl(s); return self(); }
    // False keeps a finished tween for a later restart.
    Self& setAutoKill(bool a) { setAutoKillImpl(a); return self(); }
    Self& setId(std::string id) { setIdImpl(std::move(id)); return self(); }
    Self& setTarget(Object* o) { setTargetImpl(o, o ? o->lifetime() : nullptr); return self(); }
    Self& setTarget(Component* c) { setTargetImpl(c, c ? c->lifetime() : nullptr); return self(); }
    // The end value is added to the start value.
    Self& setRelative(bool r = true) { setRelativeImpl(r); return self(); }
    // Runs from the given value to the current one.
    Self& from() { setFromImpl(); return self(); }
    // Made paused: play() starts it.
    Self& setPaused(bool p = true) { setPausedImpl(p); return self(); }
    Self& onStart(std::function<void()> f) { setCallback(Callback::Start, std::move(f)); return self(); }
    Self& onPlay(std::function<void()> f) { setCallback(Callback::Play, std::move(f)); return self(); }
    Self& onUpdate(std::function<void()> f) { setCallback(Callback::Update, std::move(f)); return self(); }
    // At the end of every loop.
    Self& onStepComplete(std::function<void()> f) { setCallback(Callback::StepComplete, std::move(f)); return self(); }
    Self& onComplete(std::function<void()> f) { setCallback(Callback::Complete, std::move(f)); return self(); }
    Self& onKill(std::function<void()> f) { setCallback(Callback::Kill, std::move(f)); return self(); }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenOps<Tween> {
public:
    Tween() = default;

private:
    friend class Tweens;
    friend class Sequence;
    using TweenOps<Tween>::TweenOps;
};

// Tweens laid out on one timeline, played as one tween (with its own ease, loops and callbacks).
// Tweens put in a sequence stop playing on their own.
class Sequence : public TweenOps<Sequence> {
public:
    Sequence() = default;
    // At the end of the timeline.
    Sequence& append(const TweenHandle& t);
    // At the start of the last appended, joined or inserted tween.
    Sequence& join(const TweenHandle& t);
    Sequence& insert(float at, const TweenHandle& t);
    // At the start, moving everything else later.
    Sequence& prepend(const TweenHandle& t);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(float at, std::function<void()> fn);
    operator Tween() const { return Tween(sys_, index_, gen_); }

private:
    friend class Tweens;
    using TweenOps<Sequence>::TweenOps;
    void add(const TweenHandle& t, double at, bool shift);
};

// The tween module: plays every tween each frame.
class Tweens : public Subsystem {
public:
    struct Defaults {
        Ease ease = Ease::OutQuad;  // of tweens; sequences are linear
        bool autoKill = true;
        LoopType loopType = LoopType::Restart;
    };

    explicit Tweens(Engine& e);
    ~Tweens() override;
    Engine& engine() const { return engine_; }
    Defaults& defaults() { return defaults_; }

    // A tween of `track` over `duration` seconds; `target` (may be null) is the key for
    // kill-by-target, `life` ends it silently when its owner goes.
    Tween create(std::unique_ptr<tween::Track> track, float duration, const void* target,
                 std::shared_ptr<Lifetime> life);
    Sequence createSequence();

    // By target (the object or component the tween was made for) or by id; they return how many
    // tweens they touched. Complete ignores tweens that loop for ever.
    int kill(const void* target, bool complete = false);
    int killById(std::string_view id, bool complete = false);
    int killAll(bool complete = false);
    int complete(const void* target);
    int completeById(std::string_view id);
    int completeAll();
    int pause(const void* target);
    int play(const void* target);
    int pauseById(std::string_view id);
    int playById(std::string_view id);
    int restartById(std::string_view id);
    bool isTweening(const void* target) const;
    // Tweens alive (sequences count once with their children).
    int activeCount() const;

    void phase(Phase p) override;
    // Playing tweens need every frame; tweens waiting out their delays (delayed calls, timers)
    // are due when the first delay ends.
    double secondsUntilDue() const override;
    // Delays run on through the time the loop slept.
    void idleSkipped(double seconds) override;

private:
    friend class TweenHandle;
    friend class Sequence;
    struct Impl;
    Engine& engine_;
    Defaults defaults_;
    std::unique_ptr<Impl> impl_;
};

namespace tween {

// Moves: world position (all axes or one), local position, jumps in arcs.
Tween moveTo(Object* o, Vec3 to, float duration);
Tween moveX(Object* o, float x, float duration);
Tween moveY(Object* o, float y, float duration);
Tween moveZ(Object* o, float z, float duration);
Tween localMoveTo(Object* o, Vec3 to, float duration);
Tween localMoveX(Object* o, float x, float duration);
Tween localMoveY(Object* o, float y, float duration);
Tween localMoveZ(Object* o, float z, float duration);
// `jumps` arcs of height `power` on the way to `to` (world).
Tween jumpTo(Object* o, Vec3 to, float power, int jumps, float duration);
Tween localJumpTo(Object* o, Vec3 to, float power, int jumps, float duration);

// Turns to Euler angles (degrees).
Tween rotateTo(Object* o, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween localRotateTo(Object* o, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
// Turns so that its forward axis (+z) looks at a world point.
Tween lookAt(Object* o, Vec3 worldPoint, float duration, Vec3 up = {0, 1, 0});

Tween scaleTo(Object* o, Vec3 to, float duration);
Tween scaleTo(Object* o, float uniform, float duration);
Tween scaleX(Object* o, float x, float duration);
Tween scaleY(Object* o, float y, float duration);
Tween scaleZ(Object* o, float z, float duration);

// Shakes the local position (strength in units per axis) or the local angles (degrees per axis);
// vibrato shakes per second, randomness 0..180 degrees of wander in the direction, fadeOut
// shrinks the shake towards the end. It ends where it began.
Tween shakePosition(Object* o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);
Tween shakePosition(Object* o, float duration, float strength = 1, int vibrato = 10, float randomness = 90, bool fadeOut = true);
Tween shakeRotation(Object* o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);
Tween shakeRotation(Object* o, float duration, float strength = 90, int vibrato = 10, float randomness = 90, bool fadeOut = true);

// Any value through a getter and a setter; the target (may be null) ties the tween to an owner.
template <class T>
Tween to(Engine& e, Object* target, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return e.system<Tweens>().create(std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end), duration,
                                     target, target ? target->lifetime() : nullptr);
}
template <class T>
Tween to(Engine& e, Component* target, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return e.system<Tweens>().create(std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end), duration,
                                     target, target ? target->lifetime() : nullptr);
}
template <class T>
Tween to(Engine& e, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return e.system<Tweens>().create(std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end), duration,
                                     nullptr, nullptr);
}
// A value from `from` to `to` handed to `set` each frame. Tweens made without a target outlive
// scenes: tie one to its owner with setTarget(owner) so that it dies with it.
Tween valueTo(Engine& e, float from, float to, float duration, std::function<void(float)> set);
// Calls fn after `delay` seconds (setTarget ties it to an owner, as above).
Tween delayedCall(Engine& e, float delay, std::function<void()> fn);
Sequence sequence(Engine& e);

// Every tween whose target is `o` (or `c`).
int kill(Object* o, bool complete = false);
int kill(Component* c, bool complete = false);
// Finishes them now, firing their completion.
int complete(Object* o);
int complete(Component* c);
int pause(Object* o);
int play(Object* o);
bool isTweening(Object* o);
bool isTweening(Component* c);

}  // namespace tween

}  // namespace eng
