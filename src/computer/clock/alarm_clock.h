#pragma once
// The alarm clock picture with its two animations: "normal" (standing still) and "ring" (shaking
// and jumping, played once, then back to "normal").
#include <string>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

class AlarmClock : public eng::Component {
public:
    static constexpr float RING_TIME = 1.6f;
    eng::Ref<eng::Object> body;  // what shakes (a child, so that the game's bounce on the scale stays free)

    void play(const std::string& animation);
    const std::string& state() const { return state_; }

private:
    std::string state_ = "normal";
    eng::Tween shake_, hop_;
};
