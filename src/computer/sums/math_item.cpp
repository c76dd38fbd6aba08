#include "computer/sums/math_item.h"

#include <string>

#include "computer/game_parts.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"

void MathItem::awake() {
    picture = object().get<eng::SpriteRenderer>();
    if (object().childCount() > 0) objectCountNumber = object().child(0);
}

void MathItem::start() {
    if (objectCountNumber && !countLabel) countLabel = objectCountNumber->get<eng::TextLabel>();
    if (objectCountNumber) objectCountNumber->setActive(false);
    reset();
}

void MathItem::reset() {
    isCounted = false;
    labelTween_.kill();
    if (eng::Object* label = objectCountNumber.get()) {
        label->setLocalPosition({0, 0, 0});
        label->setLocalEuler({0, 0, 0});
        label->setActive(false);
    }
}

void MathItem::setSprite(const eng::Sprite& sprite) {
    if (picture) picture->setSprite(sprite);
}

void MathItem::counted() {
    if (isCounted) return;
    isCounted = true;
    if (eng::Object* label = objectCountNumber.get()) {
        label->setActive(true);
        label->setLocalScale(eng::Vec3{0, 0, 0});
        label->setLocalEuler({0, 0, 0});
        labelTween_.kill();
        eng::Sequence seq = eng::tween::sequence(engine());
        seq.append(eng::tween::scaleTo(label, eng::Vec3{3, 3, 0}, 0.25f));
        seq.appendInterval(0.2f);
        seq.append(eng::tween::shakeRotation(label, 0.6f, eng::Vec3{0, 0, 45}, 12, 90, true));
        seq.appendInterval(0.2f);
        seq.append(eng::tween::localMoveTo(label, eng::Vec3{0.75f, -0.75f, 0}, 0.5f));
        seq.insert(1.25f, eng::tween::scaleTo(label, eng::Vec3{2.5f, 2.5f, 0}, 0.5f));
        seq.setTarget(label);
        labelTween_ = seq;
    }
    if (eng::ParticleSystem* p = particles.get()) {
        p->object().setPosition(object().position());
        p->play();
    }
    ++countNumbers;
    if (countLabel) countLabel->setText(std::to_string(countNumbers));
    playSound(computer::voice([](auto& s) { return s.getSoundNumbers(countNumbers); }));
}

void MathItem::playSound(const std::shared_ptr<eng::AudioClip>& clip) { computer::playOn(audioSource.get(), clip); }

void MathItem::show(float delay) {
    eng::Object* o = &object();
    invoke("show", delay, [o] {
        o->setLocalScale(0);
        eng::tween::scaleTo(o, ITEM_SCALE, 0.75f).setEase(eng::Ease::OutBounce).setDelay(0.2f);
    });
}
