#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

float TrackEntry::animationTime() const {
    double d = animation_->duration;
    double t = std::max(0.0, trackTime);
    if (loop && d > 0) return float(std::fmod(t, d));
    return float(std::min(t, d));
}

bool TrackEntry::isComplete() const { return !loop && trackTime >= animation_->duration; }

int TrackEntry::completedLoops() const {
    double d = animation_->duration;
    int n = d > 0 ? int(std::floor(trackTime / d)) : (lastTime_ >= 0 ? 1 : 0);
    return loop ? n : std::min(n, 1);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data, Log* log)
    : data_(data ? std::move(data) : std::make_shared<SkeletonData>()), log_(log) {}

namespace {
// Copies an entry with its queue and mix chain, leaving the callbacks behind.
TrackEntryPtr cloneEntry(const TrackEntryPtr& e) {
    if (!e) return nullptr;
    auto c = std::make_shared<TrackEntry>(*e);
    c->onStart = c->onInterrupt = c->onEnd = c->onComplete = nullptr;
    c->onEvent = nullptr;
    return c;
}
}  // namespace

AnimationState::AnimationState(const AnimationState& o)
    : defaultMix(o.defaultMix), timeScale(o.timeScale), data_(o.data_), log_(o.log_), mixes_(o.mixes_),
      toReset_(o.toReset_) {
    for (auto& e : o.tracks_) {
        auto c = cloneEntry(e);
        // Deep-copy the chains so that the copy's entries are its own.
        for (TrackEntry* p = c.get(); p; p = p->next_.get()) {
            p->next_ = cloneEntry(p->next_);
            for (TrackEntry* m = p; m; m = m->mixingFrom_.get()) m->mixingFrom_ = cloneEntry(m->mixingFrom_);
        }
        tracks_.push_back(std::move(c));
    }
}

const Animation* AnimationState::find(std::string_view name) {
    const Animation* a = data_->findAnimation(name);
    if (!a && log_)
        log_->warning("skeleton " + data_->name + ": no animation named \"" + std::string(name) + "\"");
    return a;
}

TrackEntryPtr AnimationState::makeEntry(int track, const Animation* anim, bool loop) {
    auto e = std::make_shared<TrackEntry>();
    e->animation_ = anim;
    e->track_ = track;
    e->loop = loop;
    return e;
}

TrackEntryPtr& AnimationState::trackSlot(int track) {
    if (track >= int(tracks_.size())) tracks_.resize(size_t(track) + 1);
    return tracks_[size_t(track)];
}

TrackEntry* AnimationState::current(int track) const {
    if (track < 0 || track >= int(tracks_.size())) return nullptr;
    return tracks_[size_t(track)].get();
}

std::string AnimationState::currentName(int track) const {
    TrackEntry* e = current(track);
    return e ? e->name() : std::string();
}

void AnimationState::setMix(std::string_view from, std::string_view to, float duration) {
    const Animation* a = find(from);
    const Animation* b = find(to);
    if (a && b) mixes_[{a, b}] = std::max(0.0f, duration);
}

float AnimationState::mixFor(const Animation* from, const Animation* to) const {
    auto it = mixes_.find({from, to});
    return it != mixes_.end() ? it->second : defaultMix;
}

void AnimationState::resetOnLeave(const TrackEntry& e) {
    for (auto& tl : e.animation_->timelines) toReset_.push_back({tl.kind, tl.target});
}

void AnimationState::endEntry(const TrackEntryPtr& e) {
    if (!e) return;
    if (!e->ended_) {
        e->ended_ = true;
        pending_.push_back({Note::End, e, {}});
    }
    resetOnLeave(*e);
    if (e->mixingFrom_) {
        endEntry(e->mixingFrom_);
        e->mixingFrom_ = nullptr;
    }
}

void AnimationState::disposeQueue(TrackEntry* from) {
    // Queued entries never started, so they end without notes.
    if (from) from->next_ = nullptr;
}

void AnimationState::setCurrent(int track, TrackEntryPtr entry, bool interrupt) {
    TrackEntryPtr& slot = trackSlot(track);
    TrackEntryPtr from = slot;
    slot = entry;
    entry->mixingFrom_ = nullptr;
    if (from) {
        if (interrupt) pending_.push_back({Note::Interrupt, from, {}});
        if (entry->mixDuration > 0) {
            // Blend from the entry it replaces; anything that one was still blending from ends now.
            if (from->mixingFrom_) {
                endEntry(from->mixingFrom_);
                from->mixingFrom_ = nullptr;
            }
            from->next_ = nullptr;
            entry->mixingFrom_ = from;
            entry->mixTime = 0;
        } else {
            endEntry(from);
        }
    }
    pending_.push_back({Note::Start, entry, {}});
    entry->started_ = true;
}

