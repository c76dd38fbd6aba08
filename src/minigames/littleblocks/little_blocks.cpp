#include "minigames/littleblocks/little_blocks.h"

#include <cmath>

#include "engine/anim/skeleton_utility.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/tween/body_tweens.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"

// ---- finger follower ----

void EyeFollow::awake() {
    TouchHandlerExtended::Init(engine());
    resetComponent();
}

void EyeFollow::resetComponent() {
    fingerDown.fill(false);
    isActive = false;
}

int EyeFollow::firstDown() const {
    for (int i = 0; i < FINGERS; ++i)
        if (fingerDown[size_t(i)]) return i;
    return -1;
}

void EyeFollow::onTouchBegan(int f, eng::Vec2 p) {
    if (f < 0 || f >= FINGERS) return;
    fingerDown[size_t(f)] = true;
    // The eyes turn to a new finger at once, not on its first move.
    if (firstDown() == f) object().setPosition({p.x, p.y, 0});
}

void EyeFollow::onTouchMoved(int f, eng::Vec2 p) {
    if (f < 0 || f >= FINGERS) return;
    if (firstDown() == f) object().setPosition({p.x, p.y, 0});
}

void EyeFollow::onTouchEnded(int f, eng::Vec2) {
    if (f < 0 || f >= FINGERS) return;
    fingerDown[size_t(f)] = false;
}

void EyeFollow::update() { isActive = firstDown() >= 0; }

// ---- block ----

float Block::uprightTarget(float r) {
    if (r == 0) return 0;
    float a = std::fabs(r);
    float turns = std::floor(a / 360.0f);
    float m = a - turns * 360.0f;
    float t = m < 179 ? turns * 360.0f : (turns + 1) * 360.0f;
    return r < 0 ? -t : t;
}

bool Block::isUpright(float a) { return (a > -10 && a < 10) || (a > 350 && a < 370); }

float Block::localAngle() const { return object().localEuler().z; }

eng::Rigidbody2D* Block::getAttachedRigidbody() const { return rigidbody2D.get(); }
eng::FixedJoint2D* Block::getAttachedJoint2D() const { return joint2D.get(); }

Block* Block::below() const {
    eng::FixedJoint2D* j = joint2D.get();
    if (!j || j->isFree()) return nullptr;
    eng::Rigidbody2D* other = j->connectedBody();
    if (!other || other == rigidbody2D.get()) return nullptr;
    return other->object().get<Block>();
}

int Block::sortingOrder() const { return skeleton ? skeleton->sortingOrder() : 0; }

void Block::start() {
    TouchHandlerExtended::Init(engine());
    TouchHandlerInterface::start();
    skeleton = object().get<eng::SkeletonAnimation>();
    joint2D = object().get<eng::FixedJoint2D>();
    rigidbody2D = object().get<eng::Rigidbody2D>();
    audiosource = object().get<eng::AudioSource>();
    if (rigidbody2D) rigidbodyType2D = rigidbody2D->bodyType();
    if (joint2D && rigidbody2D) joint2D->setConnectedBody(rigidbody2D.get());
    startPosition = object().position();
    if (auto* util = object().get<eng::SkeletonUtility>(); util && eyes && eyes->eyes.empty())
        for (const std::string& bone : eyeBones)
            if (eng::Object* o = util->spawnBone(bone, eng::BoneMode::Override)) eyes->eyes.emplace_back(o);
}

void Block::playOnce(const std::shared_ptr<eng::AudioClip>& c) {
    if (eng::AudioSource* s = audiosource.get(); s && c) s->playOneShot(c);
}

void Block::playIdle() {
    if (skeleton)
        skeleton->setAnimation(0, States::Idle[size_t(engine().random().range(0, int(States::Idle.size())))], true);
}

void Block::update() {
    if (eyes) {
        EyeFollow* f = eyeFollow.get();
        eyes->target = f && f->isActive ? eng::Ref<eng::Object>(&f->object()) : defaultEyeFollow;
    }
    timeElapsed += engine().time().deltaTime;
    if (timeElapsed >= CHANGETIME) {
        timeElapsed = 0;
        if (!imActive) playIdle();
    }
    // No dead ends: a block thrown out of the room comes back.
    eng::Vec3 p = object().position();
    if (dragFingerId < 0 && (p.x < roomMin.x || p.x > roomMax.x || p.y < roomMin.y || p.y > roomMax.y)) resetComponents();
}

// ---- touches ----

