#include "presentation/world_behaviours.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/tween/tween.h"
#include "input/pointer.h"

namespace {

// The shared flags die with the scene whose routines set them.
class WorldFlagsReset : public eng::Subsystem {
public:
    explicit WorldFlagsReset(eng::Engine&) {}
    void sceneLoaded() override {
        ButtonWorld::corrutineFinished = true;
        Teleporter::teleportActive = false;
    }
};

}  // namespace

// ---- world button ----

void ButtonWorld::start() {
    engine().system<WorldFlagsReset>();
    if (!spriteRenderer) spriteRenderer = object().get<eng::SpriteRenderer>();
    if (spriteRenderer) normalSprite = spriteRenderer->sprite();
    if (!Audio) Audio = object().get<eng::AudioSource>();
    originalScale = object().localScale();
}

void ButtonWorld::releaseFlag() {
    if (!holdsFlag_) return;
    holdsFlag_ = false;
    corrutineFinished = true;
}

void ButtonWorld::onDisable() { releaseFlag(); }
void ButtonWorld::onDestroy() { releaseFlag(); }

void ButtonWorld::onPointerDown2D(const eng::PointerEvent2D& e) {
    if (!corrutineFinished) return;
    if (touchinput::interfaceElementAt(engine(), e.screenPosition)) return;
    if (eng::AudioSource* a = Audio.get()) a->play();
    eng::Object* o = &object();
    if (type == TypeButtonWorld::ScaleAnimation) {
        eng::tween::kill(o);
        o->setLocalScale(originalScale);
        eng::tween::scaleTo(o, scale, 0.25f).setLoops(2, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine).setTarget(o);
    } else if (type == TypeButtonWorld::SkeletonButton) {
        eng::tween::kill(o);
        if (auto* sa = o->get<eng::SkeletonAnimation>()) sa->setAnimation(0, "button", false);
        else engine().log().warning(describe() + ": a skeleton button with no character");
        corrutineFinished = false;
        holdsFlag_ = true;
    }
    if (pressedSprite.valid() && spriteRenderer) spriteRenderer->setSprite(pressedSprite);
    startRoutine(action());
}

void ButtonWorld::onPointerUp2D(const eng::PointerEvent2D&) {
    if (pressedSprite.valid() && spriteRenderer) spriteRenderer->setSprite(normalSprite);
}

eng::Routine ButtonWorld::action() {
    co_await eng::seconds(time);
    if (type == TypeButtonWorld::SkeletonButton) {
        if (auto* sa = object().get<eng::SkeletonAnimation>()) sa->setAnimation(0, "idle", true);
        co_await eng::seconds(0.2f);
        releaseFlag();
    }
    onTouched();
}

void ButtonWorld::remapRefs(const eng::CopyMap& m) {
    m.remap(spriteRenderer);
    m.remap(Audio);
}

// ---- teleporter ----

void Teleporter::start() {
    engine().system<WorldFlagsReset>();
    if (!audio) audio = object().get<eng::AudioSource>();
}

void Teleporter::releaseFlag() {
    if (!holdsFlag_) return;
    holdsFlag_ = false;
    teleportActive = false;
}

void Teleporter::onDisable() { releaseFlag(); }
void Teleporter::onDestroy() { releaseFlag(); }

void Teleporter::onTriggerEnter2D(eng::Collider2D& other) {
    if (!Destination || teleportActive) return;
    eng::Object* visitor = other.attachedRigidbody() ? &other.attachedRigidbody()->object() : &other.object();
    startRoutine(teleport(eng::Ref<eng::Object>(visitor)));
}

