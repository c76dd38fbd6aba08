#include "minigames/dino/dino.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/render_tweens.h"
#include "input/touch_handler_extended.h"

using eng::Color;
using eng::Vec2;
using eng::Vec3;
namespace tw = eng::tween;

namespace {

TouchHandler* handlerOf(eng::Ref<TouchHandler>& ref, eng::Object& owner) {
    if (!ref) ref = owner.get<TouchHandler>();
    return ref.get();
}

void setHandlerEnabled(GameControllerDinoMeteorite& gc, bool on) {
    if (TouchHandler* th = handlerOf(gc.touchHandler, gc.object())) th->setEnabled(on);
}

// Shows an effect at a point and plays it from the start.
void burstAt(eng::ParticleSystem* fx, Vec3 at) {
    if (!fx) return;
    eng::Object& o = fx->object();
    o.setActive(false);
    o.setPosition(at);
    o.setActive(true);
    fx->play();
}

}  // namespace

// ---- controller ----

void GameControllerDinoMeteorite::start() {
    TouchHandlerExtended::Init(engine());
    Init();
    touchHandler = object().get<TouchHandler>();
    if (TouchHandler* th = touchHandler.get()) {
        th->touchBegan.add([this](int f, Vec2 p) { onTouchBegan(f, p); }, this);
        th->touchMoved.add([this](int f, Vec2 p) { onTouchMoved(f, p); }, this);
        th->touchEnded.add([this](int f, Vec2 p) { onTouchEnded(f, p); }, this);
        th->touchStationary.add([this](int f, Vec2 p) { OnTouchPressed(f, p); }, this);
    } else {
        engine().log().error(describe() + ": no TouchHandler beside the controller; the dino cannot be steered");
    }
}

void GameControllerDinoMeteorite::Init() {
    if (!Playing) {
        if (eng::SpriteRenderer* red = FeddbackRed.get()) red->setColor(Color(1, 0, 0, 0));
        setHandlerEnabled(*this, true);
        object().setActive(true);
        currentDino = nullptr;
        newDino();
        if (explosionParticles) explosionParticles->stop();
        dinoPrev = 5;
        startRoutine(generateMeteorites(), "generateMeteorites");
        for (auto& a : AnimatedObjects)
            if (a) a->Play();
    }
    Playing = true;
}

void GameControllerDinoMeteorite::Exit() {
    if (minigamePanel) minigamePanel->setActive(false);
    Playing = false;
    if (eng::Object* mp = meteoriteParent.get())
        for (eng::Object* m : mp->children()) m->setActive(false);
    for (auto& a : AnimatedObjects)
        if (a) a->Pause();
    DinosUsed.clear();
    cancelInvoke("spawnDino");
    // A hit may be in its freeze: the clock and the flash must not stay that way.
    engine().time().timeScale = 1;
    if (eng::SpriteRenderer* red = FeddbackRed.get()) red->setAlpha(0);
    object().setActive(false);
}

void GameControllerDinoMeteorite::newDino() {
    setHandlerEnabled(*this, true);
    liveCounter = 3;
    if (eng::Object* parent = dinoParent.get()) {
        std::vector<eng::Object*> old = parent->children();
        for (eng::Object* child : old) {
            if (Playing && PoofParticle) {
                burstAt(PoofParticle.get(), {child->position().x, poofY(), 0});
                if (poofSound) poofSound->play();
            }
            engine().destroy(child);
        }
    }
    for (auto& heart : lives) {
        if (!heart) continue;
        tw::kill(heart.get());
        heart->setActive(true);
        heart->setLocalScale(1);
        if (auto* sr = heart->get<eng::SpriteRenderer>()) {
            tw::kill(sr);
            sr->setColor(Color::white());
        }
    }
    if (Playing) invoke("spawnDino", 0.5f, [this] { spawnDino(); });
    else spawnDino();
}

