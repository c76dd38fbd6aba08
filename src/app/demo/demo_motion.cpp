// Physics and tweens in the demo scene: a ball swinging on a string (a distance joint) that can be
// grabbed and thrown, and a ball bouncing by a looping tween sequence.
#include "app/demo/demo_parts.h"
#include "engine/input/pointer2d.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace demo {

namespace {

using namespace eng;

// Draws the string from the anchor to the ball each frame.
class StringLine : public Component {
public:
    Ref<Object> from, to;
    void lateUpdate() override {
        auto* line = object().get<LineRenderer>();
        if (!line || !from || !to) return;
        line->setPositions({from->position(), to->position()});
    }
};

// Lets a finger (or the mouse) hold the ball, kept at the string's length from its anchor;
// letting go throws it with the pointer's speed.
class Grab : public Component, public PointerListener2D {
public:
    Ref<Object> anchor;
    float length = 1;
    void onPointerDown2D(const PointerEvent2D&) override {
        if (auto* rb = object().get<Rigidbody2D>()) {
            rb->setBodyType(BodyType2D::Kinematic);
            rb->setVelocity({});
        }
        tween::kill(&object());
        tween::scaleTo(&object(), 1.15f, 0.15f).setEase(Ease::OutBack);
    }
    void onPointerDrag2D(const PointerEvent2D& e) override {
        if (auto* rb = object().get<Rigidbody2D>()) {
            Vec2 target = e.worldPosition;
            if (anchor) {
                Vec2 a = anchor->position().xy();
                Vec2 d = (target - a).normalized();
                if (d.sqrLength() > 0) target = a + d * length;
            }
            rb->movePosition(target);
            float dt = engine().time().deltaTime;
            if (dt > 0) throwVelocity_ = e.worldDelta / dt;
        }
    }
    void onPointerUp2D(const PointerEvent2D&) override {
        if (auto* rb = object().get<Rigidbody2D>()) {
            rb->setBodyType(BodyType2D::Dynamic);
            rb->setVelocity(throwVelocity_);
        }
        tween::scaleTo(&object(), 1.0f, 0.2f).setEase(Ease::OutQuad);
    }

private:
    Vec2 throwVelocity_{};
};

SpriteRenderer* disc(Engine& e, const char* name, int diameter, Color c, Vec3 pos, int order) {
    Object* o = e.create(name);
    o->setPosition(pos);
    auto* r = o->add<SpriteRenderer>();
    r->setSprite(shapes::circleSprite(diameter, c, diameter / 16, Color::rgba8(40, 40, 60)));
    r->setSortingOrder(order);
    return r;
}

}  // namespace

void addMotionDemo(Engine& engine) {
    // The pendulum: a fixed anchor and a ball on a 1.7-unit rod, let go from the side.
    Vec3 anchorPos{3.7f, -0.75f, 0};
    SpriteRenderer* anchor = disc(engine, "Pendulum anchor", 24, Color::rgba8(60, 60, 80), anchorPos, 12);
    anchor->object().add<Rigidbody2D>()->setBodyType(BodyType2D::Static);

    SpriteRenderer* ball = disc(engine, "Pendulum ball", 80, Color::rgba8(235, 90, 80), anchorPos + Vec3{-1.7f, 0, 0}, 11);
    Object& b = ball->object();
    auto* rb = b.add<Rigidbody2D>();
    rb->setAngularDrag(0.05f);
    b.add<CircleCollider2D>()->setRadius(0.4f);
    b.add<DistanceJoint2D>()->setConnectedBody(anchor->object().get<Rigidbody2D>());
    auto* grab = b.add<Grab>();
    grab->anchor = &anchor->object();
    grab->length = 1.7f;

    Object* string = engine.create("Pendulum string");
    auto* line = string->add<LineRenderer>();
    line->setWidth(0.05f);
    line->setColor(Color::rgba8(70, 60, 50));
    line->setSortingOrder(10);
    line->setPositions({anchorPos, b.position()});
    auto* s = string->add<StringLine>();
    s->from = &anchor->object();
    s->to = &b;

    // The bouncing ball: up and down with a squash on each landing, for ever.
    SpriteRenderer* bouncer = disc(engine, "Bouncing ball", 70, Color::rgba8(90, 170, 240), {0.2f, -2.9f, 0}, 11);
    Object* o = &bouncer->object();
    Sequence bounce = tween::sequence(engine);
    bounce.append(tween::moveY(o, -1.1f, 0.45f).setEase(Ease::OutQuad))
        .append(tween::moveY(o, -2.9f, 0.45f).setEase(Ease::InQuad))
        .append(tween::scaleTo(o, Vec3{1.3f, 0.75f, 1}, 0.07f).setEase(Ease::OutQuad).setLoops(2, LoopType::Yoyo))
        .setLoops(-1)
        .setTarget(o);
}

}  // namespace demo
