#include "minigames/hamster/hamster.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

using eng::Vec3;

namespace {

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}

}  // namespace

void GameControllerRunnerHamster::awake() { TouchHandlerExtended::Init(engine()); }

void GameControllerRunnerHamster::start() {
    if (eng::Object* fill = fillTransform.get()) fillMaxScaleY = fill->localScale().y;
    FillEnergy();
    if (eng::Object* w = wheel.get()) wheelAudioSource = w->get<eng::AudioSource>();
    if (eng::SkeletonAnimation* h = hamsterAnimation.get()) {
        StarPos = h->object().position();
        hamsterParent = h->object().parent();
        hamsterAudioSource = h->object().get<eng::AudioSource>();
    }
    if (eng::SkeletonAnimation* b = bulbAnimation.get()) bulbAudioSource = b->object().get<eng::AudioSource>();
    Init();
}

void GameControllerRunnerHamster::Init() {
    object().setActive(true);
    if (eng::Object* p = minigamePanel.get()) p->setActive(true);
    ChangeSpeed(0);
    touchTime = 0;
    canTouch = true;
    isSpinning = false;
    if (isRoutineRunning(spinRoutine)) stopRoutine(spinRoutine);
    spinRoutine = startRoutine(WheelSpin(), "WheelSpin");
    FillEnergy();
    if (AnimateGameObject* a = animatedObject.get()) a->Play();
}

void GameControllerRunnerHamster::Exit() {
    if (isRoutineRunning(spinRoutine)) stopRoutine(spinRoutine);
    canTouch = false;
    if (eng::SkeletonAnimation* h = hamsterAnimation.get()) {
        h->object().setParent(hamsterParent.get(), true);
        h->object().setRotation(eng::Quat());
        h->object().setPosition(StarPos);
    }
    if (AnimateGameObject* a = animatedObject.get()) a->Pause();
    object().setActive(false);
    if (eng::Object* p = minigamePanel.get()) p->setActive(false);
}

void GameControllerRunnerHamster::update() {
    auto& in = engine().system<eng::Input>();
    if (!canTouch) {
        if (in.pointerPressed() && isSpinning) tapDuringThrow();
        return;
    }
    if (in.pointerPressed()) {
        startRunning();
        if (wheelAudioSource) wheelAudioSource->play();
    } else if (in.pointerHeld()) {
        if (speedLevel == 0) {
            startRunning();
            if (wheelAudioSource) wheelAudioSource->play();
        }
        touchTime += engine().time().deltaTime;
        if (touchTime >= float(speedLevel) * timeBetweenSpeeds && speedLevel + 1 <= 3) ChangeSpeed(speedLevel + 1);
        if (touchTime > HAMSTER_TIRED_TIME && speedLevel == 3) HamsterRelease();
    } else if (in.pointerReleased()) {
        if (speedLevel >= 1) HamsterRelease();
    }
}

void GameControllerRunnerHamster::startRunning() {
    ChangeSpeed(1);
    isTouch = true;
    isSpinning = false;
    if (isRoutineRunning(drainRoutine)) stopRoutine(drainRoutine);
    if (hamsterAudioSource) hamsterAudioSource->play();
}

void GameControllerRunnerHamster::tapDuringThrow() {
    // Nothing changes during a throw; the tap still answers, one squeak at a time.
    if (audioTapDizzy && clipTapDizzy && !audioTapDizzy->isPlaying()) {
        audioTapDizzy->clip = clipTapDizzy;
        audioTapDizzy->play();
    }
    if (eng::ParticleSystem* ps = particleTapDizzy.get()) {
        eng::Vec2 w = touchinput::screenToWorld(engine(), engine().system<eng::Input>().pointerPosition());
        Vec3 at = ps->object().position();
        ps->object().setPosition({w.x, w.y, at.z});
        ps->emit(6);
    }
}

void GameControllerRunnerHamster::stopElectric() {
    for (auto& e : particlesElectric)
        if (e) e->stop();
}

void GameControllerRunnerHamster::setAnimation(eng::SkeletonAnimation* skeleton, const std::string& animation) {
    if (!skeleton) return;
    if (skeleton->currentAnimationName(0) != animation) skeleton->setAnimation(0, animation, true);
}

