#include "computer/balloons/balloon.h"

#include <cmath>

#include "audio/auto_destroy_audio.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"

void Balloon::awake() {
    if (!picture) picture = object().get<eng::SpriteRenderer>();
    if (!popSound) popSound = object().get<AutoDestroyAudio>();
}

void Balloon::remapRefs(const eng::CopyMap& m) {
    m.remap(picture);
    m.remap(popSound);
    m.remap(particleSystem);
}

void Balloon::start() {
    wind = {engine().random().range(-0.75f, 0.75f), 0, 0};
    vMove = eng::Vec3{0, riseSpeed, 0} + wind;
}

void Balloon::update() {
    if (gone_) return;
    float t = float(engine().time().time);
    object().setLocalEuler({0, 0, std::sin(t * rotateSpeed) * rotateAmount});
    object().setPosition(object().position() + vMove * engine().time().deltaTime);
    if (object().position().y > limitY) destroy();
}

void Balloon::burst() {
    if (gone_) return;
    if (onBurst) onBurst(colorType);
    if (eng::ParticleSystem* p = particleSystem.get()) {
        eng::Vec3 at = object().position();
        p->object().setPosition({at.x, at.y + 0.4f, p->object().position().z});
        if (picture) p->main.startColor = eng::RangeColor(picture->color());
        p->emit(24);
    }
    if (popSound) popSound->Play();
    gone_ = true;
    engine().destroy(&object());
}

void Balloon::destroy() {
    if (gone_) return;
    gone_ = true;
    if (popSound) popSound->destroy();
    engine().destroy(&object());
}

void Balloon::changeColor(eng::Color color, int16_t type) {
    colorType = type;
    if (picture) picture->setColor(color);
}
