#pragma once
// Plays named animations of a skeleton on numbered tracks: set or queue an animation (looping or
// once), start it part-way in, change its speed, mix from the previous one, and hear of its start,
// end, completion and events. Higher tracks are applied over lower ones.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/core/event.h"

namespace eng {

class Log;

// An event key reached by a playing animation.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0;  // within the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    const std::string& name() const { return data->name; }
};

// One animation on a track. Entries stay valid while anyone holds them; the state drops its own
// hold when the entry ends.
class TrackEntry {
public:
    const Animation& animation() const { return *animation_; }
    const std::string& name() const { return animation_->name; }
    int trackIndex() const { return track_; }

    bool loop = false;
    // Seconds this entry has played (scaled by its timeScale); set it to start part-way in.
    double trackTime = 0;
    // Seconds before it starts, counted on the previous entry's track time (queued entries) or in
    // real track seconds (an entry that became current with a delay).
    float delay = 0;
    float timeScale = 1;
    float alpha = 1;           // weight over the tracks below
    float mixDuration = 0;     // seconds to blend in from the entry it replaced
    double mixTime = 0;

    // Time within the animation: wraps for a looping entry, holds the last pose for a once entry.
    float animationTime() const;
    // A once entry that reached its end (a looping one never is).
    bool isComplete() const;
    // Loops completed so far (a once entry: 0 or 1).
    int completedLoops() const;

    // Callbacks for this entry only (the state's events are raised as well).
    std::function<void(TrackEntry&)> onStart, onInterrupt, onEnd, onComplete;
    std::function<void(TrackEntry&, const SkeletonEvent&)> onEvent;

    TrackEntry* next() const { return next_.get(); }
    TrackEntry* mixingFrom() const { return mixingFrom_.get(); }

private:
    friend class AnimationState;
    const Animation* animation_ = nullptr;
    int track_ = 0;
    double lastTime_ = -1;  // track time before the last update; -1 before the first
    bool started_ = false;
    bool completeFired_ = false;
    bool ended_ = false;
    std::shared_ptr<TrackEntry> next_;
    std::shared_ptr<TrackEntry> mixingFrom_;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
public:
    // `log` (optional) hears of unknown animation names.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data, Log* log = nullptr);
    // A copy plays the same tracks at the same times, without the callbacks.
    AnimationState(const AnimationState& o);
    AnimationState& operator=(const AnimationState&) = delete;

    const SkeletonData& data() const { return *data_; }

    // Replaces the track's animation (and its queue). Unknown name: a warning, nothing changes, null.
    TrackEntryPtr setAnimation(int track, std::string_view name, bool loop);
    // Queues an animation after the track's last one. `delay` > 0: seconds after the previous entry
    // starts; <= 0: the previous entry's duration (less the mix) plus `delay`. An empty track starts it
    // after `delay` seconds.
    TrackEntryPtr addAnimation(int track, std::string_view name, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();

    // The track's playing entry, or null.
    TrackEntry* current(int track) const;
    // Name of the track's playing animation, or "" when none.
    std::string currentName(int track = 0) const;
    int trackCount() const { return int(tracks_.size()); }

    // Mixing: seconds to blend from one animation into the next (0 by default: switch at once).
    float defaultMix = 0;
    void setMix(std::string_view from, std::string_view to, float duration);
    float mixFor(const Animation* from, const Animation* to) const;

    // Speed of every track.
    float timeScale = 1;

    // Advances every track by `dt` seconds; callbacks run at the end, once the state is consistent,
    // so they may set new animations.
    void update(float dt);
    // Poses the skeleton: the properties each playing animation keys; everything else is left alone.
    void apply(Skeleton& skeleton);

    // Raised for every entry (after the entry's own callback).
    Event<TrackEntry&> started, interrupted, ended, completed;
    Event<TrackEntry&, const SkeletonEvent&> event;

private:
    enum class Note { Start, Interrupt, End, Complete, Fire };
    struct Pending {
        Note note;
        TrackEntryPtr entry;
        SkeletonEvent ev;
    };
    struct Target {
        TimelineKind kind;
        int index;
    };

    TrackEntryPtr makeEntry(int track, const Animation* anim, bool loop);
    TrackEntryPtr& trackSlot(int track);
    void setCurrent(int track, TrackEntryPtr entry, bool interrupt);
    void endEntry(const TrackEntryPtr& e);
    void disposeQueue(TrackEntry* from);
    void advance(const TrackEntryPtr& e, double dt);
    void resetOnLeave(const TrackEntry& e);
    void drain();
    void accumulate(Skeleton& sk, const TrackEntry& e, float weight);
    void touch(TimelineKind kind, int index, Skeleton& sk);
    const Animation* find(std::string_view name);

    std::shared_ptr<const SkeletonData> data_;
    Log* log_ = nullptr;
    std::vector<TrackEntryPtr> tracks_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
    std::vector<Pending> pending_;
    bool draining_ = false;
    std::vector<Target> toReset_;  // properties of entries that left, back to setup at the next apply

    // Scratch of one track's blended values, marked by generation.
    struct BoneAcc {
        float rot = 0, tx = 0, ty = 0, sx = 0, sy = 0;
        unsigned rotGen = 0, trGen = 0, scGen = 0;
    };
    struct SlotAcc {
        Color color;
        int attachment = -1;
        float visible = 1;
        unsigned colorGen = 0, attGen = 0, visGen = 0;
    };
    std::vector<BoneAcc> boneAcc_;
    std::vector<SlotAcc> slotAcc_;
    std::vector<Target> touched_;
    unsigned gen_ = 0;
};

}  // namespace eng
