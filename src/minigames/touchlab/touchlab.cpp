#include "minigames/touchlab/touchlab.h"

#include <algorithm>

#include "engine/physics/rigidbody2d.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"

namespace touchlab {

void GameControllerTouchLab::awake() { TouchHandlerExtended::Init(engine()); }

void GameControllerTouchLab::Init() {
    if (eng::Object* p = minigamePanel.get()) p->setActive(true);
    toyHomes_.clear();
    for (auto& t : toys) toyHomes_.push_back(t ? t->object().position() : eng::Vec3{});
    if (welcomeClip) playAudioClip(welcomeClip);
}

void GameControllerTouchLab::Restart() {
    for (size_t i = 0; i < toys.size() && i < toyHomes_.size(); ++i) {
        DragGameObject* t = toys[i].get();
        if (!t) continue;
        if (eng::Rigidbody2D* rb = t->rigidbody2D.get()) {
            rb->setPosition(toyHomes_[i].xy());
            rb->setVelocity({0, 0});
        }
        t->object().setPosition(toyHomes_[i]);
    }
    for (auto& d : decorations)
        if (d) d->Play();
}

void GameControllerTouchLab::Exit() {
    for (auto& d : decorations)
        if (d) d->Pause();
    if (eng::Object* p = minigamePanel.get()) p->setActive(false);
}

void DragFeedback::start() {
    drag_ = object().get<DragGameObject>();
    baseScale_ = object().localScale();
    auto* s = object().add<eng::AudioSource>();
    s->playOnAwake = false;
    source_ = s;
}

void DragFeedback::update() {
    DragGameObject* d = drag_.get();
    if (!d) return;
    bool held = d->isTouch();
    if (held == wasHeld_) return;
    wasHeld_ = held;
    eng::Object* o = &object();
    eng::tween::kill(o);
    eng::tween::scaleTo(o, held ? baseScale_ * grabScale : baseScale_, 0.15f).setEase(held ? eng::Ease::OutBack : eng::Ease::OutQuad);
    if (eng::AudioSource* s = source_.get())
        if (auto& clip = held ? grabClip : dropClip) s->playOneShot(clip);
}

void BouncyBall::start() {
    auto* s = object().add<eng::AudioSource>();
    s->playOnAwake = false;
    source_ = s;
    if (auto* drag = object().get<DragGameObject>()) {
        drag->setOnEndDragCallback([this, self = eng::Ref<BouncyBall>(this)](eng::Vec2 v) {
            if (!self) return;
            eng::Rigidbody2D* rb = object().get<eng::Rigidbody2D>();
            if (!rb) return;
            eng::Vec2 throwV = v * throwFactor;
            float speed = throwV.length();
            if (speed > maxThrowSpeed) throwV = throwV * (maxThrowSpeed / speed);
            rb->setVelocity(throwV);
            if (speed > 2 && throwClip)
                if (eng::AudioSource* a = source_.get()) a->playOneShot(throwClip, std::min(1.0f, speed / maxThrowSpeed));
        });
    }
}

void BouncyBall::onCollisionEnter2D(const eng::Collision2D& c) {
    float speed = c.relativeSpeed();
    if (speed < 1.5f || !bounceClip) return;
    if (eng::AudioSource* a = source_.get()) {
        a->pitch = 0.9f + std::min(speed, 12.0f) * 0.03f;
        a->playOneShot(bounceClip, std::min(1.0f, speed / 8));
    }
}

}  // namespace touchlab
