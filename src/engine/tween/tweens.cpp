#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/tween/tween.h"

namespace eng {

namespace detail {

struct TweenChild {
    uint32_t index = 0, gen = 0;
    double at = 0;
    bool isCallback = false;
    std::function<void()> fn;
    double pos = -1;  // last local time it was shown at; -1 not yet reached
};

struct TweenSlot {
    uint32_t gen = 1;
    bool used = false, killed = false;
    bool isSequence = false;
    std::unique_ptr<tween::Track> track;
    float duration = 0, delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseParams easeParams;
    EaseFunction easeFn;
    bool unscaled = false, paused = false, autoKill = true, started = false, complete = false;
    float timeScale = 1;
    double elapsed = 0;
    int loopsDone = 0, lastLoop = 0;
    const void* target = nullptr;
    std::shared_ptr<Lifetime> life;
    std::string id;
    std::function<void()> cb[6];
    int64_t parent = -1;
    // Sequences.
    std::vector<TweenChild> children;
    double length = 0, lastInsert = 0, lastT = 0;

    bool targetDead() const { return life && !life->alive; }
    double loopLength() const { return isSequence ? length : duration; }
    double fullLength() const {
        double l = loopLength();
        return delay + (loops < 0 ? l : l * std::max(1, loops));
    }
};

}  // namespace detail

using detail::TweenChild;
using detail::TweenSlot;

namespace {
constexpr double kEps = 1e-6;
}

struct Tweens::Impl {
    Engine& engine;
    Tweens& owner;
    std::deque<TweenSlot> slots;
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> active;  // top-level tweens in creation order
    std::vector<uint32_t> dead;    // killed, freed at the next clean-up

    Impl(Engine& e, Tweens& o) : engine(e), owner(o) {}

    TweenSlot* get(uint32_t i, uint32_t gen) {
        if (i >= slots.size()) return nullptr;
        TweenSlot& s = slots[i];
        return s.used && s.gen == gen ? &s : nullptr;
    }

    uint32_t alloc() {
        uint32_t i;
        if (!freeList.empty()) {
            i = freeList.back();
            freeList.pop_back();
        } else {
            slots.emplace_back();
            i = uint32_t(slots.size() - 1);
        }
        TweenSlot& s = slots[i];
        s.used = true;
        s.killed = false;
        s.ease = owner.defaults_.ease;
        s.autoKill = owner.defaults_.autoKill;
        s.loopType = owner.defaults_.loopType;
        active.push_back(i);
        return i;
    }

    void cleanup() {
        for (uint32_t i : dead) {
            TweenSlot& s = slots[i];
            uint32_t gen = s.gen + 1;
            s = TweenSlot{};
            s.gen = gen;
            freeList.push_back(i);
        }
        dead.clear();
        std::erase_if(active, [&](uint32_t i) {
            const TweenSlot& s = slots[i];
            return !s.used || s.killed || s.parent >= 0;
        });
    }

    void report(const char* what, const char* msg) {
        engine.log().error(std::string("Exception in tween ") + what + ": " + msg);
    }

    // Runs callback `w` of slot i; false when the slot died meanwhile.
    bool fire(uint32_t i, int w) {
        TweenSlot& s = slots[i];
        if (!s.cb[w]) return true;
        uint32_t gen = s.gen;
        auto fn = std::move(s.cb[w]);
        try {
            fn();
        } catch (const std::exception& e) {
            report("callback", e.what());
        } catch (...) {
            report("callback", "unknown exception");
        }
        TweenSlot& again = slots[i];
        if (again.gen == gen && !again.cb[w]) again.cb[w] = std::move(fn);
        return again.gen == gen && !again.killed;
    }

    bool trackCall(uint32_t i, bool start, float u) {
        TweenSlot& s = slots[i];
        try {
            if (start) s.track->start();
            else s.track->apply(u);
            return true;
        } catch (const std::exception& e) {
            report("value", e.what());
        } catch (...) {
            report("value", "unknown exception");
        }
        kill(i, false, false);
        return false;
    }

    float easeOf(const TweenSlot& s, float q) const {
        if (s.easeFn) return s.easeFn(q);
        return evaluate(s.ease, q, s.easeParams);
    }

