#include "computer/game_parts.h"

#include "engine/render/particles.h"
#include "engine/tween/tween.h"

namespace computer {

void TapWiggle::tapped() {
    ++taps;
    eng::Object* o = target ? target.get() : &object();
    // A new wiggle starts from upright, so quick taps never leave the picture tilted.
    wiggle_.kill();
    o->setLocalEuler({0, 0, 0});
    wiggle_ = eng::tween::shakeRotation(o, 0.45f, eng::Vec3{0, 0, 25}, 10, 0, true).onComplete([r = eng::Ref<eng::Object>(o)] {
        if (r) r->setLocalEuler({0, 0, 0});
    });
    if (sound && clip) sound->playOneShot(clip);
}

eng::ParticleSystem* makeConfetti(eng::Engine& e, eng::Object* parent, eng::Vec3 position, int sortingOrder,
                                  float scale) {
    eng::Object* o = e.create("Confetti", parent);
    o->setLocalPosition(position);
    o->setLocalScale(scale);
    auto* ps = o->add<eng::ParticleSystem>();
    eng::particles::confetti(*ps);
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = eng::SimulationSpace::World;
    ps->setSortingLayerName("Default");
    ps->setSortingOrder(sortingOrder);
    return ps;
}

}  // namespace computer
