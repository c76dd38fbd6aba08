#pragma once
// Scene objects, components and references that read as empty once their target is destroyed.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class Object;
class Component;

struct Lifetime {
    bool alive = true;
};

// Base of everything a Ref can point to. A copy gets a fresh lifetime of its own.
class Lived {
public:
    Lived() = default;
    Lived(const Lived&) : life_(std::make_shared<Lifetime>()) {}
    Lived& operator=(const Lived&) { return *this; }
    virtual ~Lived() { life_->alive = false; }
    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

private:
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
};

// Thrown when code goes through an empty reference; the engine logs it and the frame goes on.
struct NullReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A type's name as written in the code, for messages.
std::string readableTypeName(const std::type_info& type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifetime() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) throw NullReference("empty reference to " + readableTypeName(typeid(T)));
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // The pointer it was made from, alive or not (for remapping copies only).
    T* raw() const { return ptr_; }
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

// Maps originals to copies while an object tree is copied.
class CopyMap {
public:
    void add(const Lived* from, Lived* to) { map_[from] = to; }
    template <class T>
    void remap(Ref<T>& ref) const {
        auto it = map_.find(ref.raw());
        if (it != map_.end()) ref = Ref<T>(dynamic_cast<T*>(it->second));
    }
    template <class T>
    void remap(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) remap(r);
    }
    template <class T>
    void remap(T*& ptr) const {
        auto it = map_.find(ptr);
        if (it != map_.end()) ptr = dynamic_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Lived*, Lived*> map_;
};

// Component types that frames look up many times (every interface ray cast walks the canvas), with
// a bit each: Object::get finds them by a virtual call instead of a dynamic_cast, which compares
// type names.
enum class ComponentKind : uint32_t { RectTransform = 1, Graphic = 2, CanvasGroup = 4, RectMask = 8 };

// A type that declares its own ComponentKind (not one inherited from a base).
template <class T>
concept OwnKind = std::is_same_v<typename T::KindOwner, T> && requires { T::kKind; };

class Component : public Lived {
public:
    Component() = default;
    Component(const Component& o) : Lived(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& object() const { return *object_; }
    Engine& engine() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;  // inline below Object
    std::string typeName() const;
    // "object/Type", for log lines.
    std::string describe() const;

    // Life cycle, in this order: awake and onEnable at creation, start before the first step,
    // then each frame fixedUpdate (0.02 s steps), update, lateUpdate; onDisable, onDestroy at the end.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() { noSteps_ |= 1; }
    virtual void update() { noSteps_ |= 2; }
    virtual void lateUpdate() { noSteps_ |= 4; }
    virtual void onDisable() {}
    // Whether its steps have work now or soon, besides answering input and what the engine knows
    // is due (routines, delayed calls, tweens, sounds, physics). The windowed loop sleeps while
    // nothing has work; a component that overrides fixedUpdate, update or lateUpdate counts as
    // having work unless it overrides this to say when it has (moving, fading, waiting on a clock).
    virtual bool wantsFrames() const { return true; }
    // Its fixedUpdate, update and lateUpdate were all seen to be the empty defaults.
    bool hasNoSteps() const { return noSteps_ == 7; }
    virtual void onDestroy() {}

    // Copies: components that can be copied override these (see Copyable).
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    // The ComponentKind bits of this component's type and its bases.
    virtual uint32_t kinds() const { return 0; }
    virtual void remapRefs(const CopyMap&) {}

    // Timed routines; every routine ends when the object is disabled or destroyed.
    RoutineId startRoutine(Routine r, std::string name = {});
    template <class F>
    RoutineId startRoutine(std::string name, F&& make) {
        return startRoutine(make(), std::move(name));
    }
    void stopRoutine(RoutineId id);
    void stopRoutines(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineId id) const;
    bool isRoutineRunning(std::string_view name) const;

    // Delayed calls by name (scaled time).
    void invoke(std::string name, float delay, std::function<void()> fn);
    void invokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and onDisable not yet
    bool destroying_ = false;
    uint8_t noSteps_ = 0;  // bits of the default (empty) steps that ran
    uint64_t attachSeq_ = 0;  // order of attaching, across the engine
};

// Opt-in copying for components placed in templates: copies every field, then remaps references.
template <class Derived, class Base = Component>
class Copyable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class Object : public Lived {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& engine() const { return *engine_; }

