#include "computer/clock/alarm_clock.h"

void AlarmClock::play(const std::string& animation) {
    eng::Object* b = body ? body.get() : &object();
    shake_.kill();
    hop_.kill();
    b->setLocalEuler({0, 0, 0});
    b->setLocalPosition({0, 0, 0});
    if (animation != "ring") {
        state_ = "normal";
        return;
    }
    state_ = "ring";
    eng::Ref<eng::Component> alive(this);
    shake_ = eng::tween::shakeRotation(b, RING_TIME, eng::Vec3{0, 0, 22}, 30, 0, false);
    hop_ = eng::tween::localMoveY(b, 0.08f, RING_TIME / 16).setLoops(16, eng::LoopType::Yoyo).onComplete([this, alive] {
        if (alive) play("normal");
    });
}