void GameControllerRunnerHamster::ChangeSpeed(int newSpeedLevel) {
    speedLevel = std::clamp(newSpeedLevel, 0, 3);
    if (hamsterAudioSource) hamsterAudioSource->pitch = float(speedLevel);
    if (wheelAudioSource) wheelAudioSource->pitch = float(speedLevel) * 1.5f / 3.0f + 1.0f;
    setAnimation(hamsterAnimation.get(), hamsterMoveAnimationNames[size_t(speedLevel)]);
    if (speedLevel == 0) {
        for (auto& e : particlesElectric)
            if (e) {
                e->stop();
                e->main.simulationSpeed = 1;
            }
        if (eng::ParticleSystem* d = particleDust.get()) {
            d->main.simulationSpeed = 1;
            d->emission.rateMultiplier = 10;
        }
        return;
    }
    if (speedLevel == 3) {
        startRoutine(RunningVoice(), "RunningVoice");
    } else if (speedLevel == 2) {
        if (audioHamsterVoices && clipsVoicelvl.size() > 1) audioHamsterVoices->playOneShot(clipsVoicelvl[1], 0.25f);
    }
    for (auto& e : particlesElectric)
        if (e) {
            e->play();
            e->main.simulationSpeed = float(speedLevel);
        }
    if (eng::ParticleSystem* d = particleDust.get()) {
        if (d->isPlaying()) {
            d->main.simulationSpeed = float(speedLevel);
            d->emission.rateMultiplier = float(speedLevel) * 10.0f;
        } else {
            d->play();
        }
    }
    if (speedLevel == 3)
        if (eng::ParticleSystem* v = particleVelocity.get()) v->play();
}

void GameControllerRunnerHamster::FillEnergy() {
    eng::Object* fill = fillTransform.get();
    if (!fill) return;
    float a = fillMaxScaleY * touchTime / (float(wheelSpeeds.size() - 1) * timeBetweenSpeeds);
    if (a >= fillMaxScaleY) return;
    Vec3 s = fill->localScale();
    fill->setLocalScale({s.x, a, s.z});
    fill->setLocalPosition({0, -(fillMaxScaleY - a) * 0.5f, 0});
    float bar = a;
    if (eng::ParticleSystem* glow = particleEnergyGlow.get()) {
        Vec3 p = fill->position();
        Vec3 g = glow->object().position();
        glow->object().setPosition({p.x, p.y, g.z});
    }
    if (audioElectic) audioElectic->volume = bar * 0.0625f;
    if (eng::ParticleSystem* glow = particleEnergyGlow.get()) {
        if (bar >= 2 && !glow->isPlaying()) {
            glow->play();
            if (audioElectic) audioElectic->play();
        } else if (glow->isPlaying() && bar <= 2) {
            glow->stop();
        }
    }
    eng::SkeletonAnimation* bulb = bulbAnimation.get();
    if (!bulb) return;
    std::string shown = bulb->currentAnimationName(0);
    if (shown == "idle-off" && bar >= fillMaxScaleY - 0.5f) {
        setAnimation(bulb, "idle-on");
        if (eng::ParticleSystem* l = particleLigth.get()) l->play();
        if (bulbAudioSource && !bulbAudioClips.empty()) {
            bulbAudioSource->clip = bulbAudioClips[0];
            bulbAudioSource->play();
        }
    } else if (shown == "idle-on" && bar < fillMaxScaleY - 0.5f) {
        setAnimation(bulb, "idle-off");
        if (eng::ParticleSystem* l = particleLigth.get()) l->stop();
        if (audioElectic) audioElectic->stop();
        if (bulbAudioSource && bulbAudioClips.size() > 1) {
            bulbAudioSource->clip = bulbAudioClips[1];
            bulbAudioSource->play();
        }
    }
}

void GameControllerRunnerHamster::HamsterRelease() {
    if (speedLevel == 3) {
        if (eng::SkeletonAnimation* h = hamsterAnimation.get()) h->object().setParent(wheel.get(), true);
        if (eng::ParticleSystem* v = particleVelocity.get()) v->stop();
        setAnimation(hamsterAnimation.get(), "idle-dizzy");
        isSpinning = true;
        isTouch = false;
        canTouch = false;
        startRoutine(DeacelerateWheel(), "DeacelerateWheel");
        if (hamsterAudioSource) hamsterAudioSource->stop();
    }
    stopElectric();
    if (isRoutineRunning(drainRoutine)) stopRoutine(drainRoutine);
    drainRoutine = startRoutine(DrainEnergy(), "DrainEnergy");
}

float GameControllerRunnerHamster::wheelAngle() const {
    eng::Object* w = wheel.get();
    return w ? wrap360(w->localEuler().z) : 0.0f;
}