TrackEntryPtr AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    if (track < 0) return nullptr;
    const Animation* anim = find(name);
    if (!anim) return nullptr;
    TrackEntryPtr& slot = trackSlot(track);
    TrackEntryPtr cur = slot;
    bool interrupt = true;
    if (cur) {
        disposeQueue(cur.get());
        if (cur->lastTime_ < 0) {
            // Never shown: replace it outright, blending from whatever it was blending from.
            TrackEntryPtr under = cur->mixingFrom_;
            cur->mixingFrom_ = nullptr;
            pending_.push_back({Note::Interrupt, cur, {}});
            if (!cur->ended_) {
                cur->ended_ = true;
                pending_.push_back({Note::End, cur, {}});
            }
            resetOnLeave(*cur);
            slot = under;
            cur = under;
            interrupt = false;
        }
    }
    auto entry = makeEntry(track, anim, loop);
    entry->mixDuration = cur ? mixFor(cur->animation_, anim) : 0;
    setCurrent(track, entry, interrupt);
    drain();
    return entry;
}

TrackEntryPtr AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    if (track < 0) return nullptr;
    const Animation* anim = find(name);
    if (!anim) return nullptr;
    TrackEntryPtr& slot = trackSlot(track);
    auto entry = makeEntry(track, anim, loop);
    if (!slot) {
        setCurrent(track, entry, true);
        entry->delay = std::max(0.0f, delay);
        drain();
        return entry;
    }
    TrackEntry* last = slot.get();
    while (last->next_) last = last->next_.get();
    entry->mixDuration = mixFor(last->animation_, anim);
    if (delay <= 0) {
        // After the previous one ends (a looping one: at the end of the loop it is in).
        double d = last->animation_->duration;
        double t = std::max(0.0, last->trackTime);
        double end = d <= 0 ? t : last->loop ? d * (1 + std::floor(t / d)) : std::max(d, t);
        delay = float(end + delay - entry->mixDuration);
    }
    entry->delay = delay;
    last->next_ = entry;
    return entry;
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= int(tracks_.size()) || !tracks_[size_t(track)]) return;
    TrackEntryPtr cur = tracks_[size_t(track)];
    disposeQueue(cur.get());
    endEntry(cur);
    tracks_[size_t(track)] = nullptr;
    drain();
}

void AnimationState::clearTracks() {
    for (int i = 0; i < int(tracks_.size()); ++i) {
        TrackEntryPtr cur = tracks_[size_t(i)];
        if (!cur) continue;
        disposeQueue(cur.get());
        endEntry(cur);
        tracks_[size_t(i)] = nullptr;
    }
    drain();
}

void AnimationState::advance(const TrackEntryPtr& e, double step) {
    double from = e->trackTime;
    double to = from + step;
    e->trackTime = to;
    e->lastTime_ = from;
    const Animation& a = *e->animation_;
    double d = a.duration;
    bool looping = e->loop && d > 0;
    // A loop completes each time the track time passes a multiple of the duration; a once entry
    // completes when it first reaches its end.
    bool complete = looping ? std::floor(to / d) > std::floor(from / d) : !e->completeFired_ && to >= d;
    auto fire = [&](const EventKey& k) {
        pending_.push_back({Note::Fire, e, {&data_->events[size_t(k.event)], k.time, k.intValue, k.floatValue, k.stringValue}});
    };
    if (!a.events.empty() && to > from) {
        if (!looping) {
            // Keys at the very end come with the completion.
            for (auto& k : a.events)
                if (k.time < d ? k.time >= from && k.time < to : complete) fire(k);
        } else {
            // After a long stall only the last loops' keys come, so a tiny loop cannot flood the queue.
            double first = std::max(std::floor(from / d), std::floor(to / d) - 8) * d;
            for (double loopStart = first; loopStart < to; loopStart += d)
                for (auto& k : a.events) {
                    double at = loopStart + std::min<double>(k.time, d);
                    if (k.time < d ? at >= from && at < to : at > from && at <= to) fire(k);
                }
        }
    }
    if (complete) {
        if (!looping) e->completeFired_ = true;
        pending_.push_back({Note::Complete, e, {}});
    }
}

