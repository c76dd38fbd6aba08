#include "minigames/surprisebox/surprisebox.h"

#include <algorithm>

#include "engine/tween/audio_tweens.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"

using eng::Vec3;
namespace tw = eng::tween;

// ---- controller ----

void GameControllerMgSurpriseBox::Init() {
    TouchHandlerExtended::Init(engine());
    object().setActive(true);
    if (MagicBox* box = magicBox.get()) box->resetComponent();
    else engine().log().error(describe() + ": no magic box in the scene");
}

void GameControllerMgSurpriseBox::Exit() { object().setActive(false); }

// ---- box ----

void MagicBox::awake() {
    if (!skeleton) skeleton = object().get<eng::SkeletonAnimation>();
    if (!audioBox) audioBox = object().get<eng::AudioSource>();
    TouchHandlerExtended::Init(engine());
}

void MagicBox::play(const char* animation, bool loop, float speed) {
    if (eng::SkeletonAnimation* s = skeleton.get()) {
        s->setAnimation(0, animation, loop);
        s->timeScale = speed;
    }
}

void MagicBox::resetComponent() {
    stopAllRoutines();
    work = true;
    play("idle-stay", true);
    TouchCount = 0;
    touchStart = engine().random().range(TouchCountMin, TouchCountMax);
    CanTouch = true;
    tw::kill(&object());
    object().setLocalScale(1);
    Chain = CanChain = false;
    pitch = 1;
    Vol = 0.25f;
    ObjectsUseds.clear();
    lastShown = NONE;
    if (eng::Object* parent = boxContentParent.get())
        for (eng::Object* c : std::vector<eng::Object*>(parent->children())) engine().destroy(c);
}

void MagicBox::onTouchBegan(int, eng::Vec2) {
    if (!work) return;
    if (CanTouch) {
        CanTouch = false;
        TouchCount += 1;
        startRoutine(shakeBox(), "shake");
    } else if (CanChain) {
        Chain = true;
        CanChain = false;
    }
}

eng::Routine MagicBox::shakeBox() {
    float p = touchStart > 0 ? float(TouchCount) / float(touchStart) : 1.0f;
    pitch += p * 0.1f;
    Vol += p * 0.25f;
    if (eng::AudioSource* a = audioBox.get()) {
        a->pitch = pitch;
        a->volume = std::min(Vol, 1.0f);
        if (TouchClip) a->playOneShot(TouchClip);
    }
    if (eng::ParticleSystem* shine = particleShine.get()) {
        shine->object().setLocalScale(1 + p);
        shine->play();
    }
    play("idle-lever", true, 1 + p);
    tw::scaleTo(&object(), 0.9f, 0.1f);
    co_await eng::seconds(0.15);
    tw::scaleTo(&object(), 1 + 0.3f * p, 0.25f);
    CanChain = true;
    co_await eng::seconds(0.25);
    tw::scaleTo(&object(), 1.0f, 0.1f);
    co_await eng::seconds(0.1);
    play("idle-stay", true, 1);
    CanChain = false;
    CanTouch = true;
    if (TouchCount >= touchStart) {
        work = false;
        Chain = false;
        startRoutine(openBox(), "open");
    } else if (Chain) {
        CanTouch = false;
        Chain = false;
        TouchCount += 1;
        startRoutine(shakeBox(), "shake");
    }
}

eng::Routine MagicBox::openBox() {
    eng::Engine& e = engine();
    if (eng::ParticleSystem* shine = particleShine.get()) shine->object().setLocalScale(3);
    if (particleOpen) particleOpen->play();
    if (eng::AudioSource* a = audioBox.get()) {
        a->pitch = 1;
        a->volume = 1;
        if (OpenboxClip) a->playOneShot(OpenboxClip);
    }
    play("idle-open", false);
    co_await eng::seconds(0.6);
    play("idle-stay-open", false);

    const int n = int(boxContents.size());
    if (n == 0) {
        e.log().error(describe() + ": the box has no surprise to show");
        startRoutine(closeBox(), "close");
        co_return;
    }
    // The surprise that ended a series may not open the next one, unless it is the only one.
    auto taken = [&](int k) {
        return std::find(ObjectsUseds.begin(), ObjectsUseds.end(), k) != ObjectsUseds.end() || (k == lastShown && n > 1);
    };
    int k = e.random().range(0, n);
    co_await eng::nextFrame();
    while (taken(k)) {
        k = e.random().range(0, n);
        co_await eng::nextFrame();
    }
    ObjectsUseds.push_back(k);
    // A series ends when every surprise has been shown (or after seven, with more of them).
    if (int(ObjectsUseds.size()) >= n || ObjectsUseds.size() > 6) {
        ObjectsUseds.clear();
        lastShown = k;
    } else {
        lastShown = NONE;
    }

    if (PeopleSounds* people = People.get()) {
        if (k == 5) people->SadSounds();
        else people->SorpriseSounds();
    }

    eng::Object* tmpl = boxContents[size_t(k)].get();
    BoxContent* content = nullptr;
    if (tmpl) {
        Vec3 at = spawnPosition ? spawnPosition->position() : object().position();
        eng::Object* o = e.instantiate(*tmpl, at, boxContentParent.get());
        o->setActive(true);
        content = o->get<BoxContent>();
    }
    if (!content) {
        e.log().error(describe() + ": surprise " + std::to_string(k) + " has no show");
        startRoutine(closeBox(), "close");
        co_return;
    }
    content->setEndShowCallback([self = eng::Ref<MagicBox>(this)] {
        if (self) self->endShowCallback();
    });
    shown = content;
    content->show();
}

