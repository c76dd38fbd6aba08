#include "engine/core/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine.h"

namespace eng {

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// ---- Component ----

Engine& Component::engine() const { return object_->engine(); }

std::string Component::typeName() const { return readableTypeName(typeid(*this)); }

std::string Component::describe() const { return (object_ ? object_->name : std::string("?")) + "/" + typeName(); }

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (!object_ || destroying_ || !object_->activeInHierarchy()) return;
    Engine& eng = engine();
    if (!awoken_) return;  // woken (and enabled) when its object wakes
    if (e) eng.enableComponent(this);
    else eng.disableComponent(this);
}

RoutineId Component::startRoutine(Routine r, std::string name) {
    Engine& eng = engine();
    if (!r) return {};
    if (!object_->activeInHierarchy() || destroying_) {
        eng.log().warning("Routine '" + name + "' not started: " + describe() + " is inactive");
        return {};
    }
    auto e = std::make_unique<Engine::RoutineEntry>();
    e->id = ++eng.nextRoutine_;
    e->owner = this;
    e->ownerLife = lifetime();
    e->name = std::move(name);
    e->routine = std::move(r);
    e->frame = eng.time_.frameCount;
    Engine::RoutineEntry* entry = e.get();
    eng.routines_.push_back(std::move(e));
    RoutineId id{entry->id};
    eng.advance(*entry);
    return id;
}

void Component::stopRoutine(RoutineId id) {
    for (auto& e : engine().routines_)
        if (e->id == id.value && e->owner == this) e->stopped = true;
}

void Component::stopRoutines(std::string_view name) {
    for (auto& e : engine().routines_)
        if (e->owner == this && e->name == name) e->stopped = true;
}

void Component::stopAllRoutines() { engine().endRoutinesOf(this); }

bool Component::isRoutineRunning(RoutineId id) const {
    for (auto& e : engine().routines_)
        if (e->id == id.value && !e->stopped) return true;
    return false;
}

bool Component::isRoutineRunning(std::string_view name) const {
    for (auto& e : engine().routines_)
        if (e->owner == this && e->name == name && !e->stopped) return true;
    return false;
}

void Component::invoke(std::string name, float delay, std::function<void()> fn) {
    Engine& eng = engine();
    eng.invokes_.push_back({this, lifetime(), std::move(name), eng.time_.time + std::max(0.0f, delay), -1.0f, std::move(fn)});
}

void Component::invokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    Engine& eng = engine();
    if (rate <= 0) {
        eng.log().error("invokeRepeating '" + name + "' on " + describe() + " needs a rate above 0");
        return;
    }
    eng.invokes_.push_back({this, lifetime(), std::move(name), eng.time_.time + std::max(0.0f, delay), rate, std::move(fn)});
}

void Component::cancelInvoke(std::string_view name) {
    for (auto& i : engine().invokes_)
        if (i.owner == this && i.name == name) i.cancelled = true;
}

void Component::cancelInvoke() {
    for (auto& i : engine().invokes_)
        if (i.owner == this) i.cancelled = true;
}

bool Component::isInvoking(std::string_view name) const {
    for (auto& i : engine().invokes_)
        if (i.owner == this && i.name == name && !i.cancelled) return true;
    return false;
}

// ---- Object ----

Object::~Object() = default;

Object* Object::child(int i) const {
    if (i < 0 || i >= int(children_.size())) return nullptr;
    return children_[size_t(i)];
}

Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : cur->children_)
            if (!c->destroying_ && c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Object*>(cur);
}

Object* Object::findDescendant(std::string_view n) const {
    for (Object* c : children_) {
        if (c->destroying_) continue;
        if (c->name == n) return c;
        if (Object* d = c->findDescendant(n)) return d;
    }
    return nullptr;
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Object::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    i = std::clamp(i, 0, int(s.size()));
    s.insert(s.begin() + i, this);
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool Object::isChildOf(const Object* other) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == other) return true;
    return false;
}

void Object::setParent(Object* p, bool worldPositionStays) {
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    bool was = activeInHierarchy();
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    engine_->structureChanged();
    markDirty();
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    bool now = activeInHierarchy();
    if (was != now) activationChanged(now);
}

void Object::markDirty() {
    worldDirty_ = true;
    ++version_;
    engine_->transformChanged();
    for (Object* c : children_) c->markDirty();
}

void Object::setLocalPosition(Vec3 p) {
    localPos_ = p;
    markDirty();
}
void Object::setLocalRotation(Quat q) {
    localRot_ = q.normalized();
    markDirty();
}
void Object::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

const Mat4& Object::localToWorld() const {
    if (worldDirty_) {
        Mat4 local = Mat4::trs(localPos_, localRot_, localScale_);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

// A change above marks every object below it, and so does a new parent.
uint64_t Object::transformVersion() const { return version_; }

Vec3 Object::position() const {
    const Mat4& m = localToWorld();
    return {m.m[12], m.m[13], m.m[14]};
}

void Object::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->worldToLocal().point(p) : p); }

Quat Object::rotation() const { return parent_ ? parent_->rotation() * localRot_ : localRot_; }

void Object::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

Vec3 Object::lossyScale() const { return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_; }

bool Object::refreshActive() const {
    activeCache_ = active_ && !template_ && (!parent_ || parent_->activeInHierarchy());
    activeVersion_ = *structure_;
    return activeCache_;
}

bool Object::isTemplate() const {
    for (const Object* o = this; o; o = o->parent_)
        if (o->template_) return true;
    return false;
}

void Object::setActive(bool a) {
    if (a == active_) return;
    bool was = activeInHierarchy();
    active_ = a;
    engine_->structureChanged();
    bool now = activeInHierarchy();
    if (was != now) activationChanged(now);
}

void Object::activationChanged(bool nowActive) {
    // Children that are themselves inactive see no change.
    size_t n = components_.size();
    for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (nowActive) {
            if (!c->awoken_) engine_->componentAttached(c);
            else if (c->enabled_) engine_->enableComponent(c);
        } else {
            engine_->disableComponent(c);
            engine_->endRoutinesOf(c);
        }
    }
    std::vector<Object*> kids = children_;
    for (Object* ch : kids)
        if (ch->active_ && !ch->template_) ch->activationChanged(nowActive);
}

void Object::keepAcrossScenes() { root()->kept_ = true; }

bool Object::keptAcrossScenes() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return o->kept_;
}

void Object::attach(std::unique_ptr<Component> c) {
    Component* p = c.get();
    p->object_ = this;
    p->awoken_ = p->started_ = p->enabledCalled_ = p->destroying_ = false;
    components_.push_back(std::move(c));
    stepless_ = 0;
    engine_->componentAdded(p);
    engine_->structureChanged();
    engine_->componentAttached(p);
}

}  // namespace eng
