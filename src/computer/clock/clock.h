#pragma once
// A settable analogue clock: dragging around its centre turns the hour hand (then, after
// `changeToMinutes`, the minute hand) to the nearest of twelve places and reports the hour or the
// minutes each time they change.
#include <cstdint>
#include <functional>

#include "engine/core/engine.h"

class TouchHandler;

class Clock : public eng::Component {
public:
    using Notify = std::function<void(int)>;

    Notify changeHour, changeMinutes;
    eng::Ref<TouchHandler> touchHandler;  // found on its object
    float rotation = 0;
    eng::Ref<eng::Object> longArrow, shortArrow, origin;
    int hour = 12, minutes = 0;
    int16_t lastHour = -1, lastMinutes = -1;
    bool isHourActive = true;
    bool blockTouchFlag = false;

    void addChangeHourCallback(Notify n) { changeHour = std::move(n); }
    void addChangeMinutesCallback(Notify n) { changeMinutes = std::move(n); }
    void changeToMinutes();
    void resetHour();
    void active(bool on);
    void touchMoved(eng::Vec2 point);
    void touchEnded() { blockTouchFlag = false; }
    // The place k (0 = 3 o'clock, counting anticlockwise) of an angle in degrees (0 = right).
    static int place(float degrees);

    void start() override;
};