    void kill(uint32_t i, bool complete, bool callbacks) {
        TweenSlot& s = slots[i];
        if (!s.used || s.killed) return;
        if (complete && s.loops >= 0 && !s.complete) {
            s.elapsed = s.fullLength();
            goTo(i, s.elapsed);
            if (slots[i].killed) return;
        }
        s.killed = true;
        dead.push_back(i);
        for (auto& c : s.children)
            if (!c.isCallback && get(c.index, c.gen)) kill(c.index, false, false);
        if (callbacks) fire(i, int(TweenHandle::Callback::Kill));
    }

    // Shows slot i at local time t (seconds from its start, delay included), firing callbacks.
    void goTo(uint32_t i, double t) {
        TweenSlot& s = slots[i];
        if (!s.used || s.killed) return;
        uint32_t gen = s.gen;
        auto alive = [&] { return s.gen == gen && !s.killed; };
        if (t < s.delay - kEps) {
            if (!s.started) return;
            t = s.delay;  // back before the delay (a sequence going back): the start
        }
        if (!s.started) {
            s.started = true;
            if (s.track && !s.targetDead() && !trackCall(i, true, 0)) return;
            if (!fire(i, int(TweenHandle::Callback::Start))) return;
        }
        double len = s.loopLength();
        double e = std::max(0.0, t - s.delay);
        int n = s.loops < 0 ? -1 : std::max(1, s.loops);
        bool done = false;
        int k;
        double p;
        if (len <= kEps) {
            done = n >= 0;
            k = done ? n - 1 : 0;
            p = 1;
        } else if (n >= 0 && e >= len * n - kEps) {
            done = true;
            k = n - 1;
            p = 1;
        } else {
            k = int(std::floor(e / len + kEps));
            p = std::clamp((e - k * len) / len, 0.0, 1.0);
        }
        if (k != s.lastLoop) {
            if (s.isSequence) {
                if (k > s.lastLoop) {
                    // Finish the pass that ended, then begin the next.
                    bool prevBack = s.loopType == LoopType::Yoyo && (s.lastLoop % 2 == 1);
                    renderChildren(i, prevBack ? 0 : len);
                    if (!alive()) return;
                }
                if (s.loopType != LoopType::Yoyo) rewindChildren(i);
                if (!alive()) return;
            }
            s.lastLoop = k;
        }
        int completed = done ? n : k;
        bool back = s.loopType == LoopType::Yoyo && (k % 2 == 1);
        double q = back ? 1 - p : p;
        if (s.isSequence) {
            double T = std::clamp(double(easeOf(s, float(q))) * len, 0.0, len);
            renderChildren(i, T);
            if (!alive()) return;
        } else if (s.track && !s.targetDead()) {
            float u = easeOf(s, float(q));
            if (s.loopType == LoopType::Incremental) u += float(k);
            if (!trackCall(i, false, u)) return;
        }
        if (!fire(i, int(TweenHandle::Callback::Update))) return;
        if (completed < s.loopsDone) s.loopsDone = completed;
        while (s.loopsDone < completed) {
            ++s.loopsDone;
            if (!fire(i, int(TweenHandle::Callback::StepComplete))) return;
        }
        if (done && !s.complete) {
            s.complete = true;
            fire(i, int(TweenHandle::Callback::Complete));
        } else if (!done) {
            s.complete = false;
        }
    }

    void renderChildren(uint32_t i, double T) {
        TweenSlot& s = slots[i];
        uint32_t gen = s.gen;
        bool forward = T >= s.lastT;
        size_t n = s.children.size();
        for (size_t ii = 0; ii < n; ++ii) {
            size_t ci = forward ? ii : n - 1 - ii;
            if (ci >= s.children.size()) break;
            TweenChild& c = s.children[ci];
            double local = T - c.at;
            if (c.isCallback) {
                if (forward && c.pos < 0 && local >= -kEps) {
                    c.pos = 0;
                    auto fn = c.fn;
                    try {
                        if (fn) fn();
                    } catch (const std::exception& ex) {
                        report("callback", ex.what());
                    }
                    if (s.gen != gen || s.killed) return;
                } else if (!forward && local < -kEps) {
                    c.pos = -1;
                }
                continue;
            }
            TweenSlot* cs = get(c.index, c.gen);
            if (!cs || cs->killed) continue;
            if (local < 0 && c.pos < 0) continue;
            double cl = std::clamp(local, 0.0, cs->fullLength());
            if (cl == c.pos) continue;
            c.pos = cl;
            if (cs->targetDead()) continue;
            uint32_t childIndex = c.index;
            goTo(childIndex, cl);
            if (s.gen != gen || s.killed) return;
        }
        s.lastT = T;
    }

