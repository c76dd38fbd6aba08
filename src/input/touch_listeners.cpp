#include "input/touch_listeners.h"

#include <algorithm>

int TouchListeners::add(Fn fn, eng::Component* owner) {
    items_.push_back({++next_, eng::Ref<eng::Component>(owner), owner != nullptr, std::move(fn)});
    return next_;
}

void TouchListeners::erase(std::vector<Item>::iterator it) {
    // During a call the entry stays (the call that began before sees it) and goes afterwards.
    if (depth_ > 0) it->removedAt = ++clock_;
    else items_.erase(it);
}

void TouchListeners::remove(int id) {
    auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.id == id && !i.removedAt; });
    if (it != items_.end()) erase(it);
}

bool TouchListeners::removeLastOf(const eng::Component* owner) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->hasOwner && !it->removedAt && it->owner.raw() == owner) {
            erase(std::next(it).base());
            return true;
        }
    return false;
}

int TouchListeners::size() const {
    return int(std::count_if(items_.begin(), items_.end(), [](const Item& it) { return !it.removedAt; }));
}

int TouchListeners::countOf(const eng::Component* owner) const {
    return int(std::count_if(items_.begin(), items_.end(), [owner](const Item& it) {
        return it.hasOwner && !it.removedAt && it.owner.raw() == owner;
    }));
}

void TouchListeners::invoke(eng::Engine& engine, eng::Component* fallback, int fingerId, eng::Vec2 position) {
    if (items_.empty()) return;
    uint64_t began = ++clock_;
    size_t n = items_.size();  // later additions wait for the next call
    ++depth_;
    for (size_t i = 0; i < n && i < items_.size(); ++i) {
        if (items_[i].removedAt && items_[i].removedAt < began) continue;  // removed before this call
        if (!items_[i].fn) continue;
        eng::Component* who = fallback;
        if (items_[i].hasOwner) {
            who = items_[i].owner.get();
            if (!who) continue;  // its component is gone
        }
        Fn fn = items_[i].fn;  // the list may grow (and move) while it runs
        engine.guarded(who, "touch", [&] { fn(fingerId, position); });
    }
    if (--depth_ == 0) std::erase_if(items_, [](const Item& it) { return it.removedAt != 0; });
}
