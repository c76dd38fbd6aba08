#pragma once
// An ordered list of touch listeners (finger id, world position). A listener may name the component
// it belongs to: it is skipped once that component is gone, runs guarded in its name, and can be
// removed by owner.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"

class TouchListeners {
public:
    using Fn = std::function<void(int, eng::Vec2)>;

    // Appends a listener; the same owner may appear many times. Returns an id for remove().
    int add(Fn fn, eng::Component* owner = nullptr);
    // Removes the listener with this id; unknown ids are ignored.
    void remove(int id);
    // Removes the last listener of this owner; false when it has none.
    bool removeLastOf(const eng::Component* owner);
    void clear() { items_.clear(); }
    // Listeners listed now (not counting those removed during a call under way).
    int size() const;
    bool empty() const { return size() == 0; }
    int countOf(const eng::Component* owner) const;

    // Calls every listener in order as the list stood when the call began: listeners added or
    // removed meanwhile take part from the next call on. `fallback` names the caller in the log
    // when a listener without owner throws. Allocates nothing.
    void invoke(eng::Engine& engine, eng::Component* fallback, int fingerId, eng::Vec2 position);

private:
    struct Item {
        int id;
        eng::Ref<eng::Component> owner;
        bool hasOwner;
        Fn fn;
        uint64_t removedAt = 0;  // 0: listed; else the clock when it was removed during a call
    };
    void erase(std::vector<Item>::iterator it);
    std::vector<Item> items_;
    int next_ = 0;
    uint64_t clock_ = 0;
    int depth_ = 0;  // calls under way
};