    void resetChild(TweenSlot& cs) {
        cs.complete = false;
        cs.loopsDone = 0;
        cs.lastLoop = 0;
    }

    // Every child back to its start (last first), ready to play again.
    void rewindChildren(uint32_t i) {
        TweenSlot& s = slots[i];
        uint32_t gen = s.gen;
        for (size_t ii = s.children.size(); ii-- > 0;) {
            if (ii >= s.children.size()) continue;
            TweenChild& c = s.children[ii];
            if (c.isCallback) {
                c.pos = -1;
                continue;
            }
            TweenSlot* cs = get(c.index, c.gen);
            bool shown = c.pos >= 0;
            c.pos = -1;
            if (!cs || cs->killed) continue;
            uint32_t ci = c.index;
            if (shown && cs->started && !cs->targetDead()) {
                if (cs->isSequence) rewindChildren(ci);
                else goTo(ci, 0);
                if (s.gen != gen || s.killed) return;
            }
            TweenSlot* again = get(ci, c.gen);
            if (again) {
                resetChild(*again);
                again->lastT = 0;
            }
        }
        s.lastT = 0;
    }

    void restart(uint32_t i, bool includeDelay, bool pausedAfter) {
        TweenSlot& s = slots[i];
        s.paused = pausedAfter;
        s.complete = false;
        s.elapsed = includeDelay ? 0 : s.delay;
        if (!s.started) return;
        if (s.isSequence) rewindChildren(i);
        s.loopsDone = 0;
        s.lastLoop = 0;
        goTo(i, std::max(s.elapsed, double(s.delay)));
        if (!slots[i].killed) slots[i].complete = false;
    }

    void completeNow(uint32_t i) {
        TweenSlot& s = slots[i];
        if (s.loops < 0 || s.killed) return;
        s.elapsed = s.fullLength();
        goTo(i, s.elapsed);
        TweenSlot& again = slots[i];
        if (!again.killed && again.parent < 0 && again.autoKill && again.complete) kill(i, false, true);
    }

    // A sequence whose every tween (at any depth) is of `target`: it belongs to that target.
    bool allOf(const TweenSlot& s, const void* target) {
        if (!s.isSequence) return s.target == target;
        if (s.target) return s.target == target;
        bool any = false;
        for (const TweenChild& c : s.children) {
            if (c.isCallback) continue;
            TweenSlot* cs = get(c.index, c.gen);
            if (!cs || cs->killed) continue;
            if (!allOf(*cs, target)) return false;
            any = true;
        }
        return any;
    }