void Block::onTouchBegan(int f, eng::Vec2 p) {
    if (dragFingerId >= 0) return;
    eng::Collider2D* hit = engine().system<eng::Physics2D>().overlapPoint(p);
    if (!hit || &hit->object() != &object()) return;
    dragFingerId = f;
    jointPoint = p;
    restartUpright();
    if (rigidbody2D) {
        rigidbody2D->setVelocity({0, 0});
        rigidbody2D->setAngularVelocity(0);
    }
    lastTouchPosition = p;
    touchDelta = object().position().xy() - p;
    playOnce(touchBeganClip);
    unplug();
    activeParents();
}

void Block::onTouchPressed(int f, eng::Vec2 p) {
    if (f != dragFingerId || !rigidbody2D) return;
    eng::Rigidbody2D* rb = rigidbody2D.get();
    eng::Vec2 goal = p + touchDelta;
    eng::Collider2D* hit = engine().system<eng::Physics2D>().overlapPoint(p);
    bool heldBack = (hit && &hit->object() != &object()) || imJoined;
    if (heldBack) {
        eng::Vec2 d = p - jointPoint;
        if (d.length() > MINDISTANCETOUNPLUG && std::atan2(d.y, d.x) > 0) {
            unplug();
            activeParents();
            eng::tween::kill(rb);
            eng::tween::bodyMoveTo(rb, goal, 0.1f).setTarget(rb);
        }
    } else {
        rb->movePosition(goal);
    }
    rb->setVelocity({0, 0});
    float dt = engine().time().deltaTime;
    finalVelocity = dt > 0 ? (p - lastTouchPosition) * (1.0f / dt) : eng::Vec2{};
    lastTouchPosition = p;
}

void Block::onTouchEnded(int f, eng::Vec2) {
    if (f != dragFingerId) return;
    if (eng::Rigidbody2D* rb = rigidbody2D.get()) {
        rb->setBodyType(rigidbodyType2D);
        rb->setConstraints(0);
        rb->setVelocity(finalVelocity);
        eng::tween::kill(rb);
    }
    playOnce(touchEndedClip);
    dragFingerId = -1;
    desactiveParents();
    stopRoutines("fixRotation");
    if (blockCollide) joinDown(blockCollide.get());
}

void Block::restartUpright() {
    stopRoutines("fixRotation");
    startRoutine(fixRotation(), "fixRotation");
}

eng::Routine Block::fixRotation() {
    eng::Rigidbody2D* rb = rigidbody2D.get();
    if (!rb) co_return;
    eng::tween::kill(rb);
    rb->setAngularVelocity(0);
    for (;;) {
        if (!rigidbody2D) co_return;
        float r = rb->rotation();
        float target = uprightTarget(r);
        if (std::fabs(r - target) < 4) {
            rb->setRotation(target);
            if (dragFingerId >= 0) {
                eng::tween::kill(rb);
                rb->setAngularVelocity(0);
                rb->setFreezeRotation(true);
            }
            co_return;
        }
        float t = std::fabs(std::fabs(r) - std::fabs(target)) / 540.0f;
        eng::tween::bodyRotateTo(rb, target, t).setTarget(rb);
        co_await eng::seconds(t);
    }
}

// ---- stacking ----

void Block::onCollisionEnter2D(const eng::Collision2D& c) {
    eng::Object* other = c.otherObject();
    if (!other || other->tag != TAG || !isUpright(localAngle())) return;
    blockCollide = other;
    joinDown(other);
}

void Block::onCollisionExit2D(const eng::Collision2D& c) {
    eng::Object* other = c.otherObject();
    if (other && blockCollide && other->name == blockCollide->name) blockCollide = nullptr;
}

