#include "engine/tween/body_tweens.h"

namespace eng::tween {

Tween bodyMoveTo(Rigidbody2D* rb, Vec2 p, float d) {
    if (!rb) return {};
    return to<Vec2>(rb->engine(), static_cast<Component*>(rb), [rb] { return rb->position(); },
                    [rb](Vec2 x) { rb->setPosition(x); }, p, d);
}

Tween bodyRotateTo(Rigidbody2D* rb, float deg, float d) {
    if (!rb) return {};
    return to<float>(rb->engine(), static_cast<Component*>(rb), [rb] { return rb->rotation(); },
                     [rb](float x) { rb->setRotation(x); }, deg, d);
}

}  // namespace eng::tween
