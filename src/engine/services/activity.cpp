#include "engine/services/activity.h"

namespace eng {

bool PlatformActivity::call(const std::string& method, std::function<void()> step) {
    bool known = method == "runOnUiThread";
    engine_.trace().record(engine_.time().unscaledTime, {{"kind", "activity"}, {"method", method}, {"known", known}});
    if (!known) {
        engine_.log().warning("The activity has no method " + method);
        return false;
    }
    if (step) steps_.push_back(std::move(step));
    return true;
}

void PlatformActivity::phase(Phase p) {
    if (p != Phase::FrameStart || steps_.empty()) return;
    auto now = std::move(steps_);
    steps_.clear();
    for (auto& s : now) engine_.guarded(nullptr, "activity step", [&] { s(); });
}

}  // namespace eng
