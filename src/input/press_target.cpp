#include "input/press_target.h"

#include "engine/tween/tween.h"

void PressTarget::start() { rest_ = object().localScale(); }

void PressTarget::onPointerDown2D(const eng::PointerEvent2D&) {
    eng::Object* o = &object();
    if (!pop) {
        if (onPress) onPress();
        return;
    }
    eng::tween::kill(o);
    o->setLocalScale(rest_);
    eng::tween::scaleTo(o, rest_ * popScale, 0.08f).setLoops(2, eng::LoopType::Yoyo).setTarget(o);
    if (onPress) onPress();
}
