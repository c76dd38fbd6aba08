#include "computer/clock/clock.h"

#include <cmath>

#include "input/touch_handler.h"
#include "shell/helpers/tools.h"

void Clock::start() {
    if (!touchHandler) touchHandler = object().get<TouchHandler>();
    if (TouchHandler* th = touchHandler.get()) {
        eng::Ref<eng::Component> alive(this);
        th->onTouchMoved([this, alive](int, eng::Vec2 p) {
            if (alive) touchMoved(p);
        });
        th->onTouchEnded([this, alive](int, eng::Vec2) {
            if (alive) touchEnded();
        });
        th->SetActive(false);
    }
    if (longArrow) longArrow->setLocalEuler({0, 0, 0});
    if (shortArrow) shortArrow->setLocalEuler({0, 0, 0});
    isHourActive = true;
    blockTouchFlag = false;
}

int Clock::place(float a) {
    if (a < 0) a += 360;
    int k = int(a / 30);
    if (a - 30.0f * float(k) > 15) ++k;
    return k;
}

void Clock::touchMoved(eng::Vec2 point) {
    if (blockTouchFlag) return;
    eng::Vec2 centre = origin ? origin->position().xy() : object().position().xy();
    int k = place(Helpers::Tools::AngleBetweenVector2(centre, point));
    rotation = 30.0f * float(k);
    if (isHourActive) {
        if (shortArrow) shortArrow->setLocalEuler({0, 0, rotation - 90});
        int h = 3 - k > 0 ? 3 - k : 15 - k;
        if (h == 0) h = 12;
        hour = h;
        if (int16_t(h) != lastHour) {
            lastHour = int16_t(h);
            if (changeHour) changeHour(h);
        }
    } else {
        if (longArrow) longArrow->setLocalEuler({0, 0, rotation - 90});
        int m = 5 * k;
        int v = 75 - m > 60 ? 15 - m : 75 - m;
        if (v == 60) v = 0;
        minutes = v;
        if (int16_t(v) != lastMinutes) {
            lastMinutes = int16_t(v);
            if (changeMinutes) changeMinutes(v);
        }
    }
}

void Clock::changeToMinutes() {
    if (longArrow) longArrow->setActive(true);
    isHourActive = false;
    blockTouchFlag = true;
}

void Clock::resetHour() {
    if (longArrow) longArrow->setLocalEuler({0, 0, 0});
    if (shortArrow) shortArrow->setLocalEuler({0, 0, 0});
    hour = 12;
    minutes = 0;
    if (changeHour) changeHour(12);
    if (changeMinutes) changeMinutes(0);
    isHourActive = true;
    if (longArrow) longArrow->setActive(false);
}

void Clock::active(bool on) {
    if (touchHandler) touchHandler->SetActive(on);
}