bool Block::joinDown(eng::Object* other) {
    if (!other || !raycast || !rigidbody2D || !joint2D) return false;
    if (imJoined && below() && &below()->object() == other) return false;  // already on it
    auto& physics = engine().system<eng::Physics2D>();
    // The ray starts just under the block: resting on another, that point already lies inside it,
    // where a ray sees nothing.
    eng::Vec2 from = raycast->position().xy();
    eng::Collider2D* c = nullptr;
    for (eng::Collider2D* inside : physics.overlapPointAll(from))
        if (&inside->object() != &object() && !inside->isTrigger()) c = inside;
    if (!c) c = physics.raycast(from, {0, -1}).collider.get();
    if (!c) return false;
    eng::Object* lowerObj = c->attachedRigidbody() ? &c->attachedRigidbody()->object() : &c->object();
    if (lowerObj->tag != TAG || lowerObj->name != other->name) return false;
    Block* lower = lowerObj->get<Block>();
    if (!lower || !lower->rigidbody2D || !lower->vertexA || !isUpright(lower->localAngle())) return false;
    if (lower == this) return false;
    eng::Vec3 p = object().position();
    rigidbody2D->setPosition({lowerObj->position().x, lower->vertexA->position().y});
    rigidbody2D->setRotation(0);
    object().setPosition({lowerObj->position().x, lower->vertexA->position().y, p.z});
    joint2D->setConnectedBody(lower->rigidbody2D.get());
    lower->whoUp = this;
    alignAll();
    updateSortingOrder();
    playOnce(metalClip);
    imJoined = true;
    jointPoint = lastTouchPosition;
    return true;
}

void Block::unplug() {
    if (Block* b = below(); b && b->whoUp.get() == this) b->whoUp = nullptr;
    if (joint2D && rigidbody2D) joint2D->setConnectedBody(rigidbody2D.get());
    imJoined = false;
}

void Block::alignAll() {
    Block* bottom = this;
    for (int guard = 0; bottom->below() && guard < 64; ++guard) bottom = bottom->below();
    bottom->alignWithMe();
}

void Block::alignWithMe() {
    Block* base = this;
    for (int guard = 0; guard < 64; ++guard) {
        Block* up = base->whoUp.get();
        if (!up || !up->rigidbody2D || !up->joint2D || !base->vertexA) return;
        up->joint2D->setConnectedBody(up->rigidbody2D.get());
        if (base->rigidbody2D) base->rigidbody2D->setRotation(0);
        up->rigidbody2D->setRotation(0);
        eng::Vec3 p = up->object().position();
        up->rigidbody2D->setPosition({base->object().position().x, base->vertexA->position().y});
        up->object().setPosition({base->object().position().x, base->vertexA->position().y, p.z});
        up->joint2D->setConnectedBody(base->rigidbody2D.get());
        base = up;
    }
}

void Block::updateSortingOrder() {
    Block* bottom = this;
    for (int guard = 0; bottom->below() && guard < 64; ++guard) bottom = bottom->below();
    if (bottom->whoUp) bottom->whoUp->updateSortingOrder(bottom->sortingOrder());
}

void Block::updateSortingOrder(int base) {
    Block* b = this;
    for (int guard = 0; b && guard < 64; ++guard) {
        if (b->skeleton) b->skeleton->setSortingOrder(++base);
        b = b->whoUp.get();
    }
}

void Block::activeParents() {
    for (Block* b = this; b; b = b->whoUp.get()) {
        if (b->skeleton) b->skeleton->setAnimation(0, States::PressedEyes, true);
        b->imActive = true;
    }
}

void Block::desactiveParents() {
    for (Block* b = this; b; b = b->whoUp.get()) {
        b->playIdle();
        b->imActive = false;
    }
}

void Block::resetComponents() {
    stopAllRoutines();
    desactiveParents();
    unplug();
    if (eng::Rigidbody2D* rb = rigidbody2D.get()) {
        eng::tween::kill(rb);
        rb->setBodyType(rigidbodyType2D);
        rb->setConstraints(0);
        rb->setPosition(startPosition.xy());
        rb->setRotation(0);
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
    }
    object().setPosition(startPosition);
    object().setEuler({0, 0, 0});
    playIdle();
    timeElapsed = 0;
    imActive = false;
    imJoined = false;
    whoUp = nullptr;
    blockCollide = nullptr;
    dragFingerId = -1;
}

// ---- controller ----

void GameControllerLittleBlocks::Init() {
    TouchHandlerExtended::Init(engine());
    object().setActive(true);
    if (minigamePanel) minigamePanel->setActive(true);
    if (eyeFollow) eyeFollow->resetComponent();
    timeElapsed = 0;
}

void GameControllerLittleBlocks::Exit() {
    object().setActive(false);
    if (minigamePanel) minigamePanel->setActive(false);
}

void GameControllerLittleBlocks::fixedUpdate() {
    timeElapsed += engine().time().deltaTime;
    if (timeElapsed < SOUNDTIME) return;
    timeElapsed = 0;
    if (clips.empty()) return;
    auto& clip = clips[size_t(engine().random().range(0, int(clips.size())))];
    if (eng::AudioSource* s = audioSource.get(); s && clip) s->playOneShot(clip);
}
