#include "input/touch_listeners.h"

#include <algorithm>

int TouchListeners::add(Fn fn, eng::Component* owner) {
    items_.push_back({++next_, eng::Ref<eng::Component>(owner), owner != nullptr, std::move(fn)});
    return next_;
}

void TouchListeners::remove(int id) {
    std::erase_if(items_, [id](const Item& it) { return it.id == id; });
}

bool TouchListeners::removeLastOf(const eng::Component* owner) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->hasOwner && it->owner.raw() == owner) {
            items_.erase(std::next(it).base());
            return true;
        }
    return false;
}

int TouchListeners::countOf(const eng::Component* owner) const {
    return int(std::count_if(items_.begin(), items_.end(),
                             [owner](const Item& it) { return it.hasOwner && it.owner.raw() == owner; }));
}

void TouchListeners::invoke(eng::Engine& engine, eng::Component* fallback, int fingerId, eng::Vec2 position) const {
    if (items_.empty()) return;
    std::vector<Item> snapshot = items_;
    for (const Item& it : snapshot) {
        if (!it.fn) continue;
        eng::Component* who = fallback;
        if (it.hasOwner) {
            who = it.owner.get();
            if (!who) continue;  // its component is gone
        }
        engine.guarded(who, "touch", [&] { it.fn(fingerId, position); });
    }
}
