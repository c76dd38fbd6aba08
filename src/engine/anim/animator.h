#pragma once
// Keyframe animators: named states, each a clip of keyed properties of the object and its children
// (position, rotation, scale, colour of a picture, active, any named number), played one at a time;
// triggers and clip ends move between states; states announce themselves when entered and clips
// raise named events at their keys.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/skeleton_data.h"  // Keyframe, KeyCurve, sampleKeys
#include "engine/core/engine.h"

namespace eng {

enum class AnimProperty {
    Position,      // local x, y, z
    PositionX,     // local x only
    PositionY,     // local y only
    Rotation,      // local rotation about z, degrees
    Scale,         // local x, y, z
    UniformScale,  // local scale, one number
    Color,         // r, g, b, a of the picture, interface graphic, text or skeletal character on the object
    Alpha,         // alpha only of the same
    Active,        // shown (value > 0.5) or hidden; stepped
    Float,         // a named number handed to Animator::bindFloat's function
};

// A key's value: one number, a vector, a colour or a flag.
struct AnimValue {
    float v[4] = {0, 0, 0, 0};
    AnimValue(float x) : v{x, 0, 0, 0} {}                       // NOLINT: keys read naturally
    AnimValue(double x) : v{float(x), 0, 0, 0} {}               // NOLINT
    AnimValue(int x) : v{float(x), 0, 0, 0} {}                  // NOLINT
    AnimValue(bool b) : v{b ? 1.0f : 0.0f, 0, 0, 0} {}          // NOLINT
    AnimValue(Vec2 p) : v{p.x, p.y, 0, 0} {}                    // NOLINT
    AnimValue(Vec3 p) : v{p.x, p.y, p.z, 0} {}                  // NOLINT
    AnimValue(eng::Color c) : v{c.r, c.g, c.b, c.a} {}          // NOLINT
};

struct AnimKey {
    float time;
    AnimValue value;
    KeyCurve curve = KeyCurve::Linear;
};

struct AnimTrack {
    std::string path;  // child path from the animator's object ("" itself, "a/b" a grandchild)
    AnimProperty property = AnimProperty::Position;
    std::string name;  // Float tracks: the bound name
    std::vector<Keyframe> keys;
};

struct AnimClipEvent {
    float time = 0;
    std::string name;
};

// A clip, built in code: clip.track("hand", AnimProperty::UniformScale, {{0, 1}, {0.25f, 1.2f}, {0.5f, 1}}).
struct AnimationClip {
    std::string name;
    float length = 0;  // 0: the last key
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimClipEvent> events;

    AnimationClip() = default;
    AnimationClip(std::string n, float len = 0, bool looping = false) : name(std::move(n)), length(len), loop(looping) {}
    AnimationClip& track(std::string path, AnimProperty property, std::vector<AnimKey> keys);
    AnimationClip& floatTrack(std::string name, std::vector<AnimKey> keys);
    AnimationClip& event(float time, std::string name);
    // The length, or the last key's time when none was given.
    float duration() const;
};

struct AnimatorTransition {
    std::string from;     // "" from any state
    std::string to;
    std::string trigger;  // "" none needed
    bool hasExitTime = false;  // also (or only) when the clip reaches exitTime
    float exitTime = 1;        // normalized time of the clip
};

struct AnimatorStateData {
    std::string name;
    AnimationClip clip;
    float speed = 1;
};

// The states and transitions of an animator; shared by its copies.
struct AnimatorController {
    std::vector<AnimatorStateData> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // "" the first state

    AnimatorController& state(std::string name, AnimationClip clip, float speed = 1);
    // A transition on a trigger.
    AnimatorController& onTrigger(std::string from, std::string trigger, std::string to);
    // A transition when the clip of `from` ends (or reaches `exitTime`).
    AnimatorController& afterClip(std::string from, std::string to, float exitTime = 1);
    AnimatorController& transition(AnimatorTransition t);
    const AnimatorStateData* find(std::string_view name) const;
};

class Animator : public Copyable<Animator> {
public:
    std::shared_ptr<const AnimatorController> controller;  // set by the builder
    float speed = 1;
    bool unscaledTime = false;

    Animator() = default;
    // A copy plays the same state; bindings and handlers stay with the original.
    Animator(const Animator& o);
    void onEnable() override;
    void update() override;

    // Switches to a state now at a normalized time (0 the start). Unknown: a warning, no change.
    bool play(std::string_view state, float normalizedTime = 0);
    // Triggers stay set until a transition uses them (or resetTrigger).
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    // Time in the current state over its clip's length: 1 at the end of the first pass, growing on
    // with each loop.
    float normalizedTime() const;
    bool hasState(std::string_view name) const;

    // Raised with the state's name whenever a state is entered (play, trigger or clip end).
    Event<const std::string&> stateEntered;
    // Raised with the event's name when a playing clip passes one of its event keys.
    Event<const std::string&> clipEvent;
    // Receives the values of the clip's Float tracks of that name.
    void bindFloat(const std::string& name, std::function<void(float)> fn) { floats_[name] = std::move(fn); }

    // Samples the current state at its time onto the objects (done every step).
    void applyPose();

private:
    void enter(const AnimatorStateData* s, double time);
    void fireEvents(const AnimationClip& c, double from, double to);
    Object* target(const std::string& path);
    void applyTrack(const AnimTrack& t, float time);

    const AnimatorStateData* current_ = nullptr;
    std::shared_ptr<const AnimatorController> currentOf_;  // keeps current_ valid
    double time_ = 0;  // seconds in the current state
    std::vector<std::string> triggers_;
    std::unordered_map<std::string, std::function<void(float)>> floats_;
    std::unordered_map<std::string, Ref<Object>> targets_;
    bool keepOnEnable_ = false;  // played before it was enabled: keep that state
    std::vector<std::string> missing_;  // paths already reported
};

}  // namespace eng
