#include "computer/tracing/follow_points.h"

#include <cmath>

void FollowPoints::awake() {
    isPlay = startMoving;
    originalPosition = object().position();
    originalZ = originalPosition.z;
}

void FollowPoints::start() {
    if (points.size() >= 2) jumpTo(0);
    else isPlay = false;
}

void FollowPoints::setPoints(const std::vector<eng::Object*>& newPoints) {
    if (!isInit) {
        isInit = true;
        originalPosition = object().position();
        originalZ = originalPosition.z;
    }
    points.clear();
    for (eng::Object* p : newPoints) points.emplace_back(p);
    if (points.size() >= 2) jumpTo(0);
}

void FollowPoints::jumpTo(int index) {
    currentWayPoint = index;
    targetWayPoint = points[size_t(index)];
    if (eng::Object* t = targetWayPoint.get()) {
        eng::Vec3 p = t->position();
        object().setPosition({p.x, p.y, originalZ});
    }
}

void FollowPoints::update() {
    if (!isPlay || points.size() < 2) return;
    eng::Object* target = targetWayPoint.get();
    if (!target) {
        // A point that went away: head for the first again.
        jumpTo(0);
        return;
    }
    float dt = engine().time().deltaTime;
    eng::Vec3 here = object().position();
    eng::Vec2 to = target->position().xy();
    eng::Vec2 dir = to - here.xy();
    if (followWithAngle && dir.sqrLength() > 1e-10f) {
        angle = std::atan2(dir.y, dir.x) * eng::kRad2Deg;
        eng::Quat want = eng::Quat::euler(0, 0, angle);
        object().setRotation(eng::Quat::slerp(object().rotation(), want, std::min(1.0f, 16.0f * dt)));
    }
    float dist = dir.length();
    float stepLen = speed * dt;
    eng::Vec2 next = dist <= stepLen ? to : here.xy() + dir * (stepLen / dist);
    object().setPosition({next.x, next.y, originalZ});
    if (dist > stepLen) return;
    // Standing on the target: on to the next point.
    int following = currentWayPoint + 1;
    if (following < int(points.size())) {
        currentWayPoint = following;
        targetWayPoint = points[size_t(following)];
        return;
    }
    currentWayPoint = 0;
    targetWayPoint = points[0];
    if (onComplete) onComplete();
    if (typeTravel == TypeTravel::Restart && !points.empty()) jumpTo(0);
}
