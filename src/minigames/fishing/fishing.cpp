#include "minigames/fishing/fishing.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderable.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

using eng::Vec2;
using eng::Vec3;
namespace tw = eng::tween;

namespace {

Vec3 lerp(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void restartEffect(eng::ParticleSystem* ps, Vec3 at) {
    if (!ps) return;
    ps->stop(eng::StopBehavior::StopEmittingAndClear);
    ps->object().setPosition({at.x, at.y, ps->object().position().z});
    ps->play();
}

}  // namespace

// ---- controller ----

void MgFishingGameController::Restart() {
    object().setActive(false);
    object().setActive(true);
}

void MgFishingGameController::Exit() {
    object().setActive(false);
    if (minigamePanel) minigamePanel->setActive(false);
}

// ---- pool ----

void PoolingFishes::placeAtSlot(size_t i, float scale) {
    FishController* f = gameObjectsFishes[i].get();
    if (!f || i >= FishPositions.size() || !FishPositions[i]) return;
    eng::Object& o = f->object();
    o.setPosition(FishPositions[i]->position());
    o.setRotation(FishPositions[i]->rotation());
    o.setLocalScale(scale);
}

void PoolingFishes::onEnable() {
    if (started) {
        for (size_t i = 0; i < gameObjectsFishes.size(); ++i) {
            if (!gameObjectsFishes[i]) continue;
            placeAtSlot(i, 0.75f);
            gameObjectsFishes[i]->object().setActive(true);
        }
        Actived = true;
        startRoutine(FishesJump(), "FishesJump");
    }
    if (WaterMove) {
        WaterMove.play();
    } else if (Water && WaterMoveLeft) {
        WaterMove = tw::moveX(Water.get(), WaterMoveLeft->position().x, 4)
                        .setEase(eng::Ease::InOutSine)
                        .setLoops(-1, eng::LoopType::Yoyo)
                        .setAutoKill(false);
    }
    Actived = true;
}

void PoolingFishes::start() {
    TouchHandlerExtended::Init(engine());
    started = true;
    Actived = true;
    startRoutine(FishesJump(), "FishesJump");
}

void PoolingFishes::onDisable() {
    for (auto& l : LittleFishes)
        if (l) engine().destroy(l.get());
    LittleFishes.clear();
    if (WaterMove) WaterMove.pause();
    Actived = false;
    stopAllRoutines();
}

void PoolingFishes::JumpFishStart() { startRoutine(FishesJump(), "FishesJump"); }

eng::Routine PoolingFishes::FishesJump() {
    eng::Engine& e = engine();
    const int n = int(gameObjectsFishes.size());
    auto active = [&](int i) { return gameObjectsFishes[size_t(i)] && gameObjectsFishes[size_t(i)]->object().activeSelf(); };
    while (Actived && n > 0) {
        co_await eng::seconds(TimeToActiveFishJump);
        if (!Actived) co_return;
        int f = e.random().range(0, n);
        int c = e.random().range(0, 4);
        int count = 0;
        for (int i = 0; i < n; ++i) count += active(i);
        while (!active(f)) {
            co_await eng::nextFrame();
            f = e.random().range(0, n);
        }
        if (c == 1 && count > 1) {
            int d = e.random().range(0, n);
            while (!active(d) || d == f) {
                co_await eng::nextFrame();
                d = e.random().range(0, n);
            }
            gameObjectsFishes[size_t(d)]->JumpTrapActive();
        }
        gameObjectsFishes[size_t(f)]->ScaleAndActive();
    }
}

void PoolingFishes::NewFish() {
    stopAllRoutines();
    startRoutine(SpawnNewFishes(), "SpawnNewFishes");
}

eng::Routine PoolingFishes::SpawnNewFishes() {
    Actived = false;
    co_await eng::seconds(0.2);
    for (size_t i = 0; i < gameObjectsFishes.size(); ++i) {
        FishController* f = gameObjectsFishes[i].get();
        if (!f) continue;
        placeAtSlot(i, 0);
        f->object().setActive(true);
        eng::Object* shadow = i < FishPositions.size() && FishPositions[i] ? FishPositions[i]->parent() : nullptr;
        if (shadow) shadow->setActive(true);
        f->SpanFish(float(i / 2) + 0.85f);
        tw::scaleTo(&f->object(), 0.9f, 0.2f);
        co_await eng::seconds(0.2);
        f->objectShadow = shadow;
        tw::scaleTo(&f->object(), 0.75f, 0.1f);
        co_await eng::seconds(0.1);
    }
    co_await eng::seconds(0.2);
    Actived = true;
    startRoutine(FishesJump(), "FishesJump");
}

void PoolingFishes::AddLittleFish(eng::Object* Lfish) {
    if (float(LittleFishes.size()) <= MaxFishInBasket) {
        LittleFishes.emplace_back(Lfish);
        return;
    }
    engine().log().info("no entro");
    LittleFishes.emplace_back(Lfish);
    if (eng::Object* oldest = LittleFishes.front().get()) engine().destroy(oldest);
    LittleFishes.erase(LittleFishes.begin());
}

// ---- fish ----

void FishController::playLoop(const char* animation, bool randomStart) {
    eng::SkeletonAnimation* s = spineFish.get();
    if (!s) return;
    auto entry = s->setAnimation(0, animation, true);
    if (entry && randomStart) entry->trackTime = engine().random().range(0.0f, 0.9f);
}

void FishController::setOrder(int order) {
    if (spineFish) spineFish->setSortingOrder(order);
}

void FishController::start() {
    spineFish = object().get<eng::SkeletonAnimation>();
    playLoop("idle", true);
    audioFish = object().get<eng::AudioSource>();
    colliderFish = object().get<eng::Collider2D>();
    if (colliderFish) colliderFish->setEnabled(false);
    Started = true;
    AleatorySkin();
}

void FishController::onEnable() {
    if (spineFish && Started) {
        playLoop("idle", true);
        AleatorySkin();
        if (colliderFish) colliderFish->setEnabled(false);
    }
    if (transParent && object().parent() != transParent.get()) object().setParent(transParent.get(), true);
}

void FishController::onDisable() {
    CanPlayerFished = false;
    Fished = false;
    CountTime = 0;
    setOrder(19);
    if (stick && stick->spriteFeedback) {
        stick->spriteFeedback->setActive(false);
        stick->spriteFeedback->setLocalScale(2.5f);
    }
    tw::kill(&object());
    object().setLocalScale(0.75f);
    if (audioFish) {
        audioFish->clip = SpawnSound;
        audioFish->pitch = 1;
    }
    stopAllRoutines();
}

void FishController::AleatorySkin() {
    static const char* kSkins[] = {"Ali", "Bop", "Chip", "Dora", "Fin", "Flo", "Bop", "Reyi"};
    int r = engine().random().range(1, 9);
    SkinNumb = float(r);
    SkinName = kSkins[r - 1];
    if (spineFish) spineFish->setSkin(SkinName);
}

void FishController::SetWorriedAnim() { playLoop("worried-face", true); }
void FishController::ResetIdle() { playLoop("idle", true); }

void FishController::SpanFish(float pitch) {
    if (particleSpawn) restartEffect(particleSpawn.get(), object().position());
    if (audioFish && SpawnSound) {
        audioFish->pitch = pitch;
        audioFish->playOneShot(SpawnSound);
    }
}

void FishController::ScaleAndActive() {
    if (Fished || !object().activeInHierarchy()) return;
    playLoop("happy-face", false);
    if (audioFish) {
        audioFish->stop();
        audioFish->pitch = engine().random().range(0.8f, 1.2f);
        audioFish->clip = JumpSound;
        audioFish->play();
    }
    if (particleSpawn) restartEffect(particleSpawn.get(), object().position());
    startRoutine(Scale(), "Scale");
}

eng::Routine FishController::Scale() {
    eng::Engine& e = engine();
    setOrder(20);
    float s0 = object().localScale().x;
    float t = 0;
    while (t <= timeToScale) {
        t += e.time().deltaTime;
        float s = s0 + (ScaleTarget - s0) * clamp01(t / timeToScale);
        object().setLocalScale(s);
        co_await eng::nextFrame();
    }
    if (colliderFish) colliderFish->setEnabled(true);
    co_await eng::seconds(timeToWaitGrab);
    if (Fished) co_return;
    float from = object().localScale().x;
    float dur = timeToScale * 0.5f;
    t = 0;
    while (t <= dur && !Fished) {
        t += e.time().deltaTime;
        object().setLocalScale(from + (s0 - from) * clamp01(t / dur));
        if (t > 0.25f && colliderFish && colliderFish->enabled() && !Fished) {
            colliderFish->setEnabled(false);
            ResetIdle();
        }
        co_await eng::nextFrame();
    }
    if (!Fished) {
        if (colliderFish) colliderFish->setEnabled(false);
        setOrder(19);
    }
}

void FishController::JumpTrapActive() {
    if (Fished || !object().activeInHierarchy()) return;
    playLoop("happy-face", false);
    startRoutine(JumpTrap(), "JumpTrap");
}

eng::Routine FishController::JumpTrap() {
    eng::Engine& e = engine();
    float s0 = object().localScale().x;
    float dur = timeToScale / 3;
    float t = 0;
    while (t <= dur) {
        t += e.time().deltaTime;
        object().setLocalScale(s0 + (ScaleTarget - 0.2f - s0) * clamp01(t / dur));
        co_await eng::nextFrame();
    }
    co_await eng::seconds(timeToWaitGrab);
    ResetIdle();
    if (Fished) co_return;
    float from = object().localScale().x;
    t = 0;
    while (t <= dur && !Fished) {
        t += e.time().deltaTime;
        object().setLocalScale(from + (s0 - from) * clamp01(t / dur));
        co_await eng::nextFrame();
    }
}

void FishController::calm() {
    stopAllRoutines();
    if (colliderFish) colliderFish->setEnabled(false);
    setOrder(19);
    object().setLocalScale(0.75f);
    SetWorriedAnim();
}

void FishController::grabReset() {
    CountTime = 0;
    CanPlayerFished = false;
    if (stick && stick->spriteFeedback) {
        stick->spriteFeedback->setActive(false);
        stick->spriteFeedback->setLocalScale(2.5f);
    }
}

void FishController::onTriggerStay2D(eng::Collider2D& other) {
    bool item = other.object().tag == "Item";
    if (item && !Fished && !CanPlayerFished) {
        CountTime += engine().time().deltaTime;
        if (stick && stick->spriteFeedback) {
            stick->spriteFeedback->setActive(true);
            // Past 0.25 s the ring would turn inside out: it stops at nothing.
            stick->spriteFeedback->setLocalScale(std::max(0.0f, 2.5f - 10 * CountTime));
        }
        if (CountTime >= timeToGrab) CanPlayerFished = true;
    }
    if (CanPlayerFished && item && !Fished) catchIt();
}

void FishController::catchIt() {
    StickFishController* s = stick.get();
    if (s) {
        restartEffect(s->particleFished.get(), object().position());
        if (s->audioStick) s->audioStick->play();
    }
    if (audioFish && SplashSound) {
        audioFish->pitch = 1;
        audioFish->playOneShot(SplashSound);
    }
    Fished = true;
    restartEffect(particleSplash.get(), object().position());
    playLoop("idle", false);
    setOrder(21);
    if (s && s->colGrab) {
        eng::Object* hookParent = s->colGrab->object().parent();
        if (hookParent) {
            object().setParent(hookParent, false);
            object().setLocalPosition({0, -0.4f, -0.1f});
            object().setLocalRotation({});
        }
        s->colGrab->setEnabled(false);
    }
    if (s) {
        s->HasFishAnimatio();
        s->HasFish = true;
        if (s->spriteFeedback) {
            s->spriteFeedback->setActive(false);
            s->spriteFeedback->setLocalScale(2.5f);
        }
    }
    object().setLocalScale(1.02f);
    CanPlayerFished = false;
    CountTime = 0;
    if (objectShadow) objectShadow->setActive(false);
    if (s && !s->IsPressed) s->StarMove();
}

void FishController::onTriggerEnter2D(eng::Collider2D& other) {
    // Only a fish on the hook drops into the basket.
    if (other.object().tag != "Enemies" || !Fished) return;
    eng::Object* trigger = &other.object();
    if (trigger->parent()) object().setParent(trigger->parent(), true);
    startRoutine(ScaleAndDrop(eng::Ref<eng::Object>(trigger)), "ScaleAndDrop");
    if (StickFishController* s = stick.get()) {
        s->Throw = true;
        s->HasFish = false;
        s->ResetBasket();
    }
}

void FishController::onTriggerExit2D(eng::Collider2D& other) {
    const std::string& tag = other.object().tag;
    if (tag == "Player" && !Fished) {
        ResetIdle();
        grabReset();
    } else if (tag == "Item") {
        grabReset();
    }
}

eng::Routine FishController::ScaleAndDrop(eng::Ref<eng::Object> dropTrigger) {
    eng::Engine& e = engine();
    if (colliderFish) colliderFish->setEnabled(false);
    float r = e.random().range(-1.3f, 1.2f);
    Vec3 start = object().position();
    float t = 0;
    while (t <= timeToScaleAndDrop) {
        t += e.time().deltaTime;
        float k = clamp01(t / timeToScaleAndDrop);
        Vec3 d = dropTrigger ? dropTrigger->position() : start;
        object().setPosition(lerp(start, {d.x + r, d.y, d.z}, k));
        object().setLocalScale(1.02f + (0.4f - 1.02f) * k);
        co_await eng::nextFrame();
    }
    object().setActive(false);
    eng::Object* trigger = dropTrigger.get();
    if (littleFish && trigger) {
        eng::Object* little = e.instantiate(*littleFish, trigger->position(), trigger);
        little->setActive(false);
        little->setRotation({});
        little->setLocalPosition({r, 0, Pooling ? Pooling->littlefishesFix : 0});
        if (auto* skel = little->getInChildren<eng::SkeletonAnimation>(true)) skel->initialSkin = SkinName;
        if (Pooling) Pooling->littlefishesFix -= 0.01f;
        little->setActive(true);
        if (auto* skel = little->getInChildren<eng::SkeletonAnimation>(true); skel && skel->valid()) skel->setSkin(SkinName);
        if (Pooling) Pooling->AddLittleFish(little);
    }
    stopAllRoutines();
}

// ---- rod ----

void StickFishController::onEnable() {
    if (!jointReel) jointReel = object().getInChildren<eng::HingeJoint2D>(true);
}

void StickFishController::onDisable() {
    if (PosToRecoverStick) object().setPosition(PosToRecoverStick->position());
    IsPressed = Throw = HasFish = moving = false;
    CanMove = true;
    if (colClose) colClose->setEnabled(true);
    if (colGrab) colGrab->setEnabled(false);
    dragFingerId = -1;
    stopAllRoutines();
}

void StickFishController::reel(bool on) {
    if (eng::HingeJoint2D* j = jointReel.get()) {
        j->setMotor({on ? -900.0f : 0.0f, 10000});
        j->setUseMotor(on);
    }
}

void StickFishController::StopReel() { reel(false); }

void StickFishController::takeOver() {
    IsPressed = true;
    stopAllRoutines();
    CanMove = true;
    if (colGrab) colGrab->setEnabled(true);
    if (colClose) colClose->setEnabled(true);
    if (basket) basket->Hasfish = true;
    Throw = false;
    moving = false;
    ResetFishesAnim();
    SearchFinish();
}

void StickFishController::onTouchBegan(int f, Vec2 p) {
    if (CanMove) {
        DragGameObject::onTouchBegan(f, p);
        IsPressed = true;
        if (colGrab) colGrab->setEnabled(true);
    } else if (Throw) {
        takeOver();
        DragGameObject::onTouchBegan(f, p);
    }
}

void StickFishController::onTouchPressed(int f, Vec2 p) {
    if (!CanMove) return;
    DragGameObject::onTouchPressed(f, p);
    if (!IsPressed) {
        IsPressed = true;
        if (colGrab) colGrab->setEnabled(true);
    }
}

void StickFishController::onTouchMoved(int f, Vec2 p) {
    if (CanMove) DragGameObject::onTouchMoved(f, p);
}

void StickFishController::ontouchStationary(int f, Vec2 p) {
    if (CanMove) DragGameObject::ontouchStationary(f, p);
}

void StickFishController::onTouchEnded(int f, Vec2 p) {
    if (!CanMove) return;
    DragGameObject::onTouchEnded(f, p);
    IsPressed = false;
    if (HasFish) StarMove();
}

void StickFishController::finishZone(eng::Collider2D& other) {
    if (other.object().tag != "Finish") return;
    if (HasFish && CanMove && IsPressed) {
        IsPressed = false;
        StarMove();
    }
}

void StickFishController::StarMove() {
    if (!object().activeInHierarchy() || !CanMove) return;
    HasFish = false;
    CanMove = false;
    moving = true;
    // The finger lets go of the rod: it carries the fish now.
    dragFingerId = -1;
    startRoutine(MoveStick(), "MoveStick");
}

eng::Routine StickFishController::MoveStick() {
    eng::Engine& e = engine();
    co_await eng::seconds(0.2);
    reel(false);
    if (colClose) colClose->setEnabled(false);
    if (audioReel) audioReel->stop();
    initialPos = object().position();
    Vec3 to = PosToMoveStick ? PosToMoveStick->position() : initialPos;
    float t = 0;
    while (t <= timeToMove && !Throw) {
        t += e.time().deltaTime;
        object().setPosition(lerp(initialPos, to, clamp01(t / timeToMove)));
        co_await eng::nextFrame();
    }
    while (!Throw) {
        if (BasketController* b = basket.get(); b && !b->object().activeSelf()) {
            b->object().setActive(true);
            b->StarMove();
        }
        co_await eng::nextFrame();
    }
    if (basket) basket->Hasfish = true;
    initialPos = object().position();
    Vec3 rest = PosToRecoverStick ? PosToRecoverStick->position() : initialPos;
    t = 0;
    while (t <= timeToMove) {
        t += e.time().deltaTime;
        object().setPosition(lerp(initialPos, rest, clamp01(t / timeToMove)));
        co_await eng::nextFrame();
    }
    CanMove = true;
    if (colClose) colClose->setEnabled(true);
    Throw = false;
    moving = false;
    ResetFishesAnim();
    SearchFinish();
}

void StickFishController::ResetBasket() {
    if (moving) return;
    if (basket) basket->Hasfish = true;
    CanMove = true;
    if (colClose) colClose->setEnabled(true);
    if (colGrab) colGrab->setEnabled(true);
    Throw = false;
    moving = false;
    ResetFishesAnim();
    SearchFinish();
}

void StickFishController::HasFishAnimatio() {
    if (colClose) colClose->setEnabled(false);
    reel(true);
    if (pooling) pooling->stopAllRoutines();
    if (audioReel) {
        audioReel->stop();
        audioReel->play();
    }
    if (BasketController* b = basket.get()) {
        b->object().setActive(true);
        b->StarMove();
    }
    invoke("StopReel", 0.7f, [this] { StopReel(); });
    for (auto& f : Fishes)
        if (f && !f->Fished) f->calm();
}

void StickFishController::ResetFishesAnim() {
    for (auto& f : Fishes)
        if (f && f->object().activeInHierarchy()) f->ResetIdle();
}

void StickFishController::SearchFinish() {
    bool allFished = true;
    for (auto& f : Fishes)
        if (f && f->object().activeInHierarchy() && !f->Fished) allFished = false;
    if (!pooling) return;
    if (allFished) {
        pooling->NewFish();
    } else {
        pooling->stopAllRoutines();
        pooling->JumpFishStart();
    }
}

// ---- basket ----

void BasketController::start() {
    if (!audioBasket) audioBasket = object().get<eng::AudioSource>();
}

void BasketController::onDisable() {
    stopAllRoutines();
    Hasfish = false;
    object().setActive(false);
    if (initialPosMove) object().setPosition(initialPosMove->position());
}

void BasketController::StarMove() {
    // A new trip: the last fish's arrival does not count for this one.
    Hasfish = false;
    stopAllRoutines();
    startRoutine(ActiveBasket(), "ActiveBasket");
}

eng::Routine BasketController::ActiveBasket() {
    eng::Engine& e = engine();
    initialPos = object().position();
    Vec3 to = posToMove ? posToMove->position() : initialPos;
    float t = 0;
    while (t <= timeToMove && !Hasfish) {
        t += e.time().deltaTime;
        object().setPosition(lerp(initialPos, to, clamp01(t / timeToMove)));
        co_await eng::nextFrame();
    }
    startRoutine(MovePos(), "MovePos");
}

eng::Routine BasketController::MovePos() {
    eng::Engine& e = engine();
    while (!Hasfish) co_await eng::nextFrame();
    if (particleHasFish) {
        particleHasFish->stop(eng::StopBehavior::StopEmittingAndClear);
        particleHasFish->play();
    }
    if (audioBasket) audioBasket->play();
    co_await eng::seconds(timeToMove * 0.5f);
    initialPos = object().position();
    Vec3 to = initialPosMove ? initialPosMove->position() : initialPos;
    float t = 0;
    while (t <= timeToMove) {
        t += e.time().deltaTime;
        object().setPosition(lerp(initialPos, to, clamp01(t / timeToMove)));
        co_await eng::nextFrame();
    }
    object().setActive(false);
}

// ---- ripples ----

void PondRipples::onTouchBegan(int f, Vec2 p) {
    if (eng::Object* hit = touchinput::colliderObjectAt(engine(), p); hit && rod && (hit == rod.get() || hit->isChildOf(rod.get())))
        return;
    if (touchinput::interfaceElementAt(engine(), touchinput::fingerScreenPosition(engine(), f))) return;
    if (p.y > waterTop) {
        if (audioDry) audioDry->play();
        return;
    }
    if (ripple) {
        ripple->object().setPosition({p.x, p.y, 0});
        ripple->stop(eng::StopBehavior::StopEmittingAndClear);
        ripple->play();
    }
    if (audio) {
        audio->pitch = engine().random().range(0.9f, 1.3f);
        audio->play();
    }
}
