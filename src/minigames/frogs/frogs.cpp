#include "minigames/frogs/frogs.h"

#include <algorithm>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "input/touch_handler_extended.h"

using eng::Vec3;

namespace {

Vec3 lerp3(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace

// ---- frog ----

void FrogController::start() {
    audioFrog = object().get<eng::AudioSource>();
    spineFrog = object().get<eng::SkeletonAnimation>();
    eng::Object* l = engine().create("Line");
    auto* lr = l->add<eng::LineRenderer>();
    lr->setColor(materialLine);
    lr->setPositionCount(2);
    lr->setStartWidth(initialWitdh);
    lr->setEndWidth(endWitdh);
    lr->setUseWorldSpace(true);
    lr->setNumCapVertices(50);
    lr->setSortingOrder(SortingLayer);
    lr->setPosition(0, mouth());
    lr->setPosition(1, mouth());
    l->setActive(false);
    l->setParent(&object(), true);
    line = lr;
}

Vec3 FrogController::mouth() const {
    eng::Object* p = PosLine.get();
    return p ? p->position() : object().position();
}

Vec3 FrogController::tip() const {
    eng::LineRenderer* lr = line.get();
    return lr && lr->object().activeSelf() ? lr->getPosition(1) : mouth();
}

void FrogController::setAnimation(const char* name) {
    if (eng::SkeletonAnimation* s = spineFrog.get()) s->setAnimation(0, name, true);
}

void FrogController::restartVoice(const std::shared_ptr<eng::AudioClip>& clip, float pitch) {
    eng::AudioSource* a = audioFrog.get();
    if (!a || !clip) return;
    a->stop();
    a->pitch = pitch;
    a->clip = clip;
    a->play();
}

void FrogController::onDisable() {
    stopAllRoutines();
    setAnimation("normal");
    Attacking = chain = CanChain = false;
    if (eng::LineRenderer* lr = line.get()) lr->object().setActive(false);
}

void FrogController::GenLine(Vec3 endPos) {
    if (!Attacking) {
        setAnimation("mouth-open");
        restartVoice(audioclipLengua, engine().random().range(0.8f, 1.2f));
        if (eng::LineRenderer* lr = line.get()) {
            lr->setPosition(0, mouth());
            lr->setPosition(1, mouth());
            lr->object().setActive(true);
        }
        Attacking = true;
        startRoutine(DrawLine(endPos, 0.2f), "DrawLine");
    } else if (CanChain) {
        ChainPos = endPos;
        chain = true;
        CanChain = false;
    }
}

eng::Routine FrogController::DrawLine(Vec3 Pos, float Duration) {
    eng::LineRenderer* lr = line.get();
    float t = 0;
    Vec3 tipAt = mouth();
    // Shoot.
    while (t <= Duration) {
        t += engine().time().deltaTime;
        tipAt = lerp3(mouth(), Pos, t / Duration);
        if (lr) {
            lr->setPosition(0, mouth());
            lr->setPosition(1, tipAt);
        }
        co_await eng::nextFrame();
    }
    t = 0;
    // What the tip touches. A tongue never slaps its own frog.
    bool struck = false;
    for (eng::Collider2D* c : engine().system<eng::Physics2D>().overlapCircleAll(tipAt.xy(), 0.25f)) {
        eng::Object& o = c->object();
        if (&o == &object() || o.isChildOf(&object())) continue;
        if (o.tag == "Enemies" && !struck) {
            if (FrogController* other = o.get<FrogController>()) {
                other->GetHit(tipAt);
                struck = true;
            } else {
                struck = false;
            }
        } else if (o.tag == "Item" && !struck) {
            if (WaterSplashController* w = o.get<WaterSplashController>()) {
                w->Splash(tipAt);
                struck = true;
            } else {
                struck = false;
            }
        } else if (FireFlyController* f = o.get<FireFlyController>(); f && !f->Grap) {
            f->FrogPos = mouth();
            f->Grap = true;
            f->stoped = false;
            eating = true;
        }
    }
    if (eating && !mareado) restartVoice(audiocliphitFireFLy, engine().random().range(0.8f, 1.2f));
    // Pull back.
    while (t <= Duration) {
        t += engine().time().deltaTime;
        tipAt = lerp3(Pos, mouth(), t / Duration);
        if (lr) {
            lr->setPosition(0, mouth());
            lr->setPosition(1, tipAt);
        }
        // Opens once: a tap queued since then stays queued, a third one is ignored.
        if (t > 0.1f && !chain) CanChain = true;
        co_await eng::nextFrame();
    }
    if (lr) lr->object().setActive(false);
    bool afterEating = eating;
    if (eating) {
        chain = CanChain = false;
        if (!mareado) restartVoice(audioclipEating, 1);
        if (eng::ParticleSystem* p = particleEat.get()) p->play();
        setAnimation("eating");
        co_await eng::seconds(0.7);
        CanChain = true;
        co_await eng::seconds(0.3);
        eating = false;
    }
    if (chain) {
        CanChain = Attacking = chain = false;
        if (!afterEating) setAnimation("normal");
        GenLine(ChainPos);
        co_return;
    }
    ChainPos = {0, 0, 0};
    CanChain = Attacking = chain = false;
    setAnimation("normal");
}

void FrogController::GetHit(Vec3 PosHit) {
    mareado = true;
    restartVoice(audiclipClap, engine().random().range(0.8f, 1.2f));
    if (eng::ParticleSystem* p = particleClap.get()) {
        p->object().setPosition(PosHit);
        p->play();
    }
    AI_Frog* ai = aiFrog.get();
    if (ai && ai->mareado) return;
    if (eng::AudioSource* w = wiggle.get()) w->play();
    if (eng::SkeletonAnimation* s = spineFrog.get()) {
        s->resetToSetupPose();
        s->setAnimation(0, "confused", true);
        s->timeScale = 1;
    }
    if (ai) ai->mareado = true;
}

void FrogController::ResetAnim() {
    mareado = false;
    if (eng::SkeletonAnimation* s = spineFrog.get()) {
        s->setAnimation(0, "normal", true);
        s->timeScale = 1;
    }
}

// ---- computer's frog, and every frog's dizzy spell ----

void AI_Frog::onEnable() {
    active = true;
    StarGrab = timeToStartGrab;
    stopRoutines("GrabingFlies");
    startRoutine(GrabingFlies(), "GrabingFlies");
}

void AI_Frog::onDisable() {
    stopAllRoutines();
    mareado = active = isMar = false;
    if (eng::ParticleSystem* p = particleMareado.get()) p->stop();
}

eng::Routine AI_Frog::GrabingFlies() {
    while (active) {
        co_await eng::seconds(std::max(StarGrab, 0.0f));
        FlysPoolController* pool = flies.get();  // the child's frog has none: it never aims
        FrogController* frog = frogCntrl.get();
        if (!pool || !frog) continue;
        for (auto& f : pool->fireFlies) {
            if (!f || !f->object().activeSelf() || f->Grap) continue;
            float x = f->object().position().x;
            if (!(x > 4 && x < 15)) continue;
            if (!frog->object().activeInHierarchy() || mareado) break;
            f->stoped = true;
            Vec3 p = f->object().position();
            frog->GenLine({p.x, p.y, -0.3f});
            StarGrab = timeToStartGrab;
            break;
        }
    }
}

void AI_Frog::update() {
    if (!mareado || isMar) return;
    stopRoutines("GrabingFlies");
    isMar = true;
    startRoutine(Mareado(), "Mareado");
}

eng::Routine AI_Frog::Mareado() {
    if (eng::ParticleSystem* p = particleMareado.get()) {
        p->object().setActive(true);
        p->play();
    }
    co_await eng::seconds(timeMareado);
    mareado = isMar = false;
    if (eng::ParticleSystem* p = particleMareado.get()) {
        p->stop();
        p->object().setActive(false);
    }
    if (FrogController* f = frogCntrl.get()) f->ResetAnim();
    StarGrab = timeToStartGrab - timeMareado;
    stopRoutines("GrabingFlies");
    startRoutine(GrabingFlies(), "GrabingFlies");
}

// ---- touch ----

void InputTouchMgFrogs::awake() {
    mainCam = eng::Camera::main(engine());
    TouchHandlerExtended::Init(engine());
}

void InputTouchMgFrogs::onTouchBegan(int, eng::Vec2 p) {
    FrogController* f = frogCharacter.get();
    if (!f || !f->object().activeInHierarchy() || isPointerOverUIObject()) return;
    f->GenLine({p.x, p.y, -1});
}

// ---- fireflies ----

void FireFlyController::onDisable() {
    stopAllRoutines();
    Grap = false;
}

void FireFlyController::StarMove() {
    if (Grap) return;
    stopRoutines("Move");
    startRoutine(Move(), "Move");
}

eng::Routine FireFlyController::Move() {
    changed = stoped = false;
    auto& r = engine().random();
    int d = r.range(0, 3);
    float t = 0;
    float s = r.range(0.7f, 1.0f);
    float sx = endPos.x < initialPos.x ? -s : s;
    object().setLocalScale({sx, s, s});
    while (t <= TimeToMove && !Grap && !stoped) {
        if (d == 0 && t >= TimeToMove * 0.5f && !changed) {
            changed = true;
            endPos = initialPos;
            initialPos = object().position();
            t = 0;
            TimeToMove *= 0.5f;
            Vec3 sc = object().localScale();
            object().setLocalScale({-sc.x, sc.y, sc.z});
        }
        t += engine().time().deltaTime;
        object().setPosition(lerp3(initialPos, endPos, t / TimeToMove));
        co_await eng::nextFrame();
    }
    while (stoped && !Grap) co_await eng::nextFrame();
    if (!Grap) {
        object().setActive(false);
        co_return;
    }
    // Caught: pulled into the mouth, its time growing by the frame time, then hidden for reuse.
    t = 0;
    initialPos = object().position();
    FrogPos = {FrogPos.x, FrogPos.y, object().position().z};
    while (t <= TimeMovingGrap) {
        t += engine().time().deltaTime;
        object().setPosition(lerp3(initialPos, FrogPos, t / TimeMovingGrap));
        co_await eng::nextFrame();
    }
    Grap = false;
    object().setActive(false);
}

void FlysPoolController::start() {
    if (eng::Object* tmpl = prefabFireFly.get()) {
        for (int i = 0; i < maxFireFliesInGame; ++i) {
            eng::Object* f = engine().instantiate(*tmpl, object().position(), &object());
            f->setActive(false);
            if (FireFlyController* c = f->get<FireFlyController>()) fireFlies.emplace_back(c);
        }
    }
    InitialFlies();
    Active = Started = true;
    startRoutine(GenFireFlies(), "GenFireFlies");
}

void FlysPoolController::onEnable() {
    if (!Started) return;
    InitialFlies();
    Active = true;
    stopRoutines("GenFireFlies");
    startRoutine(GenFireFlies(), "GenFireFlies");
}

void FlysPoolController::onDisable() {
    Active = false;
    stopAllRoutines();
}

Vec3 FlysPoolController::randomPoint(const std::vector<eng::Ref<eng::Object>>& side) {
    if (side.empty()) return object().position();
    eng::Object* o = side[size_t(engine().random().range(0, int(side.size())))].get();
    return o ? o->position() : object().position();
}

void FlysPoolController::InitialFlies() {
    auto& r = engine().random();
    for (size_t i = 0; i < initialPositions.size() && i < fireFlies.size(); ++i) {
        FireFlyController* f = fireFlies[i].get();
        eng::Object* at = initialPositions[i].get();
        if (!f || !at) continue;
        f->object().setPosition(at->position());
        f->initialPos = at->position();
        f->TimeToMove = r.range(timeToMoveMin, timeToMoveMax);
        f->endPos = r.range(0, 2) == 0 ? randomPoint(transformsRigths) : randomPoint(transformsLefts);
        f->object().setActive(true);
        f->StarMove();
    }
}

eng::Routine FlysPoolController::GenFireFlies() {
    while (Active) {
        co_await eng::seconds(timeSpawning);
        for (auto& f : fireFlies)
            if (f && !f->object().activeSelf()) {
                StartFireFly(*f);
                break;
            }
    }
}

void FlysPoolController::StartFireFly(FireFlyController& firefly) {
    auto& r = engine().random();
    firefly.TimeToMove = r.range(timeToMoveMin, timeToMoveMax);
    bool fromLeft = r.range(0, 2) == 0;
    Vec3 from = randomPoint(fromLeft ? transformsLefts : transformsRigths);
    Vec3 to = randomPoint(fromLeft ? transformsRigths : transformsLefts);
    firefly.object().setPosition(from);
    firefly.initialPos = from;
    firefly.endPos = to;
    firefly.object().setActive(true);
    firefly.StarMove();
}

// ---- water ----

void WaterSplashController::Splash(Vec3 pos) {
    if (eng::AudioSource* a = audio.get()) {
        a->stop();
        a->play();
    }
    if (eng::ParticleSystem* p = particleSplash.get()) {
        p->object().setPosition(pos);
        p->play();
    }
}
