/*
 * Runs the whole life of a game run: it owns the objects, wakes, starts, updates and destroys
 * their components, and loads scenes. step() drives it all: it moves the clock, then takes starts,
 * fixed steps, updates, routines, delayed calls and late updates in a fixed order, with the
 * modules' phases between them, and leaves queued destroys and scene loads to the end. Work asked
 * for during a frame goes into queues, which the passes swap out or walk by index because
 * callbacks may add to them. The structure version goes up with changes to the object set and
 * tells cached lists when to refill.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

namespace {
// Slack for comparing summed times with deadlines: sixty additions of 1/60 may land a hair under
// 1.0, and without it a one-second wait would take one frame more.
constexpr double kTimeEpsilon = 1e-6;

// A seed that differs from run to run: the system's entropy, mixed with the clock where the
// entropy source is a fixed sequence.
uint32_t entropySeed() {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()),
                      uint32_t(std::chrono::system_clock::now().time_since_epoch().count())};
    uint32_t out = 0;
    seq.generate(&out, &out + 1);
    return out;
}
}  // namespace

// Members initialise in declaration order, which matters here: seed_ reads config_, random_ takes
// seed_, and prefs_ and resources_ are handed log_.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      seed_(config_.seed ? *config_.seed : entropySeed()),
      prefs_(log_),
      resources_(log_),
      random_(seed_) {
#if defined(__GLIBC__)
    // Pictures and sounds are large blocks that come and go with scenes: a fixed threshold keeps them
    // mapped on their own and given back when freed, instead of glibc raising it after the first
    // free and keeping the next scene's in a heap that never shrinks.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    setScreenSize(config_.width, config_.height);
    log_.setEcho(config_.echoLog);
    resources_.setRoot(config_.resourcesDir);
    if (!config_.tracePath.empty() && !trace_.open(config_.tracePath))
        log_.error("Cannot open trace file " + config_.tracePath);
    // Both listeners capture `this`, which stays valid because an Engine can be neither copied nor
    // moved.
    log_.addListener([this](LogLevel level, const std::string& text) {
        trace_.record(time_.unscaledTime, {{"kind", "log"}, {"level", logLevelName(level)}, {"text", text}});
    });
    prefs_.setWriteListener([this](const std::string& key, const Prefs::Value& v) {
        nlohmann::json value;
        // The visit gives the JSON value the type that the variant holds, so a number is traced as
        // a number and not as text.
        std::visit([&](auto& x) { value = x; }, v);
        trace_.record(time_.unscaledTime, {{"kind", "pref"}, {"key", key}, {"value", value}});
    });
    if (!config_.dataDir.empty()) {
        // With an error code the call does not throw; a directory that could not be made shows up
        // as the failed log file below.
        std::error_code ec;
        std::filesystem::create_directories(config_.dataDir, ec);
        if (!log_.openFile(config_.dataDir + "/playdesk.log"))
            log_.warning("Cannot write the log file in " + config_.dataDir);
        prefs_.open(config_.dataDir + "/prefs.json");
    }
    // With this line a run can be played again exactly (--seed).
    log_.info("Random seed " + std::to_string(seed_) + (config_.seed ? "" : " (from the system)"));
}

// Each pass destroys one tree, a root where there is one, and the list is looked at afresh, so
// objects that an onDestroy creates are destroyed too.
Engine::~Engine() {
    shuttingDown_ = true;
    // Objects go before the modules their components use.
    while (!objects_.empty()) {
        Object* root = nullptr;
        for (auto& o : objects_)
            if (!o->parent_) {
                root = o.get();
                break;
            }
        if (!root) root = objects_.front().get();
        destroyNow(root);
    }
    routines_.clear();
    invokes_.clear();
    // Saved after the objects are gone, so that preferences written in onDisable or onDestroy
    // reach the file.
    prefs_.save();
    systems_.clear();
}

// ---- objects ----

Object* Engine::create(std::string name, Object* parent) {
    // New objects go to the back with a rising index, which keeps objects_ in creation order;
    // searches and step lists rely on that.
    objects_.push_back(std::unique_ptr<Object>(new Object(*this, std::move(name), nextCreation_++, &structure_)));
    Object* o = objects_.back().get();
    o->sceneId_ = sceneId_;
    structureChanged();
    if (parent) o->setParent(parent, false);
    return o;
}

Object* Engine::createTemplate(std::string name) {
    Object* o = create(std::move(name));
    o->template_ = true;
    // create() raised the version before the flag was set, and the flag takes the object out of
    // component lookups, so it is raised again.
    structureChanged();
    return o;
}

void Engine::componentAttached(Component* c) {
    if (building_ > 0) {
        pendingWake_.push_back(c);
        return;
    }
    wake(c);
}

// Wakes a component once, and not while its object is inactive. The flag is set before the
// callback so that a nested call cannot run awake twice.
void Engine::wake(Component* c) {
    if (c->awoken_ || c->destroying_ || !c->object_->activeInHierarchy()) return;
    c->awoken_ = true;
    guarded(c, "awake", [&] { c->awake(); });
    // Checked again because awake may have disabled or destroyed the component, or deactivated its
    // object.
    if (c->enabled_ && !c->destroying_ && c->object_->activeInHierarchy()) enableComponent(c);
}

// Builds nest, and just the outermost end wakes anything. By then the count is 0, so components
// attached during an awake wake at once, unless that awake opens a build of its own, whose end
// empties the queue again.
void Engine::endBuild() {
    if (--building_ > 0) return;
    while (!pendingWake_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingWake_);
        for (auto& r : batch)
            if (Component* c = r.get()) wake(c);
    }
}

// enabledCalled_ pairs the callbacks: onEnable does not run twice without an onDisable between. A
// component that has not started yet is queued for runStarts on each enabling.
void Engine::enableComponent(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    guarded(c, "onEnable", [&] { c->onEnable(); });
    if (!c->started_) pendingStart_.push_back(c);
}

void Engine::disableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    guarded(c, "onDisable", [&] { c->onDisable(); });
}

void Engine::endRoutinesOf(const Component* c) {
    for (auto& e : routines_)
        if (e->owner == c) e->stopped = true;
}

// Marks the whole tree now, so that lookups and updates pass it over, but frees it later in
// flushDestroys; pointers to it hold until then. A null or already marked object is ignored.
void Engine::destroy(Object* o, float delay) {
    if (!o || o->destroying_) return;
    if (delay > 0) {
        // The delay counts in scaled time, so it stands still while timeScale is 0. The object
        // stays unmarked until then and may be freed earlier by other means, which is what the
        // Lifetime is kept for.
        delayedDestroys_.push_back({o, o->lifetime(), time_.time + delay});
        return;
    }
    std::function<void(Object*)> mark = [&](Object* x) {
        x->destroying_ = true;
        for (Object* ch : x->children_) mark(ch);
    };
    mark(o);
    structureChanged();
    destroyQueue_.push_back(o);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroying_) return;
    componentDestroyQueue_.push_back(c);
    c->destroying_ = true;
    structureChanged();
}

void Engine::destroyImmediate(Object* o) {
    if (o) destroyNow(o);
}

// Runs the component's farewell without freeing it; the caller does that. It leaves the lookup
// lists first, so the callbacks below no longer find it there. One that never awoke gets no
// onDestroy.
void Engine::destroyComponentNow(Component* c) {
    c->destroying_ = true;
    componentRemoved(c);
    structureChanged();
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded(c, "onDisable", [&] { c->onDisable(); });
    }
    endRoutinesOf(c);
    // Marked and not erased, because this may run inside runInvokes, which walks the list by index
    // and clears it out at its end.
    for (auto& i : invokes_)
        if (i.owner == c) i.cancelled = true;
    if (c->awoken_) guarded(c, "onDestroy", [&] { c->onDestroy(); });
}

// Takes a tree apart from the leaves up: children, then the object's own components, then its
// place under its parent and in objects_. The children are copied first since each one removes
// itself from children_.
void Engine::destroyNow(Object* o) {
    std::vector<Object*> kids = o->children_;
    for (Object* ch : kids) destroyNow(ch);
    o->destroying_ = true;
    structureChanged();
    for (auto& c : o->components_) destroyComponentNow(c.get());
    // onDestroy may have added children; they go too.
    while (!o->children_.empty()) destroyNow(o->children_.back());
    if (o->parent_) {
        auto& s = o->parent_->children_;
        // Relies on the two links agreeing: an object with a parent_ must be in that parent's
        // children_.
        s.erase(std::find(s.begin(), s.end(), o));
        o->parent_ = nullptr;
    }
    // A pass in eachComponent may be walking these lists by index. Blanking the entry keeps the
    // positions of the others, where erasing would make the pass skip one.
    for (StepList& l : stepLists_)
        if (l.running) std::replace(l.objects.begin(), l.objects.end(), o, static_cast<Object*>(nullptr));
    auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
    if (it != objects_.end()) {
        // Taken out of the list before it is freed, so that whatever its destructor sets off does
        // not meet it in objects_.
        std::unique_ptr<Object> keep = std::move(*it);
        objects_.erase(it);
        structureChanged();
        keep.reset();
    }
}

void Engine::flushDestroys() {
    for (auto& d : delayedDestroys_)
        if (d.life->alive && time_.time + kTimeEpsilon >= d.due) destroy(d.object);
    // Drops entries whose object is gone or already on its way out. The Lifetime is asked first
    // because the pointer may no longer be valid.
    std::erase_if(delayedDestroys_, [&](auto& d) { return !d.life->alive || d.object->destroying_; });

    // Repeats until both queues are empty, since the callbacks may queue more. Components go
    // before objects: freeing an object frees its components, and queued pointers to them would
    // dangle.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            destroyComponentNow(c);
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                std::unique_ptr<Component> keep = std::move(*it);
                list.erase(it);
                structureChanged();
            }
        }
        std::vector<Object*> objs;
        objs.swap(destroyQueue_);
        // Destroying one object can free another of the same batch, so the lifetimes are collected
        // before the first goes.
        std::vector<std::shared_ptr<Lifetime>> lives;
        for (Object* o : objs) lives.push_back(o->lifetime());
        for (size_t i = 0; i < objs.size(); ++i)
            if (lives[i]->alive) destroyNow(objs[i]);
    }
}

// Copies one object and, through recursion, its children. The template mark is not carried over,
// which is how a copy of a template becomes a normal object. Every pair of original and copy goes
// into the map for the remapping afterwards.
Object* Engine::copyTree(const Object& src, Object* parent, CopyMap& map, std::vector<Component*>& made) {
    Object* o = create(src.name, nullptr);
    o->tag = src.tag;
    o->layer = src.layer;
    o->localPos_ = src.localPos_;
    o->localRot_ = src.localRot_;
    o->localScale_ = src.localScale_;
    o->active_ = src.active_;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    structureChanged();
    map.add(&src, o);
    for (auto& comp : src.components_) {
        if (comp->destroying_) continue;
        std::unique_ptr<Component> c = comp->clone();
        if (!c) {
            log_.warning("Component " + comp->describe() + " cannot be copied; the copy goes without it");
            continue;
        }
        map.add(comp.get(), c.get());
        made.push_back(c.get());
        o->attach(std::move(c));
    }
    for (Object* ch : src.children_)
        if (!ch->destroying_) copyTree(*ch, o, map, made);
    return o;
}

Object* Engine::instantiate(const Object& original, Object* parent) {
    beginBuild();
    CopyMap map;
    std::vector<Component*> made;
    Object* o = copyTree(original, nullptr, map, made);
    // Waits for the whole tree, since a component may refer to an object that is copied after it.
    for (Component* c : made) guarded(c, "remapRefs", [&] { c->remapRefs(map); });
    // The finished copy joins its parent last, so copying an object under itself does not run into
    // its own copy.
    if (parent) o->setParent(parent, false);
    o->markDirty();
    endBuild();
    return o;
}

Object* Engine::instantiate(const Object& original, Vec3 position, Object* parent) {
    // The outer build holds the count at 1 when the inner instantiate ends, so components awake
    // with the position already set.
    beginBuild();
    Object* o = instantiate(original, parent);
    o->setPosition(position);
    endBuild();
    return o;
}

// Takes a plain name or a path. For "Canvas/Menu/Play" it looks for an active "Canvas" and hands
// "Menu/Play" to findChild; if that fails, the search goes on with the next "Canvas".
Object* Engine::find(std::string_view name) const {
    size_t slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroying_ || o->name != first || !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return o.get();
        Object* c = o->findChild(name.substr(slash + 1));
        if (c && c->activeInHierarchy()) return c;
    }
    return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->destroying_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

int Engine::liveObjectCount() const {
    int n = 0;
    for (auto& o : objects_) n += !o->destroying_;
    return n;
}

void Engine::reportException(const Component* c, const char* what, const char* message) {
    log_.error(std::string("Exception in ") + (c ? c->describe() : std::string("engine")) + "." + what + ": " + message);
}

// ---- scenes ----

int Engine::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return int(i);
    return -1;
}

std::string Engine::activeSceneName() const {
    if (sceneIndex_ < 0 || sceneIndex_ >= int(buildList_.size())) return {};
    return buildList_[size_t(sceneIndex_)].name;
}

bool Engine::loadScene(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        log_.error("Scene " + std::to_string(index) + " is not in the build list");
        return false;
    }
    // Just remembered: step() loads it at the end of the frame, and of several requests in one
    // frame the last wins.
    pendingScene_ = index;
    return true;
}

bool Engine::loadScene(std::string_view name) {
    int i = sceneIndex(name);
    if (i < 0) {
        log_.error("Scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    return loadScene(i);
}

bool Engine::loadSceneNow(int index) {
    if (index < 0 || index >= int(buildList_.size())) {
        log_.error("Scene " + std::to_string(index) + " is not in the build list");
        return false;
    }
    doSceneLoad(index);
    return true;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    auto load = std::make_shared<SceneLoad>();
    load->index = index;
    if (index < 0 || index >= int(buildList_.size())) {
        log_.error("Scene " + std::to_string(index) + " is not in the build list");
        return load;  // never completes, as a load of a missing scene would not
    }
    // There is one background load at a time. A second call takes the place of the first, whose
    // handle then stays unfinished.
    asyncLoad_ = load;
    asyncFrames_ = 0;
    return load;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    int i = sceneIndex(name);
    if (i < 0) {
        log_.error("Scene '" + std::string(name) + "' is not in the build list");
        auto load = std::make_shared<SceneLoad>();
        return load;
    }
    return loadSceneAsync(i);
}

// Swaps scenes: modules are told while the old objects still exist, queued destroys are finished
// before their pointers could dangle, and then the roots go, apart from those marked as kept.
void Engine::doSceneLoad(int index) {
    for (auto& [t, s] : systems_) s->sceneUnloading();
    flushDestroys();
    std::vector<Object*> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->kept_) roots.push_back(o.get());
    for (Object* r : roots) destroyNow(r);
    // A routine may itself have asked for this load and still be on the call stack; its entry must
    // outlive the call.
    std::erase_if(routines_, [](auto& e) { return e->stopped && !e->running; });
    ++sceneId_;
    sceneIndex_ = index;
    const SceneInfo& info = buildList_[size_t(index)];
    trace_.record(time_.unscaledTime, {{"kind", "scene"}, {"name", info.name}, {"index", index}});
    log_.info("Scene loaded: " + info.name + " (" + std::to_string(index) + ")");
    beginBuild();
    // A builder that throws leaves a partly built scene, but endBuild still runs; otherwise the
    // build count would stay up and later components would not wake.
    try {
        if (info.build) info.build(*this);
    } catch (const std::exception& e) {
        log_.error("Exception building scene " + info.name + ": " + e.what());
    }
    endBuild();
    for (auto& [t, s] : systems_) s->sceneLoaded();
    sceneLoaded_(index);
}

// ---- frames ----

void Engine::runPhase(Phase p) {
    // By index, because a phase may use a module for the first time, which appends to systems_ and
    // could move its storage.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->phase(p);
}

// Components made by a start are started in the same call. One found disabled is dropped here, and
// enableComponent queues it again; started_ guards against the same component being queued twice.
void Engine::runStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded(c, "start", [&] { c->start(); });
        }
    }
}

// Steps seen to be the empty defaults are not called again, and an object none of whose
// components takes the step (`step`, a bit of noSteps_) is passed over without a look at them:
// each step keeps the list of objects that may take it, in creation order, made again when the
// objects change or one is found to take it no more.
template <class F>
void Engine::eachComponent(uint8_t step, F&& f) {
    // The step bits 1, 2 and 4 select the lists 0, 1 and 2: fixedUpdate, update and lateUpdate.
    StepList& list = stepLists_[step == 1 ? 0 : step == 2 ? 1 : 2];
    if (list.version != structure_ || list.stale) {
        list.objects.clear();
        for (auto& p : objects_)
            if (!(p->stepless_ & step)) list.objects.push_back(p.get());
        list.version = structure_;
        list.stale = false;
    }
    // Objects made during the pass wait for the next one (their components start first); one
    // destroyed at once during it leaves a hole (destroyNow).
    list.running = true;
    for (size_t i = 0; i < list.objects.size(); ++i) {
        Object* o = list.objects[i];
        if (!o || (o->stepless_ & step)) continue;
        if (o->destroying() || !o->activeInHierarchy()) continue;
        auto& comps = o->components();
        size_t m = comps.size();
        // Collects the steps that none of the components takes. With noSteps_ of 6 and 2 it ends
        // as 7 & 6 & 2 = 2: the object is passed over for update but still gets the other two. An
        // object without components keeps 7.
        uint8_t none = 7;
        for (size_t j = 0; j < m && j < comps.size(); ++j) {
            Component* c = comps[j].get();
            if (c->enabled() && c->isActiveAndEnabled()) f(c);
            none &= c->noSteps_;
        }
        // A component added meanwhile cleared it, and may take every step.
        if (comps.size() == m) {
            if (none & step) list.stale = true;
            o->stepless_ = none;
        }
    }
    list.running = false;
}

// Runs as many fixed steps as the saved-up time holds and carries the rest over: 0.05 s with a
// step of 0.02 gives two steps and leaves about 0.01. fixedDeltaTime must be above 0, or the loop
// would not end.
void Engine::runFixed(float dt) {
    fixedAccumulator_ += dt;
    const double step = time_.fixedDeltaTime;
    while (fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        float saved = time_.deltaTime;
        time_.deltaTime = time_.fixedDeltaTime;
        eachComponent(1, [&](Component* c) {
            if (c->started_ && !(c->noSteps_ & 1)) guarded(c, "fixedUpdate", [&] { c->fixedUpdate(); });
        });
        runPhase(Phase::FixedStep);
        time_.deltaTime = saved;
        time_.inFixedStep = false;
    }
}

std::optional<double> Engine::waitDeadline(const RoutineWait& w) const {
    switch (w.kind) {
        case RoutineWait::Kind::Seconds: return time_.time + w.duration;
        case RoutineWait::Kind::RealSeconds: return time_.unscaledTime + w.duration;
        default: return std::nullopt;
    }
}

// Resumes a routine up to its next wait and returns false once it has finished. `running` keeps a
// nested pass from resuming or erasing it meanwhile.
bool Engine::advance(RoutineEntry& e) {
    auto h = e.routine.handle();
    e.running = true;
    h.resume();
    e.running = false;
    if (h.done()) {
        if (h.promise().exception) {
            try {
                std::rethrow_exception(h.promise().exception);
            } catch (const std::exception& ex) {
                reportException(e.ownerLife->alive ? e.owner : nullptr, ("routine '" + e.name + "'").c_str(), ex.what());
            } catch (...) {
                reportException(e.ownerLife->alive ? e.owner : nullptr, "routine", "unknown exception");
            }
        }
        e.stopped = true;
        // Routines waiting for this one go on in the same frame.
        for (size_t i = 0; i < routines_.size(); ++i) {
            RoutineEntry& w = *routines_[i];
            if (w.stopped || w.running || !w.ownerLife->alive) continue;
            const RoutineWait& wait = w.routine.handle().promise().wait;
            if (wait.kind == RoutineWait::Kind::Routine && wait.other == e.id) advance(w);
        }
        return false;
    }
    // Counted from the current time, so a repeated wait starts anew at each resume and does not
    // catch up on lateness.
    if (auto d = waitDeadline(h.promise().wait)) e.deadline = *d;
    e.frame = time_.frameCount;
    return true;
}

void Engine::runRoutines() {
    // Routines added during the pass wait for the next frame. The size is checked again because a
    // scene load inside a routine may shorten the list.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || e.running) continue;
        // An inactive object ends its routines for good, it does not pause them; disabling just
        // the component does not. The lifetime comes first because owner may be a dead pointer.
        if (!e.ownerLife->alive || e.owner->destroying_ || !e.owner->object_->activeInHierarchy()) {
            e.stopped = true;
            continue;
        }
        const RoutineWait& w = e.routine.handle().promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None: ready = true; break;
            case RoutineWait::Kind::Seconds: ready = time_.time + kTimeEpsilon >= e.deadline; break;
            case RoutineWait::Kind::RealSeconds: ready = time_.unscaledTime + kTimeEpsilon >= e.deadline; break;
            case RoutineWait::Kind::Frame: ready = time_.frameCount > e.frame; break;
            case RoutineWait::Kind::Until:
                // An empty condition counts as met. One that throws is logged, leaves `ready`
                // false and is asked again next frame.
                guarded(e.owner, "routine condition", [&] { ready = !w.condition || w.condition(); });
                break;
            // A routine that finishes wakes its waiters in advance(). This covers one that was
            // stopped instead, or is already gone from the list.
            case RoutineWait::Kind::Routine: {
                ready = true;
                for (auto& o : routines_)
                    if (o->id == w.other && !o->stopped) ready = false;
                break;
            }
        }
        if (ready) advance(e);
    }
    std::erase_if(routines_, [](auto& e) { return e->stopped && !e->running; });
}

void Engine::runInvokes() {
    size_t n = invokes_.size();
    for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled) continue;
        if (!invokes_[i].ownerLife->alive || invokes_[i].owner->destroying_) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time_.time + kTimeEpsilon < invokes_[i].due) continue;
        Component* owner = invokes_[i].owner;
        // Copied out, like the owner, because the call may add delayed calls and move the vector's
        // storage.
        auto fn = invokes_[i].fn;
        if (invokes_[i].rate < 0) invokes_[i].cancelled = true;
        else invokes_[i].due += invokes_[i].rate;
        guarded(owner, ("delayed call '" + invokes_[i].name + "'").c_str(), [&] { fn(); });
    }
    std::erase_if(invokes_, [](auto& i) { return i.cancelled; });
}

void Engine::step(double dtIn) {
    // After a stall the game slows down instead of leaping: with the default cap a gap of 2 s
    // moves the clock by 1/3 s.
    double dt = std::min<double>(dtIn, time_.maximumDeltaTime);
    if (dt < 0) dt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = float(dt);
    time_.deltaTime = float(dt * time_.timeScale);
    time_.unscaledTime += dt;
    time_.time += dt * time_.timeScale;

    runPhase(Phase::FrameStart);
    runStarts();
    runFixed(time_.deltaTime);
    runPhase(Phase::Pointer);
    // A second round, so that components made in the fixed steps or by pointer events start before
    // their first update.
    runStarts();
    eachComponent(2, [&](Component* c) {
        if (c->started_ && !(c->noSteps_ & 2)) guarded(c, "update", [&] { c->update(); });
    });
    runRoutines();
    runInvokes();
    runPhase(Phase::Tweens);
    eachComponent(4, [&](Component* c) {
        if (c->started_ && !(c->noSteps_ & 4)) guarded(c, "lateUpdate", [&] { c->lateUpdate(); });
    });
    runPhase(Phase::Draw);
    flushDestroys();

    if (asyncLoad_) {
        auto load = asyncLoad_;
        int need = std::max(1, config_.backgroundLoadFrames);
        ++asyncFrames_;
        // Progress follows frames and not real work: with 12 frames needed it is 0.225 after the
        // third. It stops at 0.9 until the scene is really built.
        load->progress = std::min(0.9f, 0.9f * float(asyncFrames_) / float(need));
        if (asyncFrames_ >= need) {
            asyncLoad_.reset();
            // Cleared before the load: an earlier plain request is dropped, while one made by the
            // new scene's builder is kept and served just below.
            pendingScene_ = -1;
            doSceneLoad(load->index);
            load->progress = 1;
            load->isDone = true;
        }
    }
    if (pendingScene_ >= 0) {
        int idx = pendingScene_;
        pendingScene_ = -1;
        // The plain load overrides a background one. Both are cleared beforehand so that requests
        // made while the scene is built survive.
        asyncLoad_.reset();
        doSceneLoad(idx);
    }
    prefs_.saveWhenDue(time_.unscaledTime);
    runPhase(Phase::FrameEnd);
}

// Finds the earliest deadline, cheapest checks first, and returns 0 as soon as something needs the
// next frame. The walk over all components comes after the lists of deadlines for that reason.
double Engine::secondsUntilDue(std::string* why) const {
    auto say = [&](std::string w) {
        if (why) *why = std::move(w);
    };
    if (!pendingStart_.empty() || !pendingWake_.empty() || pendingScene_ >= 0 || asyncLoad_ || !destroyQueue_.empty() ||
        !componentDestroyQueue_.empty()) {
        say("scene work");
        return 0;
    }
    constexpr double never = std::numeric_limits<double>::infinity();
    // Scaled deadlines in unscaled seconds from now.
    auto scaled = [&](double at) {
        if (time_.timeScale <= 0) return never;
        return std::max(0.0, (at - time_.time) / time_.timeScale);
    };
    double due = never;
    // `what` names it, made only when someone asks why (the loop asks for the time every frame).
    auto consider = [&](double d, auto&& what) {
        if (d < due) {
            due = d;
            if (why) *why = what();
        }
    };
    for (auto& d : delayedDestroys_) consider(scaled(d.due), [] { return std::string("a delayed destroy"); });
    for (auto& e : routines_) {
        if (e->stopped) continue;
        const RoutineWait& w = e->routine.handle().promise().wait;
        auto name = [&] { return "routine '" + e->name + "'"; };
        switch (w.kind) {
            case RoutineWait::Kind::Seconds: consider(scaled(e->deadline), name); break;
            case RoutineWait::Kind::RealSeconds: consider(std::max(0.0, e->deadline - time_.unscaledTime), name); break;
            case RoutineWait::Kind::Routine: break;  // wakes with the other one
            // Waits for a frame or a condition have no known time, so they need the next frame.
            default: consider(0, name); break;
        }
        if (due <= 0) return 0;
    }
    for (auto& i : invokes_)
        if (!i.cancelled) consider(scaled(i.due), [&] { return "delayed call '" + i.name + "'"; });
    if (due <= 0) return 0;
    for (auto& o : objects_) {
        if (o->template_ || o->destroying_ || !o->activeInHierarchy()) continue;
        for (auto& c : o->components_) {
            if (!c->enabled_ || !c->started_ || c->destroying_ || c->hasNoSteps()) continue;
            bool wants = true;
            try {
                // If the question itself throws, `wants` stays true: the loop then keeps stepping
                // and does not sleep through the component's work.
                wants = c->wantsFrames();
            } catch (...) {
            }
            if (wants) {
                say(c->describe());
                return 0;
            }
        }
    }
    // Not a structured binding: clang cannot capture one in a lambda.
    for (auto& entry : systems_) {
        const auto& type = entry.first;
        consider(entry.second->secondsUntilDue(), [&] { return std::string(type.name()); });
    }
    return due;
}

void Engine::skipIdleTime(double seconds) {
    // Written this way round so that NaN is turned away along with zero and negative values.
    if (!(seconds > 0)) return;
    time_.unscaledTime += seconds;
    time_.time += seconds * time_.timeScale;
    for (auto& [t, s] : systems_) s->idleSkipped(seconds);
}

void Engine::stepFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) step(frameTime());
}

void Engine::stepSeconds(double s) {
    // Rounds to the nearest whole frame: 0.51 s at 60 fps is 30.6, so 31 frames.
    int frames = int(s * config_.fps + 0.5);
    stepFrames(frames);
}

}  // namespace eng
