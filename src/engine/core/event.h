#pragma once
// A list of listeners with removable subscriptions.
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    int add(Fn fn) {
        items_.push_back({++next_, std::move(fn)});
        return next_;
    }
    void remove(int id) {
        for (auto& it : items_)
            if (it.first == id) it.second = nullptr;
    }
    void clear() { items_.clear(); }
    bool empty() const {
        for (auto& it : items_)
            if (it.second) return false;
        return true;
    }
    // Listeners added while raising wait for the next time.
    void operator()(Args... args) {
        size_t n = items_.size();
        for (size_t i = 0; i < n && i < items_.size(); ++i) {
            auto fn = items_[i].second;
            if (fn) fn(args...);
        }
        std::erase_if(items_, [](auto& it) { return !it.second; });
    }

private:
    std::vector<std::pair<int, Fn>> items_;
    int next_ = 0;
};

}  // namespace eng