void AnimationState::update(float dtIn) {
    double dt = double(dtIn) * timeScale;
    for (int i = 0; i < int(tracks_.size()); ++i) {
        TrackEntryPtr cur = tracks_[size_t(i)];
        if (!cur) continue;
        double delta = dt;
        if (cur->delay > 0) {
            cur->delay -= float(delta);
            if (cur->delay > 0) continue;
            delta = -cur->delay;
            cur->delay = 0;
        }
        advance(cur, delta * cur->timeScale);
        if (TrackEntryPtr from = cur->mixingFrom_) {
            from->trackTime += delta * from->timeScale;
            cur->mixTime += delta;
            if (cur->mixTime >= cur->mixDuration) {
                endEntry(from);
                cur->mixingFrom_ = nullptr;
            }
        }
        // Queued entries start once the current one has played for their delay.
        while (TrackEntryPtr next = cur->next_) {
            double over = cur->trackTime - next->delay;
            if (over < 0) break;
            double overReal = cur->timeScale != 0 ? over / cur->timeScale : 0;
            cur->next_ = nullptr;
            next->delay = 0;
            setCurrent(i, next, true);
            advance(next, overReal * next->timeScale);
            cur = next;
        }
    }
    drain();
}

void AnimationState::drain() {
    if (draining_) return;
    draining_ = true;
    size_t done = 0;
    struct Guard {
        AnimationState& s;
        size_t& done;
        ~Guard() {
            s.pending_.erase(s.pending_.begin(), s.pending_.begin() + std::ptrdiff_t(std::min(done, s.pending_.size())));
            s.draining_ = false;
        }
    } guard{*this, done};
    while (done < pending_.size()) {
        Pending p = pending_[done++];  // a copy: callbacks may queue more
        TrackEntry& e = *p.entry;
        switch (p.note) {
            case Note::Start:
                if (e.onStart) e.onStart(e);
                started(e);
                break;
            case Note::Interrupt:
                if (e.onInterrupt) e.onInterrupt(e);
                interrupted(e);
                break;
            case Note::End:
                if (e.onEnd) e.onEnd(e);
                ended(e);
                break;
            case Note::Complete:
                if (e.onComplete) e.onComplete(e);
                completed(e);
                break;
            case Note::Fire:
                if (e.onEvent) e.onEvent(e, p.ev);
                event(e, p.ev);
                break;
        }
    }
}

void AnimationState::touch(TimelineKind kind, int index, Skeleton& sk) {
    switch (kind) {
        case TimelineKind::Rotate: {
            auto& a = boneAcc_[size_t(index)];
            if (a.rotGen == gen_) return;
            a.rotGen = gen_;
            a.rot = 0;
            break;
        }
        case TimelineKind::Translate: {
            auto& a = boneAcc_[size_t(index)];
            if (a.trGen == gen_) return;
            a.trGen = gen_;
            a.tx = a.ty = 0;
            break;
        }
        case TimelineKind::Scale: {
            auto& a = boneAcc_[size_t(index)];
            if (a.scGen == gen_) return;
            a.scGen = gen_;
            a.sx = a.sy = 1;
            break;
        }
        case TimelineKind::Color: {
            auto& a = slotAcc_[size_t(index)];
            if (a.colorGen == gen_) return;
            a.colorGen = gen_;
            a.color = sk.slots()[size_t(index)].data().color;
            break;
        }
        case TimelineKind::Attachment: {
            auto& a = slotAcc_[size_t(index)];
            if (a.attGen == gen_) return;
            a.attGen = gen_;
            a.attachment = sk.slots()[size_t(index)].data().attachment;
            break;
        }
        case TimelineKind::Visible: {
            auto& a = slotAcc_[size_t(index)];
            if (a.visGen == gen_) return;
            a.visGen = gen_;
            a.visible = 1;
            break;
        }
    }
    touched_.push_back({kind, index});
}

