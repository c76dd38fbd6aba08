#include "computer/fingerpaint/game_controller_particles.h"

#include <cmath>

#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/tween/audio_tweens.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"

// ---- follower ----

float ParticleFinger::FindDegree(float x, float y) {
    float d = std::atan2(x, y) * eng::kRad2Deg;
    return d < 0 ? d + 360 : d;
}

eng::ParticleSystem* ParticleFinger::current() const {
    return actualParticle >= 0 && actualParticle < int(particles.size()) ? particles[size_t(actualParticle)].get()
                                                                         : nullptr;
}

bool ParticleFinger::emitting() const {
    eng::ParticleSystem* ps = current();
    return ps && ps->emission.enabled && ps->isEmitting();
}

void ParticleFinger::setEmitting(bool on) {
    eng::ParticleSystem* ps = current();
    if (!ps) return;
    ps->emission.enabled = on;
    if (on && !ps->isEmitting()) ps->play();
}

void ParticleFinger::fadeTo(float volume) {
    eng::AudioSource* s = audioSource.get();
    if (!s) return;
    // Moves and still frames come every frame: a fade already on its way is left to finish, or
    // restarting it would never let it arrive.
    if (fadeTarget_ == volume && (eng::tween::isTweening(s) || s->volume == volume)) return;
    fadeTarget_ = volume;
    eng::tween::kill(s);
    eng::tween::volumeTo(s, volume, FADETIME).setTarget(s);
}

void ParticleFinger::resetComponent() {
    actualParticle = 0;
    down_ = false;
    for (auto& p : particles)
        if (p) {
            p->emission.enabled = false;
            p->stop(eng::StopBehavior::StopEmittingAndClear);
        }
    if (eng::AudioSource* s = audioSource.get()) {
        eng::tween::kill(s);
        s->volume = 0;
    }
    fadeTarget_ = 0;
}

void ParticleFinger::changeParticle(int index) {
    if (index < 0 || index >= int(particles.size())) return;
    for (auto& p : particles)
        if (p) p->emission.enabled = false;
    for (size_t i = 0; i < particles.size(); ++i) {
        if (!particles[i]) continue;
        if (int(i) == index) particles[i]->play();
        else particles[i]->stop();
    }
    actualParticle = index;
    if (eng::AudioSource* s = audioSource.get()) {
        s->stop();
        s->clip = index < int(clips.size()) ? clips[size_t(index)] : nullptr;
        eng::tween::kill(s);
        s->volume = 0;
        fadeTarget_ = 0;
        s->loop = true;
        if (s->clip) s->play();  // silent until the finger moves
    }
}

void ParticleFinger::onTouchBegan(int finger, eng::Vec2 p) {
    if (finger != fingerFollow) return;
    object().setPosition({p.x, p.y, object().position().z});
    setEmitting(true);
    lastPos = p;
    down_ = true;
    seenFrame_ = engine().time().frameCount;
}

void ParticleFinger::onTouchPressed(int finger, eng::Vec2 p) {
    if (finger != fingerFollow) return;
    object().setPosition({p.x, p.y, object().position().z});
    down_ = true;
    seenFrame_ = engine().time().frameCount;
}

void ParticleFinger::onTouchMoved(int finger, eng::Vec2 p) {
    if (finger != fingerFollow) return;
    setEmitting(true);
    fadeTo(1);
    if (actualParticle == 0)
        if (eng::ParticleSystem* ps = current()) {
            // Stars turn along the motion (our effects take degrees).
            eng::Vec2 d = lastPos - p;
            ps->main.startRotation = eng::RangeF(FindDegree(d.x, d.y));
            lastPos = p;
        }
}

void ParticleFinger::ontouchStationary(int finger, eng::Vec2) {
    if (finger != fingerFollow) return;
    setEmitting(false);
    fadeTo(0);
}

void ParticleFinger::onTouchEnded(int finger, eng::Vec2) {
    if (finger != fingerFollow) return;
    down_ = false;
    setEmitting(false);
    fadeTo(0);
}

void ParticleFinger::lateUpdate() {
    // A finger that sent nothing this frame has gone without an end (a cancelled touch).
    if (down_ && seenFrame_ != engine().time().frameCount) {
        down_ = false;
        setEmitting(false);
        fadeTo(0);
    }
}

void ParticleFinger::remapRefs(const eng::CopyMap& m) {
    m.remap(particles);
    m.remap(audioSource);
}

// ---- controller ----

void GameControllerParticles::awake() {
    // The followers register with the dispatcher on their first frame: it must be there by then.
    TouchHandlerExtended::Init(engine());
    audioSource = object().get<eng::AudioSource>();
    if (fingerBase) {
        for (int i = 0; i < FINGERS; ++i) {
            eng::Object* o = engine().instantiate(*fingerBase, eng::Vec3{}, fingerParent.get());
            o->name = "ParticleFinger-" + std::to_string(i);
            o->setActive(true);
            if (auto* f = o->get<ParticleFinger>()) {
                f->fingerFollow = i;
                particleFingers.emplace_back(f);
            }
        }
    }
    crayonsStartPos.clear();
    for (auto& c : crayons) crayonsStartPos.push_back(c ? c->localPosition() : eng::Vec3{});
}

void GameControllerParticles::Init() {
    TouchHandlerExtended::Init(engine());
    object().setActive(true);
    for (size_t i = 0; i < crayons.size(); ++i)
        if (crayons[i]) {
            eng::tween::kill(crayons[i].get());
            crayons[i]->setLocalPosition(crayonsStartPos[i]);
        }
    for (auto& f : particleFingers)
        if (f) {
            f->resetComponent();
            f->changeParticle(0);
        }
}

void GameControllerParticles::changeParticles(int index) {
    for (auto& f : particleFingers)
        if (f) f->changeParticle(index);
}

void GameControllerParticles::selectCrayon(int index) {
    if (eng::AudioSource* s = audioSource.get(); s && selectCrayonClip) s->playOneShot(selectCrayonClip);
    startRoutine(crayonAnimation(index), "crayonAnimation");
}

eng::Routine GameControllerParticles::crayonAnimation(int index) {
    if (index < 0 || index >= int(crayons.size()) || !crayons[size_t(index)]) co_return;
    eng::Object* c = crayons[size_t(index)].get();
    eng::Vec3 start = crayonsStartPos[size_t(index)];
    eng::Vec3 out = start + (orientation == Orientation::Landscape ? eng::Vec3{0.2f, 0, 0} : eng::Vec3{0, 0.2f, 0});
    eng::tween::kill(c);
    c->setLocalPosition(start);
    eng::tween::localMoveTo(c, out, 0.25f).setTarget(c);
    co_await eng::seconds(0.25f);
    if (!crayons[size_t(index)]) co_return;
    eng::tween::localMoveTo(c, start, 0.25f).setTarget(c);
}
