#pragma once
// The engine: objects, the frame life cycle, time, scenes, routines, delayed calls and services.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/trace.h"

namespace eng {

struct Time {
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // seconds since start, unaffected by timeScale
    float deltaTime = 0;          // scaled frame time (fixed step inside fixedUpdate)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // cap after a stall
    int64_t frameCount = 0;
    double fixedTime = 0;
    bool inFixedStep = false;
};

// Frame phases that engine modules hook into, in the order they run.
enum class Phase {
    FrameStart,   // input gathered
    FixedStep,    // after components' fixedUpdate: physics and contacts
    Pointer,      // pointer events on objects
    Tweens,       // after routines and delayed calls
    Draw,         // after lateUpdate
    FrameEnd,     // after destroys
};

// An engine module (physics, drawing, tweens, audio, ...) made on first use.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void phase(Phase) {}
    // Before a scene's objects are destroyed, and after the new one is built.
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
    // Unscaled seconds until the module has work (0: every frame now; infinity: nothing until input).
    virtual double secondsUntilDue() const { return std::numeric_limits<double>::infinity(); }
    // The engine's clock jumped over `seconds` in which nothing was due (the windowed loop slept).
    virtual void idleSkipped(double /*seconds*/) {}
};

struct SceneInfo {
    std::string name;
    std::function<void(Engine&)> build;
};

// A background load that callers poll.
struct SceneLoad {
    int index = -1;
    float progress = 0;
    bool isDone = false;
};