void MagicBox::endShowCallback() {
    if (!object().activeInHierarchy()) return;
    startRoutine(closeBox(), "close");
}

eng::Routine MagicBox::closeBox() {
    play("idle-close", false);
    if (eng::AudioSource* a = audioBox.get()) {
        a->pitch = 1.4f;
        a->volume = 0.25f;
        if (CloseBoxClip) a->playOneShot(CloseBoxClip);
    }
    co_await eng::seconds(1.167);
    play("idle-stay", false);
    work = true;
    TouchCount = 0;
    touchStart = engine().random().range(TouchCountMin, TouchCountMax);
    CanTouch = true;
    pitch = 1;
    Vol = 0.25f;
}

// ---- surprises ----

void BoxContent::awake() {
    if (!skeleton) skeleton = object().getInChildren<eng::SkeletonAnimation>(true);
}

void BoxContent::endShow() {
    if (endShowCallback) endShowCallback();
    engine().destroy(&object());
}

void DancingElf::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

eng::Routine DancingElf::run() {
    eng::Engine& e = engine();
    eng::Object* o = &object();
    o->setLocalScale(0);
    Vec3 to = showPosition ? showPosition->position() : o->position();
    tw::jumpTo(o, to, 3, 1, 1);
    tw::scaleTo(o, 1.0f, 1);
    if (skeleton) skeleton->setAnimation(0, ANIMATIONS[size_t(e.random().range(0, int(ANIMATIONS.size())))], true);
    if (eng::AudioSource* a = audioSource.get(); a && !audioClips.empty()) {
        a->volume = 0.85f;
        a->playOneShot(audioClips[size_t(e.random().range(0, int(audioClips.size())))]);
    }
    co_await eng::seconds(2);
    co_await eng::seconds(e.random().range(1.0f, 2.5f));
    tw::scaleTo(o, 0.0f, 0.5f);
    if (audioSource) tw::volumeTo(audioSource.get(), 0, 0.5f);
    co_await eng::seconds(0.5);
    endShow();
}

void Dron::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

void Dron::update() {
    if (eng::AudioSource* a = audioSource.get()) a->volume = std::clamp(std::fabs(object().localScale().x), 0.0f, 1.0f);
}

eng::Routine Dron::run() {
    eng::Engine& e = engine();
    eng::Object* o = &object();
    if (audioSource) audioSource->volume = 0;
    o->setLocalScale(0);
    Vec3 show = showPosition ? showPosition->position() : o->position();
    tw::scaleTo(o, 1.0f, 0.75f);
    tw::moveTo(o, show, 0.75f);
    co_await eng::seconds(1);
    if (!hidePositions.empty()) {
        eng::Object* hide = hidePositions[size_t(e.random().range(0, int(hidePositions.size())))].get();
        if (hide) {
            Vec3 h = hide->position();
            tw::moveTo(o, h, 2.5f);
            tw::localRotateTo(o, {0, 0, h.x > show.x ? -20.0f : 20.0f}, 0.75f);
        }
    }
    co_await eng::seconds(2.5);
    endShow();
}

void Fairy::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

eng::Routine Fairy::run() {
    eng::Object* o = &object();
    o->setLocalScale(0);
    if (startPosition) o->setPosition(startPosition->position());
    tw::scaleTo(o, 0.5f, 0.5f);
    if (audioSource && audioClipFairyJump) audioSource->playOneShot(audioClipFairyJump);
    co_await eng::seconds(0.5);
    if (audioSource && audioClipFairyWuju) audioSource->playOneShot(audioClipFairyWuju);
    if (endPosition) tw::moveTo(o, endPosition->position(), 3);
    if (audioSource) tw::volumeTo(audioSource.get(), 0, 2.5f);
    co_await eng::seconds(2.5);
    endShow();
}

void Hamster::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

eng::Routine Hamster::run() {
    eng::Object* o = &object();
    o->setLocalScale(0);
    tw::scaleTo(o, 1.0f, 1);
    co_await eng::seconds(0.5);
    if (audioSource && audioClipAngry) audioSource->playOneShot(audioClipAngry);
    co_await eng::seconds(engine().random().range(1.0f, 2.5f) + 0.5f);
    tw::scaleTo(o, 0.0f, 0.5f);
    co_await eng::seconds(0.5);
    endShow();
}

void Rainbow::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

eng::Routine Rainbow::run() {
    if (particle) particle->play();
    if (audioSource && audioClipRainbow) audioSource->playOneShot(audioClipRainbow);
    co_await eng::seconds(PARTICLELIFETIME);
    if (particle) particle->stop();
    co_await eng::seconds(0.4);
    endShow();
}

namespace SurpriseBox {

void Rocket::show() {
    object().setActive(true);
    startRoutine(run(), "show");
}

eng::Routine Rocket::run() {
    eng::Object* o = &object();
    if (startPosition) o->setPosition(startPosition->position());
    tw::scaleTo(o, 2.0f, 0.5f);
    co_await eng::seconds(0.5);
    if (endPosition) tw::moveTo(o, endPosition->position(), 2);
    co_await eng::seconds(2);
    endShow();
}

}  // namespace SurpriseBox
