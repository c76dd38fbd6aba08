#include "input/touch_feedback.h"

#include "audio/audio_manager.h"
#include "engine/services/device.h"
#include "engine/tween/tween.h"

namespace Helpers {

void TGOInteractuable::start() {
    touchGameObject = object().get<TouchGameObject>();
    if (!touchGameObject) {
        engine().log().error(describe() + ": needs a TouchGameObject on its object");
        return;
    }
    boxCollider = object().get<eng::BoxCollider2D>();
    if (hasAnimator) animator = object().get<eng::Animator>();
    originalScale = initialScale != 0 ? eng::Vec3{initialScale, initialScale, initialScale} : object().localScale();
    originalRotation = object().euler().z;
    originalPosition = object().position();
    if (eng::BoxCollider2D* box = boxCollider.get()) origianlScaleCol = box->size();
    timeElpse = 0;
    // The callbacks outlive this component if it is removed alone: they check it is still there.
    eng::Ref<TGOInteractuable> self(this);
    touchGameObject->touchBeganCallback = [self](int f, eng::Vec2 p) {
        if (self) self->touchEffect(f, p);
    };
    touchGameObject->touchEndedCallback = [self](int f, eng::Vec2 p) {
        if (self) self->releaseEffect(f, p);
    };
}

void TGOInteractuable::setColliderDivided(bool divided) {
    eng::BoxCollider2D* box = boxCollider.get();
    if (!box) return;
    box->setSize(divided && scale != 0 ? origianlScaleCol / scale : origianlScaleCol);
}

void TGOInteractuable::wiggle() {
    eng::Object* o = &object();
    float third = time / 3;
    eng::tween::sequence(engine())
        .append(eng::tween::rotateTo(o, {0, 0, angleRot}, third))
        .append(eng::tween::rotateTo(o, {0, 0, -angleRot}, third))
        .append(eng::tween::rotateTo(o, {0, 0, originalRotation}, third))
        .setTarget(o);
}

void TGOInteractuable::touchEffect(int, eng::Vec2) {
    float now = float(engine().time().time);
    if (now - timeElpse < timeTouch) return;
    timeElpse = now;
    eng::Object* o = &object();
    eng::tween::kill(o);
    o->setEuler({0, 0, originalRotation});

    if (canScale) {
        o->setLocalScale(originalScale);
        auto t = eng::tween::scaleTo(o, scale, time * 0.5f).setEase(eng::Ease::InOutSine);
        setColliderDivided(true);
        if (!AnimOnTouchEnd) {
            // The touch area returns with the scale (it would stay shrunk otherwise).
            t.setLoops(2, eng::LoopType::Yoyo).onComplete([self = eng::Ref<TGOInteractuable>(this)] {
                if (self) self->setColliderDivided(false);
            });
        }
    }
    if (canRotate) wiggle();
    if (canMove) {
        o->setPosition(originalPosition);
        auto t = eng::tween::moveTo(o, originalPosition + move, time * 0.5f).setEase(eng::Ease::InOutSine);
        if (!AnimOnTouchEnd) t.setLoops(2, eng::LoopType::Yoyo);
    }

    if (eng::AudioSource* a = audioSource.get()) {
        a->stop();
        if (pitch != 0) a->pitch = pitch;
        a->play();
    } else if (AudioManager* m = AudioManager::instance.get(); m && !tagAudio.empty()) {
        if (stopInEnd && AnimOnTouchEnd) m->PlayFadeAudio(tagAudio, 1, 0.1f, false);
        else m->PlayClip(tagAudio, 1, pitch != 0 ? pitch : 1);  // a pitch of 0 would be silence
    }
    if (eng::ParticleSystem* p = particle.get()) {
        if (particlePos) p->object().setPosition(o->position());
        p->play();
    }
    if (canVibrate) engine().system<eng::Device>().vibrate(vibrateTime);
    if (hasAnimator)
        if (eng::Animator* an = animator.get()) an->setTrigger("Enter");
}

void TGOInteractuable::releaseEffect(int, eng::Vec2) {
    if (!AnimOnTouchEnd) return;
    eng::Object* o = &object();
    eng::tween::kill(o);
    o->setEuler({0, 0, originalRotation});
    if (canScale) {
        o->setLocalScale({scale, scale, scale});
        eng::tween::scaleTo(o, originalScale, time * 0.5f).setEase(eng::Ease::InOutSine);
        setColliderDivided(false);
    }
    if (canRotate) wiggle();
    if (canMove) {
        o->setPosition(originalPosition + move);
        eng::tween::moveY(o, originalPosition.y, time * 0.5f).setEase(eng::Ease::InOutSine);
    }
    if (stopInEnd)
        if (AudioManager* m = AudioManager::instance.get()) m->StopAudioFade(tagAudio, 0.2f);
}

}  // namespace Helpers

void TGOScaleAnimation::start() {
    originalScale = object().localScale();
    touchGameObject = object().get<TouchGameObject>();
    if (!touchGameObject) {
        engine().log().error(describe() + ": needs a TouchGameObject on its object");
        return;
    }
    touchGameObject->touchBeganCallback = [self = eng::Ref<TGOScaleAnimation>(this)](int f, eng::Vec2 p) {
        if (self) self->touchEffect(f, p);
    };
    touchGameObject->touchEndedCallback = [](int, eng::Vec2) {};
}

void TGOScaleAnimation::touchEffect(int, eng::Vec2) {
    eng::Object* o = &object();
    eng::tween::kill(o);
    o->setLocalScale(originalScale);
    eng::tween::scaleTo(o, scale, 0.25f).setEase(eng::Ease::InOutSine).setLoops(2, eng::LoopType::Yoyo);
    if (eng::AudioSource* a = audioSource.get()) a->play();
}

void TouchButtonExtend::awake() {
    // Presses on colliders come from the pointer module; make sure it runs.
    engine().system<eng::PointerEvents2D>();
}

void TouchButtonExtend::onPointerDown(const eng::PointerEvent&) {
    pressed = true;
    onPressBegan();
}

void TouchButtonExtend::onPointerUp(const eng::PointerEvent&) {
    if (!pressed) return;
    pressed = false;
    onPressEnded();
}

void TouchButtonExtend::onPointerExit(const eng::PointerEvent&) {
    if (!pressed) return;
    pressed = false;
    onPressEnded();
}

void TouchButtonExtend::onColliderPress() {
    istouching = true;
    onPressBegan();
}

void TouchButtonExtend::onColliderRelease() {
    istouching = false;
    onPressEnded();
}

void TouchButtonExtend::update() {
    if (pressed) onPressed();
    if (istouching) onPressed();
}