struct EngineConfig {
    bool headless = true;
    int fps = 60;  // fixed frame rate of headless runs
    int width = 1280, height = 720;
    std::string dataDir;      // empty: no files written
    std::string resourcesDir = "resources";
    // Seed of the random numbers; empty: a new one from the system's entropy at every start.
    std::optional<uint32_t> seed;
    std::string lang;         // the device's language, "" = ask the system
    std::string tracePath;
    bool echoLog = true;
    int backgroundLoadFrames = 12;  // frames a background scene load takes
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Prefs& prefs() { return prefs_; }
    Resources& resources() { return resources_; }
    Random& random() { return random_; }
    // The seed this run's random numbers started from (given, or drawn from the system).
    uint32_t seed() const { return seed_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // Objects.
    Object* create(std::string name, Object* parent = nullptr);
    // A stored object that is never updated or drawn; copies of it are normal objects.
    Object* createTemplate(std::string name);
    // Copies an object or template with its components and children; references inside the
    // copied tree point to the copies.
    Object* instantiate(const Object& original, Object* parent = nullptr);
    Object* instantiate(const Object& original, Vec3 position, Object* parent = nullptr);
    void destroy(Object* o, float delay = 0);
    void destroy(Component* c);
    // Destroys now; for scene unloads and tests.
    void destroyImmediate(Object* o);
    // Active objects only, as a child would see them.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    // In creation order of their objects. The lists are kept until objects or components come,
    // go or change activation, so that asking every frame costs no walk over the scene.
    template <class T>
    T* findComponent() const {
        const std::vector<T*>& all = componentList<T>(false);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        return componentList<T>(includeInactive);
    }
    // Changes whenever objects or components come or go, or an object's activation or parent
    // changes: what was looked up under the same number still holds.
    uint64_t structureVersion() const { return structure_; }
    // Changes whenever any object's transform may have changed.
    uint64_t transformEpoch() const { return transforms_; }
    int liveObjectCount() const;
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    // Components made inside a build wait for their awake until the build ends, so that the
    // fields a builder sets are in place when the component wakes (scene builders, copies).
    void beginBuild() { ++building_; }
    void endBuild();

    // Scenes.
    void setBuildList(std::vector<SceneInfo> list) { buildList_ = std::move(list); }
    const std::vector<SceneInfo>& buildList() const { return buildList_; }
    int sceneIndex(std::string_view name) const;
    // Loads as the only scene at the end of the frame.
    bool loadScene(int index);
    bool loadScene(std::string_view name);
    // Builds a scene at once, outside any frame (the first scene of a run, tests).
    bool loadSceneNow(int index);
    std::shared_ptr<SceneLoad> loadSceneAsync(int index);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    int activeSceneIndex() const { return sceneIndex_; }
    std::string activeSceneName() const;
    // Raised after a scene is built, with its index.
    Event<int>& sceneLoadedEvent() { return sceneLoaded_; }

    // Screen in pixels (the window's drawable size, or the headless size).
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    float screenDpi() const { return dpi_; }
    void setScreenSize(int w, int h) { screenW_ = w > 0 ? w : 1; screenH_ = h > 0 ? h : 1; }
    void setScreenDpi(float dpi) { dpi_ = dpi; }

    // Frames.
    void step(double dt);
    void stepFrames(int n);
    void stepSeconds(double s);
    double frameTime() const { return 1.0 / double(config_.fps > 0 ? config_.fps : 60); }
    // Unscaled seconds until something is due: a component with work, a routine, a delayed call or
    // destroy, a module's work (tweens, sounds, physics, input). 0: the next frame; infinity: nothing
    // until input comes. `why` names what is due first.
    double secondsUntilDue(std::string* why = nullptr) const;
    // Moves the clock on by `seconds` in which nothing was due, without a frame (the windowed loop
    // after a sleep).
    void skipIdleTime(double seconds);
    // The time a windowed frame may stretch to while only ambient motion changes the screen, so
    // that the frames the drawing would leave out are not stepped either (0: a frame's time).
    void setFramePace(double seconds) { framePace_ = seconds; }
    double framePace() const { return framePace_; }
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // Modules.
    template <class T>
    T& system() {
        for (auto& [type, s] : systems_)
            if (type == std::type_index(typeid(T))) return static_cast<T&>(*s);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        systems_.emplace_back(std::type_index(typeid(T)), std::move(s));
        return ref;
    }
    template <class T>
    T* findSystem() const {
        for (auto& [type, s] : systems_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(s.get());
        return nullptr;
    }

    // Runs a component callback; an exception is logged as an error naming object and component.
    template <class F>
    void guarded(Component* c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            reportException(c, what, e.what());
        } catch (...) {
            reportException(c, what, "unknown exception");
        }
    }
    void reportException(const Component* c, const char* what, const char* message);

private:
    friend class Object;
    friend class Component;
    // Every live component of one type, in objects' creation order, kept up to date as components
    // come and go (a cast per new component and kept type); what a lookup returns is filtered from
    // it again only when the structure changed.
    struct ComponentListBase {
        virtual ~ComponentListBase() = default;
        virtual void added(Component* c) = 0;
        virtual void removed(Component* c) = 0;
        uint64_t version = 0;  // structure version `items` were filtered at
    };
    template <class T>
    struct ComponentList : ComponentListBase {
        struct Member {
            Component* component;
            T* as;
            int creation;  // its object's
            uint64_t seq;  // its attach order
        };
        std::vector<Member> members;
        std::vector<T*> items[2];  // active only, and with the inactive
        static bool before(const Member& a, const Member& b) {
            return a.creation != b.creation ? a.creation < b.creation : a.seq < b.seq;
        }
        void added(Component* c) override {
            if (T* p = dynamic_cast<T*>(c)) {
                Member m{c, p, c->object_->creationIndex_, c->attachSeq_};
                members.insert(std::upper_bound(members.begin(), members.end(), m, before), m);
            }
        }
        void removed(Component* c) override {
            for (size_t i = members.size(); i-- > 0;)
                if (members[i].component == c) {
                    members.erase(members.begin() + std::ptrdiff_t(i));
                    return;
                }
        }
    };
    template <class T>
    const std::vector<T*>& componentList(bool includeInactive) const {
        ComponentList<T>* list = nullptr;
        for (auto& [type, l] : componentLists_)
            if (type == &typeid(T)) {
                list = static_cast<ComponentList<T>*>(l.get());
                break;
            }
        if (!list) {
            auto made = std::make_unique<ComponentList<T>>();
            list = made.get();
            for (auto& o : objects_)
                for (auto& c : o->components_) list->added(c.get());
            componentLists_.emplace_back(&typeid(T), std::move(made));
        } else if (list->version == structure_) {
            return list->items[includeInactive ? 1 : 0];
        }
        for (auto& v : list->items) v.clear();
        for (const auto& m : list->members) {
            const Component* c = m.component;
            const Object* o = c->object_;
            if (o->template_ || o->destroying_ || c->destroying_) continue;
            list->items[1].push_back(m.as);
            if (o->activeInHierarchy()) list->items[0].push_back(m.as);
        }
        list->version = structure_;
        return list->items[includeInactive ? 1 : 0];
    }
    void componentAdded(Component* c) {
        c->attachSeq_ = ++attachSeq_;
        for (auto& [type, l] : componentLists_) l->added(c);
    }
    void componentRemoved(Component* c) {
        for (auto& [type, l] : componentLists_) l->removed(c);
    }
    void structureChanged() { ++structure_; }
    void transformChanged() { ++transforms_; }
    struct RoutineEntry {
        uint64_t id;
        Component* owner;
        std::shared_ptr<Lifetime> ownerLife;
        std::string name;
        Routine routine;
        double deadline = 0;
        int64_t frame = 0;
        bool stopped = false;
        bool running = false;
    };
    struct Invocation {
        Component* owner;
        std::shared_ptr<Lifetime> ownerLife;
        std::string name;
        double due;
        float rate;  // < 0: once
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Object* object;
        std::shared_ptr<Lifetime> life;
        double due;
    };

    void componentAttached(Component* c);
    void wake(Component* c);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void runStarts();
    template <class F>
    void eachComponent(uint8_t step, F&& f);
    struct StepList {
        std::vector<Object*> objects;
        uint64_t version = 0;
        bool stale = true;
        bool running = false;
    };
    StepList stepLists_[3];  // fixedUpdate, update, lateUpdate
    void runFixed(float dt);
    void runRoutines();
    bool advance(RoutineEntry& e);
    void runInvokes();
    void flushDestroys();
    void destroyNow(Object* o);
    void destroyComponentNow(Component* c);
    void endRoutinesOf(const Component* c);
    void doSceneLoad(int index);
    void runPhase(Phase p);
    Object* copyTree(const Object& src, Object* parent, CopyMap& map, std::vector<Component*>& made);
    std::optional<double> waitDeadline(const RoutineWait& w) const;

    EngineConfig config_;
    uint32_t seed_ = 1;
    Log log_;
    Trace trace_;
    Prefs prefs_;
    Resources resources_;
    Random random_;
    Time time_;
    double fixedAccumulator_ = 0;

    std::vector<std::unique_ptr<Object>> objects_;
    uint64_t structure_ = 1;
    uint64_t transforms_ = 1;
    uint64_t attachSeq_ = 0;
    mutable std::vector<std::pair<const std::type_info*, std::unique_ptr<ComponentListBase>>> componentLists_;
    int nextCreation_ = 0;
    // Refs: a component may be destroyed before its turn comes.
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> pendingWake_;
    int building_ = 0;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutine_ = 0;
    std::vector<Invocation> invokes_;

    std::vector<SceneInfo> buildList_;
    int sceneIndex_ = -1;
    int sceneId_ = 1;
    int pendingScene_ = -1;
    std::shared_ptr<SceneLoad> asyncLoad_;
    int asyncFrames_ = 0;
    Event<int> sceneLoaded_;

    std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> systems_;
    int screenW_ = 1280, screenH_ = 720;
    float dpi_ = 96;
    bool quit_ = false;
    double framePace_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace eng
