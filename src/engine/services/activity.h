#pragma once
// The platform's current activity: the host that runs steps on its interface thread. On the
// desktop that thread is the main thread, so a step runs at the start of the next frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class PlatformActivity : public Subsystem {
public:
    explicit PlatformActivity(Engine& engine) : engine_(engine) {}

    // Calls an activity method that takes a step to run; "runOnUiThread" is the one known here.
    // Traced ({"kind": "activity"}); an unknown method is refused with a warning.
    bool call(const std::string& method, std::function<void()> step);

    void phase(Phase p) override;
    double secondsUntilDue() const override { return steps_.empty() ? std::numeric_limits<double>::infinity() : 0; }

private:
    Engine& engine_;
    std::vector<std::function<void()>> steps_;
};

}  // namespace eng