void AnimationState::accumulate(Skeleton& sk, const TrackEntry& e, float w) {
    float time = e.animationTime();
    for (const Timeline& tl : e.animation_->timelines) {
        const auto& keys = tl.keys;
        if (keys.empty()) continue;
        KeySample s = sampleKeys(keys, time);
        const Keyframe& k0 = keys[size_t(s.index)];
        const Keyframe& k1 = size_t(s.index) + 1 < keys.size() ? keys[size_t(s.index) + 1] : k0;
        auto val = [&](int c) { return k0.v[c] + (k1.v[c] - k0.v[c]) * s.blend; };
        bool fresh = false;
        if (tl.isSlot()) {
            auto& a = slotAcc_[size_t(tl.target)];
            switch (tl.kind) {
                case TimelineKind::Color: {
                    touch(tl.kind, tl.target, sk);
                    const Color& setup = sk.slots()[size_t(tl.target)].data().color;
                    a.color.r += w * (val(0) - setup.r);
                    a.color.g += w * (val(1) - setup.g);
                    a.color.b += w * (val(2) - setup.b);
                    a.color.a += w * (val(3) - setup.a);
                    break;
                }
                case TimelineKind::Attachment:
                    // Stepped values: the heavier of two blended entries shows.
                    fresh = a.attGen != gen_;
                    touch(tl.kind, tl.target, sk);
                    if (fresh || w >= 0.5f) a.attachment = k0.name;
                    break;
                case TimelineKind::Visible:
                    fresh = a.visGen != gen_;
                    touch(tl.kind, tl.target, sk);
                    if (fresh || w >= 0.5f) a.visible = k0.v[0];
                    break;
                default: break;
            }
        } else {
            auto& a = boneAcc_[size_t(tl.target)];
            touch(tl.kind, tl.target, sk);
            switch (tl.kind) {
                case TimelineKind::Rotate: a.rot += w * val(0); break;
                case TimelineKind::Translate:
                    a.tx += w * val(0);
                    a.ty += w * val(1);
                    break;
                case TimelineKind::Scale:
                    a.sx += w * (val(0) - 1);
                    a.sy += w * (val(1) - 1);
                    break;
                default: break;
            }
        }
    }
}

void AnimationState::apply(Skeleton& sk) {
    if (sk.dataPtr() != data_) return;
    boneAcc_.resize(sk.bones().size());
    slotAcc_.resize(sk.slots().size());
    for (const Target& t : toReset_) {
        if (t.kind == TimelineKind::Rotate || t.kind == TimelineKind::Translate || t.kind == TimelineKind::Scale) {
            Bone& b = sk.bones()[size_t(t.index)];
            const BoneData& bd = b.data();
            if (t.kind == TimelineKind::Rotate) b.rotation = bd.rotation;
            if (t.kind == TimelineKind::Translate) b.x = bd.x, b.y = bd.y;
            if (t.kind == TimelineKind::Scale) b.scaleX = bd.scaleX, b.scaleY = bd.scaleY;
        } else {
            Slot& s = sk.slots()[size_t(t.index)];
            if (t.kind == TimelineKind::Color) s.color = s.data().color;
            if (t.kind == TimelineKind::Attachment) s.attachment = s.data().attachment;
            if (t.kind == TimelineKind::Visible) s.visible = true;
        }
    }
    toReset_.clear();

    bool lowest = true;
    for (auto& cur : tracks_) {
        if (!cur || cur->delay > 0) continue;
        ++gen_;
        touched_.clear();
        TrackEntry* from = cur->mixingFrom_.get();
        if (from && cur->mixDuration > 0) {
            float a = clamp01(float(cur->mixTime / cur->mixDuration));
            accumulate(sk, *from, 1 - a);
            accumulate(sk, *cur, a);
        } else {
            accumulate(sk, *cur, 1);
        }
        float alpha = clamp01(cur->alpha);
        bool stepped = alpha >= 0.5f;
        for (const Target& t : touched_) {
            if (t.kind == TimelineKind::Rotate || t.kind == TimelineKind::Translate || t.kind == TimelineKind::Scale) {
                Bone& b = sk.bones()[size_t(t.index)];
                const BoneData& bd = b.data();
                const BoneAcc& a = boneAcc_[size_t(t.index)];
                switch (t.kind) {
                    case TimelineKind::Rotate:
                        b.rotation = lerp(lowest ? bd.rotation : b.rotation, bd.rotation + a.rot, alpha);
                        break;
                    case TimelineKind::Translate:
                        b.x = lerp(lowest ? bd.x : b.x, bd.x + a.tx, alpha);
                        b.y = lerp(lowest ? bd.y : b.y, bd.y + a.ty, alpha);
                        break;
                    default:
                        b.scaleX = lerp(lowest ? bd.scaleX : b.scaleX, bd.scaleX * a.sx, alpha);
                        b.scaleY = lerp(lowest ? bd.scaleY : b.scaleY, bd.scaleY * a.sy, alpha);
                        break;
                }
            } else {
                Slot& s = sk.slots()[size_t(t.index)];
                const SlotAcc& a = slotAcc_[size_t(t.index)];
                switch (t.kind) {
                    case TimelineKind::Color: s.color = Color::lerp(lowest ? s.data().color : s.color, a.color, alpha); break;
                    case TimelineKind::Attachment:
                        if (stepped) s.attachment = a.attachment;
                        else if (lowest) s.attachment = s.data().attachment;
                        break;
                    default:
                        if (stepped) s.visible = a.visible > 0.5f;
                        else if (lowest) s.visible = true;
                        break;
                }
            }
        }
        lowest = false;
    }
}

}  // namespace eng
