#pragma once
// A general path follower: travels through its points at a speed, optionally turning to face the way
// it goes (its picture points along its x axis), and starts over after the last point.
#include <functional>
#include <vector>

#include "engine/core/engine.h"

class FollowPoints : public eng::Component {
public:
    enum class TypeTravel { Circle = 0, Restart = 1 };

    std::function<void()> onComplete;  // each time the last point is reached
    TypeTravel typeTravel = TypeTravel::Circle;
    float speed = 5;
    bool followWithAngle = true;
    bool startMoving = true;
    std::vector<eng::Ref<eng::Object>> points;
    int currentWayPoint = 0;
    eng::Ref<eng::Object> targetWayPoint;
    float originalZ = 0;
    eng::Vec3 originalPosition;
    float angle = 0;
    bool isPlay = true;
    bool isInit = false;

    void setPoints(const std::vector<eng::Object*>& newPoints);
    void Play() { isPlay = true; }
    void Stop() { isPlay = false; }
    void Reset() { object().setPosition(originalPosition); }
    void setSpeed(float s) { speed = s; }
    void setOnCompleteCallback(std::function<void()> cb) { onComplete = std::move(cb); }

    void awake() override;
    void start() override;
    void update() override;

private:
    void jumpTo(int index);
};