void GameControllerDinoMeteorite::spawnDino() {
    const int n = int(dino.size());
    auto isFree = [&](int i) {
        return i != dinoPrev && std::find(DinosUsed.begin(), DinosUsed.end(), i) == DinosUsed.end();
    };
    bool anyFree = false;
    for (int i = 0; i < n; ++i) anyFree = anyFree || isFree(i);
    if (!anyFree) {
        // Fewer than three characters: the draw would never end.
        engine().log().error(describe() + ": no dino template left to draw (" + std::to_string(n) +
                             " templates; three or more are needed)");
        if (n == 0) return;
        DinosUsed.clear();
        dinoPrev = 5;
    }
    int r = 0;
    do {
        r = engine().random().range(0, n);
    } while (!isFree(r));
    RandomOrder = r;
    DinosUsed.push_back(r);
    if (DinosUsed.size() > 2) {
        DinosUsed.clear();
        dinoPrev = r;
    } else {
        dinoPrev = 5;
    }

    if (PoofParticle) burstAt(PoofParticle.get(), {0, poofY(), 0});
    if (poofSound) poofSound->play();

    eng::Object* tmpl = dino[size_t(r)].get();
    if (!tmpl) {
        engine().log().error(describe() + ": dino template " + std::to_string(r) + " is missing");
        return;
    }
    eng::Object* o = engine().instantiate(*tmpl, {0, dinoY(), 0}, dinoParent.get());
    o->setActive(true);
    Dino* d = o->get<Dino>();
    if (!d) {
        engine().log().error(describe() + ": dino template " + tmpl->name + " has no Dino");
        return;
    }
    d->gc = this;
    d->explosionParticles = explosionParticles;
    d->FeedbackRedSprite = FeddbackRed;
    currentDino = d;
}

eng::Routine GameControllerDinoMeteorite::generateMeteorites() {
    co_await eng::nextFrame();
    while (true) {
        Meteorite* m = nullptr;
        for (auto& candidate : Meteorites)
            if (candidate && !candidate->object().activeSelf()) {
                m = candidate.get();
                break;
            }
        if (!m && meteorite) {
            eng::Object* o = engine().instantiate(*meteorite, meteoriteParent.get());
            m = o->get<Meteorite>();
            if (m) Meteorites.emplace_back(m);
        }
        if (m) {
            float px = point ? std::fabs(point->position().x) : 0.0f;
            float x = engine().random().range(-px, px);
            m->object().setPosition({x, 10, 0});
            m->object().setActive(true);
            m->explosion = explosion;
            m->explosionParticles = explosionParticles;
            // A meteorite from the pool must not keep the shadow of its last fall.
            m->shadow = nullptr;
            for (auto& s : ShadowsPooling) {
                if (!s || s->object().activeSelf()) continue;
                float y = ShadowPosY ? ShadowPosY->position().y : 0.0f;
                s->object().setPosition({x, y, 0});
                s->object().setActive(true);
                m->shadow = s;
                break;
            }
        }
        co_await eng::seconds(engine().random().range(MinSpawnTime, MaxSpawnTime));
    }
}

void GameControllerDinoMeteorite::steer(Vec2 position) {
    Dino* d = currentDino.get();
    // Between the old dino's puff and the new one there is no dino to steer.
    if (!d || d->object().destroying()) return;
    if (position.x < 0) {
        d->canMove = true;
        d->goRight = false;
    } else if (position.x > 0) {
        d->canMove = true;
        d->goRight = true;
    } else {
        d->canMove = false;
    }
}

void GameControllerDinoMeteorite::onTouchBegan(int, Vec2 position) { steer(position); }
void GameControllerDinoMeteorite::onTouchMoved(int, Vec2 position) { steer(position); }
void GameControllerDinoMeteorite::OnTouchPressed(int, Vec2 position) { steer(position); }

void GameControllerDinoMeteorite::onTouchEnded(int, Vec2) {
    Dino* d = currentDino.get();
    if (!d || d->object().destroying()) return;
    d->canMove = false;
    d->setAnimation("idle");
}

// ---- dino ----

void Dino::remapRefs(const eng::CopyMap& m) {
    m.remap(spineDino);
    m.remap(spineDinoFaint);
    m.remap(particleDust);
    m.remap(audioDino);
    m.remap(Col);
}

void Dino::start() {
    if (spineDino) spineDino->setEnabled(true);
    setAnimation("idle");
    if (!Col) Col = object().get<eng::Collider2D>();
    startRoutine(Inmunidad(), "Inmunidad");
    checkingDust = false;
}