    template <class Pred, class Fn>
    int each(Pred pred, Fn fn, bool topOnly) {
        std::vector<uint32_t> hits;
        for (uint32_t i = 0; i < slots.size(); ++i) {
            TweenSlot& s = slots[i];
            if (s.used && !s.killed && (!topOnly || s.parent < 0) && pred(s)) hits.push_back(i);
        }
        int count = 0;
        for (uint32_t i : hits)
            if (slots[i].used && !slots[i].killed) {
                fn(i);
                ++count;
            }
        return count;
    }
};

// ---- the module ----

Tweens::Tweens(Engine& e) : engine_(e), impl_(std::make_unique<Impl>(e, *this)) {}
Tweens::~Tweens() = default;

Tween Tweens::create(std::unique_ptr<tween::Track> track, float duration, const void* target,
                     std::shared_ptr<Lifetime> life) {
    uint32_t i = impl_->alloc();
    TweenSlot& s = impl_->slots[i];
    s.track = std::move(track);
    s.duration = std::max(0.0f, duration);
    s.target = target;
    s.life = std::move(life);
    return Tween(this, i, s.gen);
}

Sequence Tweens::createSequence() {
    uint32_t i = impl_->alloc();
    TweenSlot& s = impl_->slots[i];
    s.isSequence = true;
    s.ease = Ease::Linear;
    return Sequence(this, i, s.gen);
}

void Tweens::phase(Phase p) {
    if (p != Phase::Tweens) return;
    Impl& m = *impl_;
    m.cleanup();
    const Time& t = engine_.time();
    size_t n = m.active.size();
    for (size_t k = 0; k < n; ++k) {
        uint32_t i = m.active[k];
        TweenSlot& s = m.slots[i];
        if (!s.used || s.killed || s.parent >= 0) continue;
        if (s.targetDead()) {
            m.kill(i, false, false);
            continue;
        }
        if (s.paused || s.complete) continue;
        double dt = double(s.unscaled ? t.unscaledDeltaTime : t.deltaTime) * s.timeScale;
        if (dt <= 0 && s.started) continue;
        s.elapsed += std::max(0.0, dt);
        m.goTo(i, s.elapsed);
        TweenSlot& again = m.slots[i];
        if (again.used && !again.killed && again.complete && again.autoKill) m.kill(i, false, true);
    }
    m.cleanup();
}

double Tweens::secondsUntilDue() const {
    const Impl& m = *impl_;
    double due = std::numeric_limits<double>::infinity();
    float global = engine_.time().timeScale;
    for (uint32_t i : m.active) {
        const TweenSlot& s = m.slots[i];
        if (!s.used || s.killed || s.parent >= 0) continue;
        if (s.targetDead()) return 0;  // to be killed
        if (s.paused || (s.complete && !s.autoKill)) continue;
        if (s.started || s.elapsed + kEps >= s.delay) return 0;
        double rate = double(s.timeScale) * (s.unscaled ? 1.0 : double(global));
        if (rate > 0) due = std::min(due, (double(s.delay) - s.elapsed) / rate);
    }
    return due;
}

void Tweens::idleSkipped(double seconds) {
    Impl& m = *impl_;
    float global = engine_.time().timeScale;
    for (uint32_t i : m.active) {
        TweenSlot& s = m.slots[i];
        if (!s.used || s.killed || s.parent >= 0 || s.paused || s.complete || s.started) continue;
        s.elapsed += seconds * double(s.timeScale) * (s.unscaled ? 1.0 : double(global));
    }
}

int Tweens::kill(const void* target, bool complete) {
    if (!target) return 0;
    // Its tweens, also inside sequences (which play on for other targets), and sequences made only of them.
    return impl_->each([&](const TweenSlot& s) { return s.target == target || (s.parent < 0 && impl_->allOf(s, target)); },
                       [&](uint32_t i) { impl_->kill(i, complete && impl_->slots[i].parent < 0, true); }, false);
}

int Tweens::killById(std::string_view id, bool complete) {
    return impl_->each([&](const TweenSlot& s) { return !id.empty() && s.id == id; },
                       [&](uint32_t i) { impl_->kill(i, complete, true); }, true);
}

int Tweens::killAll(bool complete) {
    return impl_->each([](const TweenSlot&) { return true; }, [&](uint32_t i) { impl_->kill(i, complete, true); }, true);
}

int Tweens::complete(const void* target) {
    if (!target) return 0;
    return impl_->each([&](const TweenSlot& s) { return impl_->allOf(s, target) && s.loops >= 0 && !s.complete; },
                       [&](uint32_t i) { impl_->completeNow(i); }, true);
}

int Tweens::completeById(std::string_view id) {
    return impl_->each([&](const TweenSlot& s) { return !id.empty() && s.id == id && s.loops >= 0 && !s.complete; },
                       [&](uint32_t i) { impl_->completeNow(i); }, true);
}

int Tweens::completeAll() {
    return impl_->each([](const TweenSlot& s) { return s.loops >= 0 && !s.complete; },
                       [&](uint32_t i) { impl_->completeNow(i); }, true);
}

int Tweens::pause(const void* target) {
    if (!target) return 0;
    return impl_->each([&](const TweenSlot& s) { return impl_->allOf(s, target); },
                       [&](uint32_t i) { impl_->slots[i].paused = true; }, true);
}

int Tweens::play(const void* target) {
    if (!target) return 0;
    return impl_->each([&](const TweenSlot& s) { return impl_->allOf(s, target); },
                       [&](uint32_t i) { impl_->slots[i].paused = false; }, true);
}

int Tweens::pauseById(std::string_view id) {
    return impl_->each([&](const TweenSlot& s) { return !id.empty() && s.id == id; },
                       [&](uint32_t i) { impl_->slots[i].paused = true; }, true);
}

int Tweens::playById(std::string_view id) {
    return impl_->each([&](const TweenSlot& s) { return !id.empty() && s.id == id; },
                       [&](uint32_t i) { impl_->slots[i].paused = false; }, true);
}

int Tweens::restartById(std::string_view id) {
    return impl_->each([&](const TweenSlot& s) { return !id.empty() && s.id == id; },
                       [&](uint32_t i) { impl_->restart(i, true, false); }, true);
}

bool Tweens::isTweening(const void* target) const {
    if (!target) return false;
    for (const TweenSlot& s : impl_->slots)
        if (s.used && !s.killed && s.target == target && !s.complete && !s.targetDead()) return true;
    return false;
}

int Tweens::activeCount() const {
    int n = 0;
    for (const TweenSlot& s : impl_->slots)
        if (s.used && !s.killed && s.parent < 0) ++n;
    return n;
}

// ---- handles ----

TweenSlot* TweenHandle::slot() const {
    if (!sys_) return nullptr;
    TweenSlot* s = sys_->impl_->get(index_, gen_);
    return s && !s->killed ? s : nullptr;
}

bool TweenHandle::isActive() const { return slot() != nullptr; }
bool TweenHandle::isPlaying() const {
    TweenSlot* s = slot();
    return s && !s->paused && !s->complete;
}
bool TweenHandle::isPaused() const {
    TweenSlot* s = slot();
    return s && s->paused;
}
bool TweenHandle::isComplete() const {
    if (!sys_) return false;
    TweenSlot* s = sys_->impl_->get(index_, gen_);
    return s && s->complete;
}
bool TweenHandle::isStarted() const {
    TweenSlot* s = slot();
    return s && s->started;
}
float TweenHandle::duration(bool includeLoops) const {
    TweenSlot* s = slot();
    if (!s) return 0;
    double l = s->loopLength();
    return float(includeLoops && s->loops > 1 ? l * s->loops : l);
}
float TweenHandle::delay() const {
    TweenSlot* s = slot();
    return s ? s->delay : 0;
}
float TweenHandle::elapsed() const {
    TweenSlot* s = slot();
    return s ? float(s->elapsed) : 0;
}
int TweenHandle::completedLoops() const {
    TweenSlot* s = slot();
    return s ? s->loopsDone : 0;
}
int TweenHandle::loops() const {
    TweenSlot* s = slot();
    return s ? s->loops : 0;
}
const std::string& TweenHandle::id() const {
    static const std::string none;
    TweenSlot* s = slot();
    return s ? s->id : none;
}

void TweenHandle::pause() {
    if (TweenSlot* s = slot()) s->paused = true;
}
void TweenHandle::play() {
    TweenSlot* s = slot();
    if (!s || !s->paused) return;
    s->paused = false;
    sys_->impl_->fire(index_, int(Callback::Play));
}
void TweenHandle::togglePause() {
    if (TweenSlot* s = slot()) s->paused ? play() : pause();
}
void TweenHandle::restart(bool includeDelay) {
    if (!slot()) return;
    sys_->impl_->restart(index_, includeDelay, false);
}
void TweenHandle::rewind() {
    if (!slot()) return;
    sys_->impl_->restart(index_, true, true);
}
void TweenHandle::kill(bool complete) {
    if (!slot()) return;
    sys_->impl_->kill(index_, complete, true);
}
void TweenHandle::complete() {
    TweenSlot* s = slot();
    if (!s) return;
    if (s->parent >= 0) return;  // a sequence plays its own children
    sys_->impl_->completeNow(index_);
}
void TweenHandle::gotoTime(float t) {
    TweenSlot* s = slot();
    if (!s || s->parent >= 0) return;
    s->elapsed = std::max(0.0f, t);
    sys_->impl_->goTo(index_, s->elapsed);
}

void TweenHandle::setEaseImpl(Ease e, EaseParams p) {
    if (TweenSlot* s = slot()) {
        s->ease = e;
        s->easeParams = p;
        s->easeFn = nullptr;
    }
}
void TweenHandle::setEaseFunction(EaseFunction f) {
    if (TweenSlot* s = slot()) s->easeFn = std::move(f);
}
void TweenHandle::setDelayImpl(float d) {
    if (TweenSlot* s = slot()) s->delay = std::max(0.0f, d);
}
void TweenHandle::setLoopsImpl(int n, LoopType t) {
    if (TweenSlot* s = slot()) {
        s->loops = n < 0 ? -1 : std::max(1, n);
        s->loopType = t;
    }
}
void TweenHandle::setUnscaledImpl(bool u) {
    if (TweenSlot* s = slot()) s->unscaled = u;
}
void TweenHandle::setTimeScaleImpl(float sc) {
    if (TweenSlot* s = slot()) s->timeScale = std::max(0.0f, sc);
}
void TweenHandle::setAutoKillImpl(bool a) {
    if (TweenSlot* s = slot()) s->autoKill = a;
}
void TweenHandle::setIdImpl(std::string id) {
    if (TweenSlot* s = slot()) s->id = std::move(id);
}
void TweenHandle::setTargetImpl(const void* key, std::shared_ptr<Lifetime> life) {
    if (TweenSlot* s = slot()) {
        s->target = key;
        s->life = std::move(life);
    }
}
void TweenHandle::setRelativeImpl(bool r) {
    if (TweenSlot* s = slot(); s && s->track) s->track->setRelative(r);
}
void TweenHandle::setFromImpl() {
    TweenSlot* s = slot();
    if (!s || !s->track) return;
    s->track->setFrom(true);
    // A from-tween shows its start value at once, as if it had begun.
    if (!s->started && s->parent < 0 && !s->targetDead()) {
        s->started = true;
        if (!sys_->impl_->trackCall(index_, true, 0)) return;
        sys_->impl_->trackCall(index_, false, 0);
        sys_->impl_->fire(index_, int(Callback::Start));
    }
}
void TweenHandle::setPausedImpl(bool p) {
    if (TweenSlot* s = slot()) s->paused = p;
}
void TweenHandle::setCallback(Callback which, std::function<void()> fn) {
    if (TweenSlot* s = slot()) s->cb[int(which)] = std::move(fn);
}

// ---- sequences ----

void Sequence::add(const TweenHandle& t, double at, bool shift) {
    TweenSlot* s = slot();
    if (!s) return;
    Tweens::Impl& m = *sys_->impl_;
    TweenSlot* c = t.sys_ == sys_ ? m.get(t.index_, t.gen_) : nullptr;
    if (!c || c->killed || c == s) return;
    if (c->parent >= 0) {
        sys_->engine().log().warning("Tween: a tween already in a sequence cannot join another");
        return;
    }
    if (c->loops < 0) {
        sys_->engine().log().warning("Tween: a tween that loops for ever plays once inside a sequence");
        c->loops = 1;
    }
    c->parent = int64_t(index_);
    c->paused = false;
    double len = c->fullLength();
    if (shift) {
        for (auto& ch : s->children) ch.at += len;
        s->lastInsert = 0;
    }
    TweenChild ch;
    ch.index = t.index_;
    ch.gen = t.gen_;
    ch.at = at;
    s->children.push_back(std::move(ch));
    if (shift) std::rotate(s->children.rbegin(), s->children.rbegin() + 1, s->children.rend());
    s->lastInsert = at;
    s->length = std::max(s->length + (shift ? len : 0.0), at + len);
}

Sequence& Sequence::append(const TweenHandle& t) {
    if (TweenSlot* s = slot()) add(t, s->length, false);
    return *this;
}

Sequence& Sequence::join(const TweenHandle& t) {
    if (TweenSlot* s = slot()) add(t, s->lastInsert, false);
    return *this;
}

Sequence& Sequence::insert(float at, const TweenHandle& t) {
    add(t, std::max(0.0f, at), false);
    return *this;
}

Sequence& Sequence::prepend(const TweenHandle& t) {
    add(t, 0, true);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (TweenSlot* s = slot()) s->length += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    if (TweenSlot* s = slot()) {
        double d = std::max(0.0f, seconds);
        for (auto& c : s->children) c.at += d;
        s->length += d;
        s->lastInsert += d;
    }
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (TweenSlot* s = slot()) return insertCallback(float(s->length), std::move(fn));
    return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> fn) {
    if (TweenSlot* s = slot()) {
        TweenChild c;
        c.isCallback = true;
        c.fn = std::move(fn);
        c.at = std::max(0.0f, at);
        s->children.push_back(std::move(c));
        s->length = std::max(s->length, c.at);
    }
    return *this;
}

}  // namespace eng
