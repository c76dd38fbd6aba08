/*
 * Plays keyed clips on an object and its children and moves between named states. The builder
 * methods fill a controller with clips and transitions, and the animator keeps a pointer to the
 * current state plus the seconds spent in it. Each update advances that time, fires the events
 * passed, takes at most one transition and then writes the pose through applyPose and applyTrack.
 * State changes go through enter, whose handlers may switch state again, so callers compare
 * current_ with the state they expected before going on.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace eng {

namespace {
// Negative times are clamped to 0 before sorting, so a key at -0.5 becomes a key at the start.
std::vector<Keyframe> toKeys(const std::vector<AnimKey>& keys) {
    std::vector<Keyframe> out;
    for (auto& k : keys) {
        Keyframe kf;
        kf.time = std::max(0.0f, k.time);
        for (int i = 0; i < 4; ++i) kf.v[i] = k.value.v[i];
        kf.curve = k.curve;
        out.push_back(kf);
    }
    // The sort is stable, so keys sharing a time keep the order in which they were given.
    std::stable_sort(out.begin(), out.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return out;
}
}  // namespace

AnimationClip& AnimationClip::track(std::string path, AnimProperty property, std::vector<AnimKey> keys) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = toKeys(keys);
    // A flag has no in-between values, so the curve given with the key is overridden.
    if (property == AnimProperty::Active)
        for (auto& k : t.keys) k.curve = KeyCurve::Stepped;
    // A track without keys is dropped, because duration() reads keys.back() and applyTrack()
    // indexes the keys without checking for an empty list.
    if (!t.keys.empty()) tracks.push_back(std::move(t));
    return *this;
}

AnimationClip& AnimationClip::floatTrack(std::string n, std::vector<AnimKey> keys) {
    AnimTrack t;
    t.property = AnimProperty::Float;
    t.name = std::move(n);
    t.keys = toKeys(keys);
    if (!t.keys.empty()) tracks.push_back(std::move(t));
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string n) {
    events.push_back({std::max(0.0f, time), std::move(n)});
    // Keeping the list in time order lets fireEvents raise the events of one pass in order by
    // walking it once.
    std::stable_sort(events.begin(), events.end(), [](const AnimClipEvent& a, const AnimClipEvent& b) { return a.time < b.time; });
    return *this;
}

float AnimationClip::duration() const {
    // An explicit length wins even over later keys: with keys up to 0.5 the duration is 0.5, but
    // with length 0.3 it is 0.3.
    if (length > 0) return length;
    float last = 0;
    for (auto& t : tracks) last = std::max(last, t.keys.back().time);
    for (auto& e : events) last = std::max(last, e.time);
    return last;
}

AnimatorController& AnimatorController::state(std::string n, AnimationClip clip, float speed) {
    // The name must be copied here, before n is moved into the state on the next line.
    if (clip.name.empty()) clip.name = n;
    states.push_back({std::move(n), std::move(clip), speed});
    return *this;
}

AnimatorController& AnimatorController::onTrigger(std::string from, std::string trigger, std::string to) {
    return transition({std::move(from), std::move(to), std::move(trigger), false, 1});
}

AnimatorController& AnimatorController::afterClip(std::string from, std::string to, float exitTime) {
    return transition({std::move(from), std::move(to), "", true, exitTime});
}

// Order matters: update() takes the first transition that qualifies, so earlier ones have
// priority.
AnimatorController& AnimatorController::transition(AnimatorTransition t) {
    transitions.push_back(std::move(t));
    return *this;
}

// Returns the first state of that name, or null. The pointer goes into the states vector, so
// adding a state afterwards can invalidate it.
const AnimatorStateData* AnimatorController::find(std::string_view n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

Animator::Animator(const Animator& o)
    : Copyable<Animator>(o),
      controller(o.controller),
      speed(o.speed),
      unscaledTime(o.unscaledTime),
      current_(o.current_),
      currentOf_(o.currentOf_),
      time_(o.time_),
      triggers_(o.triggers_),
      keepOnEnable_(o.current_ != nullptr) {}

void Animator::onEnable() {
    // Set by copying an animator that has a state, or by play() while inactive. It holds for one
    // enable only, and this path raises no stateEntered; the next enable starts from the default
    // state.
    if (keepOnEnable_) {
        keepOnEnable_ = false;
        applyPose();
        return;
    }
    // Enabling starts again from the default state.
    if (!controller || controller->states.empty()) return;
    const AnimatorStateData* s =
        controller->defaultState.empty() ? &controller->states.front() : controller->find(controller->defaultState);
    if (!s) {
        engine().log().warning(describe() + ": no default state \"" + controller->defaultState + "\"");
        s = &controller->states.front();
    }
    enter(s, 0);
    applyPose();
}

bool Animator::hasState(std::string_view n) const { return controller && controller->find(n); }

bool Animator::play(std::string_view n, float normalized) {
    const AnimatorStateData* s = controller ? controller->find(n) : nullptr;
    if (!s) {
        engine().log().warning(describe() + ": no animation state \"" + std::string(n) + "\"");
        return false;
    }
    // The normalized time becomes seconds: 0.5 of a 2 second clip starts at 1. Negative values
    // start at 0.
    enter(s, double(std::max(0.0f, normalized)) * s->clip.duration());
    if (!isActiveAndEnabled()) keepOnEnable_ = true;
    if (current_ == s) applyPose();  // unless a state-entered handler moved on already
    return true;
}

void Animator::setTrigger(std::string_view n) {
    // A trigger is held once however often it is set, so one transition uses it up.
    if (!isTriggerSet(n)) triggers_.emplace_back(n);
}

void Animator::resetTrigger(std::string_view n) {
    std::erase_if(triggers_, [&](const std::string& t) { return t == n; });
}

bool Animator::isTriggerSet(std::string_view n) const {
    return std::find(triggers_.begin(), triggers_.end(), n) != triggers_.end();
}

const std::string& Animator::currentStateName() const {
    // A static empty string gives the returned reference something to refer to when there is no
    // state.
    static const std::string none;
    return current_ ? current_->name : none;
}

float Animator::normalizedTime() const {
    if (!current_) return 0;
    float len = current_->clip.duration();
    // The time is not capped, so a clip that doesn't loop also goes past 1. A clip of no length
    // reports 1, which avoids dividing by zero.
    return len > 0 ? float(time_ / len) : 1.0f;
}

void Animator::enter(const AnimatorStateData* s, double time) {
    // The state, its owner and the time are all set before the event is raised, so a handler sees
    // the new state and can call play() itself. Holding the controller keeps the state alive if
    // the public pointer is replaced.
    current_ = s;
    currentOf_ = controller;
    time_ = time;
    stateEntered(s->name);
}

void Animator::fireEvents(const AnimationClip& c, double from, double to) {
    // Time that stands still or runs backwards raises no events.
    if (c.events.empty() || to <= from) return;
    const AnimatorStateData* s = current_;
    double len = c.duration();
    auto fire = [&](const AnimClipEvent& e) {
        clipEvent(e.name);
        return current_ == s;  // a handler may have changed the state
    };
    if (!c.loop || len <= 0) {
        for (auto& e : c.events) {
            // An event inside the clip fires when from <= time < to, so one at 0 fires on the
            // first step and none fires twice. An event at or past the end fires on the step that
            // reaches the end.
            bool hit = e.time < len ? e.time >= from && e.time < to : from < len && to >= len;
            if (hit && !fire(e)) return;
        }
        return;
    }
    // Starts at the pass holding `from`, but at most eight passes before the one holding `to`, so
    // a huge step can't raise an endless run of events. With length 0.5, a step from 0 to 10
    // starts at pass 12, which is 6 seconds.
    double first = std::max(std::floor(from / len), std::floor(to / len) - 8) * len;
    for (double start = first; start < to; start += len)
        for (auto& e : c.events) {
            double at = start + std::min<double>(e.time, len);
            // With length 0.5 and a step from 0.4 to 0.6, an event at 0.05 fires at 0.55, in the
            // second pass. An event at the clip's end fires at 0.5, and the open lower bound keeps
            // the next step from repeating it.
            bool hit = e.time < len ? at >= from && at < to : at > from && at <= to;
            if (hit && !fire(e)) return;
        }
}

void Animator::update() {
    if (!current_) return;
    const Time& t = engine().time();
    const AnimatorStateData* s = current_;
    double dt = double(unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * speed * s->speed;
    double from = time_;
    time_ += dt;
    // Events come before transitions, so those at the very end of a clip are raised before the
    // state is left.
    fireEvents(s->clip, from, time_);
    if (current_ != s) return;

    double len = s->clip.duration();
    if (controller) {
        for (auto& tr : controller->transitions) {
            if (!tr.from.empty() && tr.from != s->name) continue;
            if (tr.trigger.empty() && !tr.hasExitTime) continue;  // would fire every step
            // With both a trigger and an exit time, both must hold. The trigger stays set while
            // the exit point is awaited.
            if (!tr.trigger.empty() && !isTriggerSet(tr.trigger)) continue;
            double over = 0;  // seconds past the exit point, carried into the next state
            if (tr.hasExitTime) {
                double exitAt = double(tr.exitTime) * len;
                bool crossed = false;
                if (s->clip.loop && tr.exitTime < 1 && len > 0) {
                    // Finds the latest exit point at or before now, so a looping clip can leave in
                    // any pass. With length 2 and exitTime 0.75, a step from 3.4 to 3.6 gives k =
                    // 1 and an exit at 3.5, leaving 0.1 over.
                    double k = std::floor((time_ - exitAt) / len);
                    double at = exitAt + k * len;
                    crossed = at > from && at <= time_;
                    over = time_ - at;
                } else {
                    // The exit point is crossed only in the step that reaches it. The second case
                    // lets an exit at 0, such as the end of a clip of no length, count on the
                    // first step.
                    crossed = exitAt > from ? exitAt <= time_ : from == 0 && time_ > 0 && exitAt <= 0;
                    over = time_ - exitAt;
                }
                if (!crossed) continue;
            }
            const AnimatorStateData* to = controller->find(tr.to);
            if (!to) {
                engine().log().warning(describe() + ": transition to unknown state \"" + tr.to + "\"");
                continue;
            }
            // Cleared only once the target is known, and before enter(), so a stateEntered handler
            // can set the same trigger again.
            if (!tr.trigger.empty()) resetTrigger(tr.trigger);
            // Turns the leftover clip time into the new state's pace. With animator speed 1, old
            // state speed 2 and new state speed 0.5, 0.1 over becomes 0.05 and then 0.025.
            double carried = dt > 0 && s->speed != 0 ? over / (speed * s->speed) * speed * to->speed : 0;
            enter(to, std::max(0.0, carried));
            if (current_ == to) applyPose();
            return;
        }
    }
    applyPose();
}

Object* Animator::target(const std::string& path) {
    if (path.empty()) return &object();
    auto it = targets_.find(path);
    // A cached child that no longer exists tests false here and is looked up again.
    if (it != targets_.end() && it->second) return it->second.get();
    Object* o = object().findChild(path);
    if (!o) {
        // The warning comes once per path, but the lookup is repeated on each call, so a child
        // added later is still found.
        if (std::find(missing_.begin(), missing_.end(), path) == missing_.end()) {
            missing_.push_back(path);
            engine().log().warning(describe() + ": no child \"" + path + "\" to animate");
        }
        return nullptr;
    }
    targets_[path] = o;
    return o;
}

void Animator::applyTrack(const AnimTrack& t, float time) {
    KeySample s = sampleKeys(t.keys, time);
    const Keyframe& k0 = t.keys[size_t(s.index)];
    // On the last key the next key is the same one, so the blend yields its value unchanged.
    const Keyframe& k1 = size_t(s.index) + 1 < t.keys.size() ? t.keys[size_t(s.index) + 1] : k0;
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = k0.v[i] + (k1.v[i] - k0.v[i]) * s.blend;

    if (t.property == AnimProperty::Float) {
        auto f = floats_.find(t.name);
        if (f != floats_.end() && f->second) f->second(v[0]);
        return;
    }
    Object* o = target(t.path);
    if (!o) return;
    switch (t.property) {
        case AnimProperty::Position: o->setLocalPosition({v[0], v[1], v[2]}); break;
        case AnimProperty::PositionX: {
            // The other axes are read back, so separate x and y tracks can move one object
            // together.
            Vec3 p = o->localPosition();
            o->setLocalPosition({v[0], p.y, p.z});
            break;
        }
        case AnimProperty::PositionY: {
            Vec3 p = o->localPosition();
            o->setLocalPosition({p.x, v[0], p.z});
            break;
        }
        case AnimProperty::Rotation: {
            Vec3 e = o->localEuler();
            // Keep a flat object's x and y turns exactly (Euler read-back is not exact).
            if (std::fabs(deltaAngle(0, e.x)) < 1e-3f && std::fabs(deltaAngle(0, e.y)) < 1e-3f)
                o->setLocalRotation(Quat::axisAngle({0, 0, 1}, v[0]));
            else
                o->setLocalEuler({e.x, e.y, v[0]});
            break;
        }
        case AnimProperty::Scale: o->setLocalScale({v[0], v[1], v[2]}); break;
        case AnimProperty::UniformScale: o->setLocalScale(v[0]); break;
        case AnimProperty::Active: o->setActive(v[0] > 0.5f); break;
        case AnimProperty::Color:
        case AnimProperty::Alpha: {
            bool alphaOnly = t.property == AnimProperty::Alpha;
            auto mix = [&](eng::Color c) { return alphaOnly ? c.withAlpha(v[0]) : eng::Color(v[0], v[1], v[2], v[3]); };
            // Only the first kind of component found is coloured, in this order. An object with
            // none of them is left alone.
            if (auto* g = o->get<Graphic>()) g->setColor(mix(g->color()));
            else if (auto* sr = o->get<SpriteRenderer>()) sr->setColor(mix(sr->color()));
            else if (auto* sa = o->get<SkeletonAnimation>()) sa->setColor(mix(sa->color()));
            else if (auto* tl = o->get<TextLabel>()) tl->setColor(mix(tl->color()));
            break;
        }
        case AnimProperty::Float: break;
    }
}

void Animator::applyPose() {
    if (!current_) return;
    const AnimationClip& c = current_->clip;
    double len = c.duration();
    double t = std::max(0.0, time_);
    // A looping clip wraps, so 2.5 seconds into a 2 second clip samples 0.5; others hold their
    // last pose.
    float at = float(len <= 0 ? 0 : c.loop ? std::fmod(t, len) : std::min(t, len));
    // Tracks apply in the order they were added, so a later one wins where two set the same
    // property.
    for (auto& tr : c.tracks) applyTrack(tr, at);
}

}  // namespace eng