void Dino::setAnimation(const std::string& animation) {
    eng::SkeletonAnimation* s = spineDino.get();
    if (!s) return;
    s->setAnimation(0, "dino-" + id + "-" + animation, true);
    if (animation == "run") {
        s->timeScale = 1.25f;
        startRoutine(CheckDust(), "CheckDust");
    } else {
        s->timeScale = 1;
    }
}

void Dino::update() {
    if (canMove && alive) moveDino();
    else moving = false;
}

void Dino::moveDino() {
    float dt = engine().time().deltaTime;
    if (goRight) {
        if (!right) return;
        left = true;
        if (!moving) {
            setAnimation("run");
            moving = true;
        }
        object().translate({speed * dt, 0, 0});
        object().setLocalEuler({0, 180, 0});
    } else {
        if (!left) return;
        right = true;
        if (!moving) {
            setAnimation("run");
            moving = true;
        }
        object().translate({-speed * dt, 0, 0});
        object().setLocalEuler({0, 0, 0});
        if (particleDust && !particleDust->isPlaying()) particleDust->play();
    }
}

eng::Routine Dino::CheckDust() {
    if (checkingDust) co_return;
    checkingDust = true;
    while (true) {
        if (!canMove || !left || !right || !checkingDust) {
            checkingDust = false;
            co_return;
        }
        if (particleDust) {
            particleDust->stop(eng::StopBehavior::StopEmitting);
            particleDust->play();
        }
        if (audioDino && FootSteepClip) audioDino->playOneShot(FootSteepClip);
        co_await eng::seconds(0.3);
    }
}

void Dino::onTriggerEnter2D(eng::Collider2D& other) {
    const std::string& tag = other.object().tag;
    if (tag == "Enemies" && CanGetDMG) {
        alive = false;
        CanGetDMG = false;
        canMove = false;
        stopAllRoutines();
        checkingDust = false;
        startRoutine(HitStopTime(eng::Ref<eng::Collider2D>(&other)), "HitStopTime");
    } else if (tag == "Finish") {
        canMove = false;
        moving = false;
        if (other.object().position().x < 0) left = false;
        else right = false;
        setAnimation("idle");
    }
}

void Dino::onTriggerExit2D(eng::Collider2D& other) {
    if (other.object().tag != "Finish") return;
    if (other.object().position().x < 0) left = true;
    else right = true;
}

eng::Routine Dino::HitStopTime(eng::Ref<eng::Collider2D> collision) {
    eng::Engine& e = engine();
    if (spineDino) spineDino->setColor(Color(1, 0.25f, 0.25f, spineDino->color().a));
    if (FeedbackRedSprite) FeedbackRedSprite->setAlpha(0.1f);
    if (eng::Collider2D* c = collision.get()) {
        burstAt(explosionParticles.get(), c->object().position());
        c->object().setActive(false);
    }
    freezing_ = true;
    e.time().timeScale = 0;
    co_await eng::realSeconds(0.1);
    freezing_ = false;
    e.time().timeScale = 1;
    if (FeedbackRedSprite) FeedbackRedSprite->setAlpha(0);
    if (GameControllerDinoMeteorite* g = gc.get(); g && g->explosion) {
        g->explosion->volume = 0.5f;
        if (HitSound) g->explosion->playOneShot(HitSound);
        g->explosion->play();
    }
    if (audioDino && !ClipsHurt.empty())
        audioDino->playOneShot(ClipsHurt[size_t(e.random().range(0, int(ClipsHurt.size())))]);
    if (spineDino) spineDino->setColor(Color(1, 1, 1, spineDino->color().a));
    tw::scaleY(&object(), 0.4f, 0.1f);
    co_await eng::seconds(0.1);
    if (spineDino) spineDino->setEnabled(false);
    if (Col) Col->setEnabled(false);
    if (GameControllerDinoMeteorite* g = gc.get()) setHandlerEnabled(*g, false);
    startRoutine(blinkDino(), "blinkDino");
}