void GameControllerRunnerHamster::turnWheel(float degrees) {
    eng::Object* w = wheel.get();
    if (!w) return;
    Vec3 e = w->localEuler();
    w->setLocalEuler({e.x, e.y, wrap360(e.z + degrees)});
}

eng::Routine GameControllerRunnerHamster::DrainEnergy() {
    if (touchTime > 6) touchTime = 6;
    while (touchTime > 0) {
        touchTime -= engine().time().deltaTime;
        FillEnergy();
        if (!isSpinning) {
            int n = int(std::max(touchTime, 0.0f)) / 2 + 1;
            if (n != speedLevel) ChangeSpeed(n);
        }
        co_await eng::nextFrame();
    }
    if (isSpinning) co_return;
    if (eng::ParticleSystem* d = particleDust.get()) {
        d->stop();
        d->emission.rateMultiplier = 10;
    }
    isTouch = false;
    stopElectric();
    setAnimation(hamsterAnimation.get(), "idle-dizzy");
    if (wheelAudioSource) wheelAudioSource->stop();
    if (hamsterAudioSource) hamsterAudioSource->stop();
}

eng::Routine GameControllerRunnerHamster::WheelSpin() {
    while (true) {
        if (isTouch && speedLevel > 0) {
            float k = (touchTime - float(speedLevel - 1) * timeBetweenSpeeds) * 0.5f;
            float s = lerpClamped(wheelSpeeds[size_t(speedLevel - 1)], wheelSpeeds[size_t(speedLevel)], k);
            turnWheel(s * engine().time().deltaTime);
            FillEnergy();
        }
        co_await eng::nextFrame();
    }
}

eng::Routine GameControllerRunnerHamster::DeacelerateWheel() {
    if (eng::ParticleSystem* d = particleDust.get()) {
        d->main.simulationSpeed = 1;
        d->emission.rateMultiplier = 50;
    }
    eng::Object* w = wheel.get();
    spinInitialRotation = w ? w->localEuler() : Vec3{};
    const float startAngle = wrap360(spinInitialRotation.z);
    setAnimation(hamsterAnimation.get(), "idle-dizzy");
    if (audioHamsterVoices && !clipsDizzy.empty()) {
        int r = engine().random().range(0, int(clipsDizzy.size()));
        audioHamsterVoices->playOneShot(clipsDizzy[size_t(r)], 0.75f);
    }
    const float decelerationTime = 6;
    float elapsed = 0;
    while (elapsed < decelerationTime) {
        float dt = engine().time().deltaTime;
        turnWheel(lerpClamped(wheelSpeeds[size_t(speedLevel)], 100, elapsed / decelerationTime) * dt);
        elapsed += dt;
        if (wheelAudioSource) wheelAudioSource->pitch = lerpClamped(3.3f, 1, elapsed / decelerationTime);
        if (elapsed > decelerationTime * 0.5f)
            if (eng::ParticleSystem* d = particleDust.get()) d->stop();
        co_await eng::nextFrame();
    }
    if (eng::ParticleSystem* d = particleDust.get()) d->emission.rateMultiplier = 10;
    float d = std::fabs(std::fabs(wheelAngle()) - std::fabs(startAngle));
    if (d > 180) d = 360 - d;
    engine().log().info("Angles dif: " + std::to_string(d));
    // Settle forwards at 100 degrees per second; the last step stops on the start angle, so the
    // turn ends at any frame rate instead of stepping over a narrow window.
    if (d > 1) {
        float left = wrap360(startAngle - wheelAngle());
        while (left > 0) {
            float step = std::min(100 * engine().time().deltaTime, left);
            turnWheel(step);
            left -= step;
            if (left > 0) co_await eng::nextFrame();
        }
    }
    if (w) w->setLocalEuler(spinInitialRotation);
    setAnimation(hamsterAnimation.get(), "idle-dizzy");
    if (eng::SkeletonAnimation* h = hamsterAnimation.get()) h->object().setParent(hamsterParent.get(), true);
    if (wheelAudioSource) wheelAudioSource->stop();
    speedLevel = 0;
    isTouch = false;
    canTouch = true;
    isSpinning = false;
}

eng::Routine GameControllerRunnerHamster::RunningVoice() {
    while (true) {
        if (speedLevel != 3 || isSpinning || !canTouch) co_return;
        if (audioHamsterVoices && clipsVoicelvl.size() > 2) {
            int r = engine().random().range(2, int(clipsVoicelvl.size()));
            audioHamsterVoices->playOneShot(clipsVoicelvl[size_t(r)], 0.25f);
        }
        co_await eng::seconds(2);
    }
}