    // Hierarchy.
    Object* parent() const { return parent_; }
    void setParent(Object* p, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    Object* child(int i) const;
    const std::vector<Object*>& children() const { return children_; }
    // A direct child by name, or a "a/b/c" path; inactive children too.
    Object* findChild(std::string_view path) const;
    // Any descendant by name, depth first.
    Object* findDescendant(std::string_view name) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);
    Object* root();
    bool isChildOf(const Object* other) const;

    // Transform. Angles in degrees.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q);
    Vec3 localEuler() const { return localRot_.eulerAngles(); }
    void setLocalEuler(Vec3 e) { setLocalRotation(Quat::euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    void setLocalScale(float s) { setLocalScale(Vec3{s, s, s}); }
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 euler() const { return rotation().eulerAngles(); }
    void setEuler(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 lossyScale() const;
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 p) const { return localToWorld().point(p); }
    Vec3 inverseTransformPoint(Vec3 p) const { return worldToLocal().point(p); }
    void translate(Vec3 d) { setLocalPosition(localPos_ + d); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    // Changes whenever this object's world transform may have changed.
    uint64_t transformVersion() const;

    // Activation.
    bool activeSelf() const { return active_; }
    // Asked for every object and component several times a frame: kept until the scene's structure
    // changes (Engine::structureVersion).
    bool activeInHierarchy() const { return activeVersion_ == *structure_ ? activeCache_ : refreshActive(); }
    void setActive(bool a);
    bool isTemplate() const;
    bool destroying() const { return destroying_; }
    // Kept across scene changes (applies to its root).
    void keepAcrossScenes();
    bool keptAcrossScenes() const;

    // Components.
    template <class T, class... A>
    T* add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* p = c.get();
        attach(std::move(c));
        return p;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* p = as<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroying_)
                if (T* p = as<T>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (T* p = get<T>()) return p;
        for (Object* ch : children_)
            if (T* p = ch->getInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* p = o->get<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    int creationIndex() const { return creationIndex_; }

    // A component as T, or null: by its kind bit where T declares one of its own (a subclass of
    // such a type inherits the bit but is not that type, so it casts as any other).
    template <class T>
    static T* as(Component* c) {
        if constexpr (OwnKind<T>) return (c->kinds() & uint32_t(T::kKind)) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }

private:
    friend class Engine;
    friend class Component;
    Object(Engine& e, std::string n, int index, const uint64_t* structure)
        : name(std::move(n)), engine_(&e), structure_(structure), creationIndex_(index) {}
    bool refreshActive() const;
    void attach(std::unique_ptr<Component> c);
    void markDirty();
    void activationChanged(bool nowActive);
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* p : getAll<T>()) out.push_back(p);
        for (Object* ch : children_) ch->collect<T>(out, includeInactive);
    }

    Engine* engine_;
    const uint64_t* structure_;  // the engine's structure version
    int creationIndex_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_;
    mutable bool worldDirty_ = true;
    mutable uint64_t version_ = 1;
    mutable uint64_t activeVersion_ = 0;  // the engine's structure version activeCache_ holds for
    mutable bool activeCache_ = false;
    bool active_ = true;
    bool template_ = false;
    bool kept_ = false;
    bool destroying_ = false;
    uint8_t stepless_ = 0;  // steps (noSteps_ bits) that none of the components takes
    int sceneId_ = 0;
};

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && object_ && object_->activeInHierarchy();
}

}  // namespace eng