eng::Routine Dino::blinkDino() {
    eng::SkeletonAnimation* faint = spineDinoFaint.get();
    if (faint) faint->object().setActive(true);
    for (int i = 0; i < 8; ++i) {
        if (faint) faint->setAlpha(0.25f);
        co_await eng::seconds(0.1);
        if (faint) faint->setAlpha(1);
        co_await eng::seconds(0.1);
        if (audioDino && FaintSound) audioDino->playOneShot(FaintSound);
    }
    if (faint) faint->object().setActive(false);
    GameControllerDinoMeteorite* g = gc.get();
    if (g) {
        g->liveCounter -= 1;
        if (g->liveCounter >= 0 && size_t(g->liveCounter) < g->lives.size())
            if (eng::Object* heart = g->lives[size_t(g->liveCounter)].get()) {
                tw::scaleTo(heart, 5.0f, 0.25f);
                if (auto* sr = heart->get<eng::SpriteRenderer>()) tw::colorTo(sr, Color(1, 1, 1, 0), 0.25f);
            }
    }
    co_await eng::seconds(0.25);
    g = gc.get();
    if (g) {
        if (g->liveCounter >= 0 && size_t(g->liveCounter) < g->lives.size())
            if (eng::Object* heart = g->lives[size_t(g->liveCounter)].get()) heart->setActive(false);
        if (g->lostLive) g->lostLive->play();
        if (g->liveCounter <= 0) {
            g->newDino();
            setHandlerEnabled(*g, true);
            co_return;
        }
    }
    tw::kill(&object());
    if (spineDino) spineDino->setEnabled(true);
    tw::scaleTo(&object(), 0.9f, 0.1f);
    co_await eng::seconds(0.1);
    if (Col) Col->setEnabled(true);
    setAnimation("idle");
    canMove = false;
    left = right = true;
    moving = false;
    alive = true;
    startRoutine(Inmunidad(), "Inmunidad");
    if (g) setHandlerEnabled(*g, true);
}

eng::Routine Dino::Inmunidad() {
    CanGetDMG = false;
    for (int i = 0; i < 8; ++i) {
        if (audioDino && InmunidadSound) audioDino->playOneShot(InmunidadSound);
        if (spineDino) spineDino->setAlpha(0.1f);
        co_await eng::seconds(0.05);
        if (spineDino) spineDino->setAlpha(1);
        co_await eng::seconds(0.2);
    }
    CanGetDMG = true;
}

void Dino::endFreeze() {
    if (!freezing_) return;
    freezing_ = false;
    engine().time().timeScale = 1;
    if (FeedbackRedSprite) FeedbackRedSprite->setAlpha(0);
}

void Dino::onDisable() { endFreeze(); }
void Dino::onDestroy() { endFreeze(); }

// ---- meteorite ----

void Meteorite::update() { object().translate({0, -speed * engine().time().deltaTime, 0}); }

void Meteorite::onTriggerEnter2D(eng::Collider2D& other) {
    if (other.object().tag != "Respawn") return;
    burstAt(explosionParticles.get(), object().position());
    if (eng::AudioSource* s = explosion.get()) {
        s->volume = engine().random().range(0.25f, 0.4f);
        s->pitch = engine().random().range(0.9f, 1.2f);
        s->play();
    }
    if (ShadowFeedBack* sh = shadow.get()) {
        sh->stopAllRoutines();
        sh->object().setActive(false);
    }
    object().setActive(false);
}

// ---- shadow ----

void ShadowFeedBack::onEnable() {
    tw::kill(&object());
    object().setLocalScale(0.25f);
    startRoutine(grow(), "grow");
}

eng::Routine ShadowFeedBack::grow() {
    tw::scaleTo(&object(), 1.25f, TimeToScale);
    co_await eng::seconds(TimeToScale);
    object().setActive(false);
}

void ShadowFeedBack::onDisable() {
    stopAllRoutines();
    tw::kill(&object());
    object().setActive(false);
}

// ---- clouds ----

namespace MgDino {

void CloudsAnim::onEnable() {
    if (!PosToMoveX) return;
    tweener = tw::moveX(&object(), PosToMoveX->position().x, TimeToMove).setEase(eng::Ease::Linear).setLoops(-1, eng::LoopType::Restart);
}

void CloudsAnim::onDisable() { tw::kill(&object()); }

}  // namespace MgDino

void CloudsAnim::update() {
    if (!PosClouds) return;
    Vec3 p = object().position();
    float target = PosClouds->position().x;
    float step = SpeedMove * engine().time().deltaTime;
    float dx = target - p.x;
    p.x += std::fabs(dx) <= step ? dx : (dx > 0 ? step : -step);
    if (std::fabs(target - p.x) < 1 && InitialPosClouds) p.x = InitialPosClouds->position().x;
    object().setPosition(p);
}