eng::Routine Teleporter::teleport(eng::Ref<eng::Object> visitor) {
    co_await eng::seconds(0.2f);
    if (!visitor) co_return;
    if (eng::AudioSource* a = audio.get()) a->play();
    eng::Object* v = visitor.get();
    eng::Vec3 ownScale = v->localScale();
    eng::Ref<Teleporter> dest = Destination;
    eng::tween::scaleTo(v, 0.0f, 0.2f).setEase(eng::Ease::InOutSine).setTarget(v).onComplete([visitor, dest, ownScale] {
        eng::Object* w = visitor.get();
        if (!w) return;
        if (dest) {
            eng::Vec3 d = dest->object().position();
            w->setPosition({d.x + 0.5f, d.y + 0.5f, w->position().z});
        }
        // Back to its own size, not to 1.
        eng::tween::scaleTo(w, ownScale, 0.2f).setEase(eng::Ease::InOutSine).setDelay(0.5f).setTarget(w);
    });
    teleportActive = true;
    holdsFlag_ = true;
    co_await eng::seconds(2.5f);
    releaseFlag();
}

void Teleporter::remapRefs(const eng::CopyMap& m) {
    m.remap(Destination);
    m.remap(audio);
}

// ---- rocket ----

void Rocket::onTriggerEnter2D(eng::Collider2D& other) {
    eng::Object& o = other.object();
    if (o.name == "Bonus" && doBonus) doBonus();
    if (o.tag == "Obstacle" && doCollision) doCollision();
}

// ---- footsteps ----

void FeetSoundControl::start() {
    if (!audio) audio = object().get<eng::AudioSource>();
    started = true;
    Enabled = true;
    startRoutine(sound(), "sound");
}

void FeetSoundControl::onEnable() {
    if (!started) return;
    Enabled = true;
    startRoutine(sound(), "sound");
}

void FeetSoundControl::onDisable() {
    Enabled = false;
    stopRoutines("sound");
}

eng::Routine FeetSoundControl::sound() {
    if (waitInitial) {
        co_await eng::seconds(waitTime);
        if (eng::AudioSource* a = audio.get()) a->play();
        co_return;
    }
    while (Enabled) {
        if (eng::AudioSource* a = audio.get()) a->play();
        co_await eng::seconds(waitTime);
    }
}

// ---- eyes ----

namespace Helpers {

void FixedSkeletonUtilityEyeConstraint::awake() {
    origins.clear();
    eng::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (auto& e : eyes) {
        eng::Vec3 p = e ? e->localPosition() : eng::Vec3{};
        origins.push_back(p);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    centerPoint = origins.empty() ? eng::Vec3{} : (lo + hi) * 0.5f;
}

void FixedSkeletonUtilityEyeConstraint::doUpdate() {
    // Eyes given after creation (a scene or code setting them later) take their rest places now.
    if (origins.size() != eyes.size()) awake();
    if (target) targetPosition = target->position();
    const eng::Mat4& toWorld = object().localToWorld();
    eng::Vec3 d = targetPosition - toWorld.point(centerPoint);
    d.z = 0;
    float len = d.length();
    if (len > 1) d = d * (1.0f / len);
    float step = speed * engine().time().deltaTime;
    for (size_t i = 0; i < eyes.size() && i < origins.size(); ++i) {
        eng::Object* eye = eyes[i].get();
        if (!eye) continue;
        eng::Vec3 goal = toWorld.point(origins[i]) + d * radius;
        eng::Vec3 here = eye->position();
        eng::Vec3 to = goal - here;
        float dist = to.length();
        eye->setPosition(dist <= step || dist < 1e-6f ? goal : here + to * (step / dist));
    }
}

}  // namespace Helpers

// ---- rope ----

void RopePhysics::start() {
    if (!lineRenderer) lineRenderer = object().get<eng::LineRenderer>();
    if (lineRenderer && lineRenderer->positionCount() < 2) lineRenderer->setPositionCount(2);
}

void RopePhysics::update() {
    eng::LineRenderer* l = lineRenderer.get();
    if (!l || !Lure || !Base) return;
    if (l->positionCount() < 2) l->setPositionCount(2);
    eng::Vec3 b = Base->position(), u = Lure->position();
    l->setPosition(0, {b.x, b.y, -2});
    l->setPosition(1, {u.x, u.y, -2});
}

void RopePhysics::remapRefs(const eng::CopyMap& m) {
    m.remap(Lure);
    m.remap(Base);
    m.remap(lineRenderer);
}
