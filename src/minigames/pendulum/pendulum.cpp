#include "minigames/pendulum/pendulum.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/joints2d.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

using eng::Vec2;
using eng::Vec3;

// ---- controller ----

void GameControllerPendulum::awake() {
    Init();
    TouchHandlerExtended::Init(engine());
    balls.clear();
    lines.clear();
    if (eng::Object* bp = ballsParent.get())
        for (Ball* b : bp->getAllInChildren<Ball>()) balls.emplace_back(b);
    if (eng::Object* lp = linesParent.get())
        for (eng::LineRenderer* l : lp->getAllInChildren<eng::LineRenderer>()) lines.emplace_back(l);
    for (size_t i = 0; i < balls.size(); ++i) {
        Ball& b = *balls[i];
        b.FirstInit();
        if (i < lines.size() && b.otherRb) lines[i]->setPosition(0, b.otherRb->object().position());
        ballsDefaultPositions.push_back(b.position());
        if (b.rb) b.rb->setGravityScale(GRAVITY_MUL);
    }
}

void GameControllerPendulum::Init() {
    object().setActive(true);
    Audio = object().get<eng::AudioSource>();
    startRoutine(randomclip(), "randomclip");
    collisionGroups = {{}};
    for (size_t i = 0; i < balls.size(); ++i) {
        Ball& b = *balls[i];
        b.setEnabled(true);
        if (i < ballsDefaultPositions.size()) b.place(ballsDefaultPositions[i]);
        b.Init(*this);
        collisionGroups[0].push_back(int(i));
    }
}

void GameControllerPendulum::Exit() {
    object().setActive(false);
    stopRoutines("randomclip");
    for (auto& b : balls) {
        if (!b) continue;
        b->Exit();
        b->setEnabled(false);
    }
}

void GameControllerPendulum::update() {
    AvoidOverlaps();
    KeepApart();
    if (eng::Camera* cam = eng::Camera::main(engine())) {
        Vec2 screen = touchinput::pointerScreenPosition(engine());
        Vec3 world = cam->screenToWorld(Vec3{screen.x, screen.y, -cam->object().position().z});
        mouseDeltaWorld = world.xy() - mousePreviousWorld;
        // A new finger or press puts the pointer somewhere else at once: that jump is no drag.
        auto& in = engine().system<eng::Input>();
        bool began = in.mousePressed(0) || int(in.touches().size()) != lastTouchCount_;
        for (auto& t : in.touches()) began = began || t.phase == eng::TouchPhase::Began;
        lastTouchCount_ = int(in.touches().size());
        if (began) mouseDeltaWorld = {0, 0};
        mousePreviousWorld = world.xy();
    }
    for (size_t i = 0; i < balls.size() && i < lines.size(); ++i)
        if (balls[i]) lines[i]->setPosition(1, balls[i]->position());
}

void GameControllerPendulum::fixedUpdate() {
    GroupBalls();
    CheckCollisions();
}

void GameControllerPendulum::PushApart(int from) {
    if (from < 0 || from >= int(balls.size())) return;
    // Outwards from the pushing ball: each free ball moves straight away from the one before it,
    // back onto its string, until the row touches without overlapping.
    for (int dir : {-1, 1})
        for (int j = from + dir; j >= 0 && j < int(balls.size()); j += dir)
            if (!Separate(j - dir, j)) break;
}

void GameControllerPendulum::KeepApart() {
    // Putting balls back on their strings can bring them together again: a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (int i = 0; i + 1 < int(balls.size()); ++i) {
            if (Separate(i, i + 1)) {
                moved = true;
                PushApart(i);
                PushApart(i + 1);
            }
        }
        if (!moved) return;
    }
    // A free ball squeezed between two held ones: the held ones give way.
    for (int i = 0; i + 1 < int(balls.size()); ++i) Separate(i, i + 1, true);
}

bool GameControllerPendulum::Separate(int a, int b, bool heldGiveWay) {
    Ball* A = balls[size_t(a)].get();
    Ball* B = balls[size_t(b)].get();
    if (!A || !B || !A->rb || !B->rb) return false;
    Vec3 away = B->position() - A->position();
    float d = away.length();
    if (d >= DISTANCE_BETWEEN_BALLS) return false;
    bool heldA = !heldGiveWay && A->rb->constraints() == eng::FreezeAll;
    bool heldB = !heldGiveWay && B->rb->constraints() == eng::FreezeAll;
    if (heldA && heldB) return false;
    Vec3 unit = d > 1e-5f ? away / d : Vec3{float(b > a ? 1 : -1), 0, 0};
    float gap = DISTANCE_BETWEEN_BALLS - d;
    // A held ball stays where its finger put it; two free balls share the way.
    float shareA = heldA ? 0.0f : heldB ? 1.0f : 0.5f;
    if (shareA > 0) {
        A->place(A->position() - unit * (gap * shareA));
        A->keepOnString();
    }
    if (shareA < 1) {
        B->place(B->position() + unit * (gap * (1 - shareA)));
        B->keepOnString();
    }
    return true;
}

void GameControllerPendulum::AvoidOverlaps() {
    const float half = DISTANCE_BETWEEN_BALLS * 0.5f;
    for (size_t i = 0; i < balls.size(); ++i) {
        if (i > 0) {
            Vec3 prev = balls[i - 1]->position();
            if (balls[i]->position().x - prev.x < half) balls[i]->place({prev.x + DISTANCE_BETWEEN_BALLS, prev.y, prev.z});
        }
        if (i + 1 < balls.size()) {
            Vec3 next = balls[i + 1]->position();
            if (next.x - balls[i]->position().x < half) balls[i]->place({next.x - DISTANCE_BETWEEN_BALLS, next.y, next.z});
        }
    }
}

bool GameControllerPendulum::IsNeighbor(int ballId, int otherBallId) const {
    return Vec3::distance(balls[size_t(ballId)]->position(), balls[size_t(otherBallId)]->position()) <
           DISTANCE_BETWEEN_BALLS * 1.1f;
}

bool GameControllerPendulum::checked(int i) const {
    return std::find(checkedBalls.begin(), checkedBalls.end(), i) != checkedBalls.end();
}

void GameControllerPendulum::GroupBalls() {
    const int n = int(balls.size());
    std::vector<std::vector<int>> neighbors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && IsNeighbor(i, i - 1)) neighbors[size_t(i)].push_back(i - 1);
        if (i + 1 < n && IsNeighbor(i, i + 1)) neighbors[size_t(i)].push_back(i + 1);
    }
    newGroups.clear();
    checkedBalls.clear();
    for (int i = 0; i < n; ++i) {
        if (checked(i)) continue;
        checkedBalls.push_back(i);
        newGroups.push_back({i});
        Group(neighbors, neighbors[size_t(i)]);
    }
}

void GameControllerPendulum::Group(const std::vector<std::vector<int>>& ballsNeighbors, const std::vector<int>& neighbors) {
    for (int idx : neighbors) {
        if (checked(idx)) continue;
        checkedBalls.push_back(idx);
        newGroups.back().push_back(idx);
        Group(ballsNeighbors, ballsNeighbors[size_t(idx)]);
    }
}

void GameControllerPendulum::CheckCollisions() {
    if (newGroups.size() < collisionGroups.size()) {
        std::vector<std::vector<Ball*>> sides;
        for (auto& group : newGroups) {
            std::vector<int> olds;
            for (int member : group)
                for (size_t k = 0; k < collisionGroups.size(); ++k) {
                    auto& og = collisionGroups[k];
                    if (std::find(og.begin(), og.end(), member) != og.end() &&
                        std::find(olds.begin(), olds.end(), int(k)) == olds.end())
                        olds.push_back(int(k));
                }
            if (olds.size() < 2) continue;
            for (int k : olds) {
                std::vector<Ball*> side;
                for (int idx : collisionGroups[size_t(k)]) side.push_back(balls[size_t(idx)].get());
                sides.push_back(side);
            }
        }
        if (sides.size() == 2) {
            auto& A = sides[0];
            auto& B = sides[1];
            auto speedOf = [](const std::vector<Ball*>& side) {
                float sum = 0;
                for (Ball* b : side) sum += b->horizontalVelocity();
                float v = (sum / float(side.size())) * (1.0f - FORCE_LOSS);
                if (std::fabs(v) < 2.5f) v *= 0.5f;
                return v;
            };
            float VB = speedOf(B);
            float VA = speedOf(A);
            auto give = [&](Ball* b, float v, float ownSideSpeed) {
                b->giveSpeed(v);
                PlayBallCrash(ownSideSpeed, *b);
            };
            size_t a = A.size(), bsz = B.size();
            if (a == bsz) {
                for (Ball* b : A) give(b, VB, VA);
                for (Ball* b : B) give(b, VA, VB);
            } else if (a < bsz) {
                for (Ball* b : A) give(b, VB, VA);
                for (size_t i = bsz - a; i < bsz; ++i) give(B[i], VA, VB);
            } else {
                for (Ball* b : B) give(b, VA, VB);
                for (size_t i = 0; i < bsz; ++i) give(A[i], VB, VA);
            }
        }
    }
    collisionGroups = newGroups;
}

void GameControllerPendulum::PlayBallCrash(float ballVel, Ball& ball) {
    if (std::fabs(ballVel) > ANIMATION_CRASH_VELOCITY) ball.PlayAnimation(BallState::Crash);
}

int GameControllerPendulum::indexOf(const Ball& ball) const {
    for (size_t i = 0; i < balls.size(); ++i)
        if (balls[i].get() == &ball) return int(i);
    return -1;
}

eng::Routine GameControllerPendulum::randomclip() {
    while (true) {
        co_await eng::seconds(9);
        if (randomClips.size() < 2 || !Audio) continue;
        int a = engine().random().range(1, int(randomClips.size()));
        Audio->clip = randomClips[size_t(a)];
        std::swap(randomClips[size_t(a)], randomClips[0]);
        Audio->play();
    }
}

// ---- ball ----

void Ball::FirstInit() {
    rb = object().get<eng::Rigidbody2D>();
    if (auto* joint = object().get<eng::DistanceJoint2D>()) otherRb = joint->connectedBody();
    if (rb && otherRb) initDist = Vec3::distance(object().position(), otherRb->object().position());
    skeletonAnimation = object().getInChildren<eng::SkeletonAnimation>(true);
    if (skeletonAnimation) idleAnimName = skeletonAnimation->currentAnimationName(0);
    audioSource = object().get<eng::AudioSource>();
}

void Ball::Init(GameControllerPendulum& _gameController) {
    gameController = &_gameController;
    heldBy_.reset();
    ballState = GameControllerPendulum::BallState::Idle;
    if (rb) {
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
    }
}

void Ball::Exit() {
    if (audioSource) audioSource->stop();
}

void Ball::place(Vec3 p) {
    object().setPosition(p);
    if (rb) rb->setPosition(p.xy());
}

float Ball::horizontalVelocity() const { return rb ? rb->velocity().x : 0.0f; }

void Ball::giveSpeed(float v) {
    if (rb) rb->setVelocity({v, 0});
}

void Ball::update() { keepOnString(); }

void Ball::keepOnString() {
    if (!rb || !otherRb) return;
    Vec3 anchor = otherRb->object().position();
    Vec3 p = position();
    float d = Vec3::distance(p, anchor);
    float off = initDist - d;
    if (off == 0 || d < 1e-6f) return;
    Vec3 dir = (p - anchor) / d;
    place(p + dir * off);
}

void Ball::pointerDown() {
    if (!rb) return;
    rb->setGravityScale(0);
    rb->setVelocity({0, 0});
    rb->setConstraints(eng::FreezeAll);
    lastOkPos = position();
    PlayAnimation(GameControllerPendulum::BallState::Motion);
}

void Ball::onPointerDown2D(const eng::PointerEvent2D& e) {
    if (heldBy_) return;  // another finger has it
    heldBy_ = e.pointerId;
    pointerDown();
}

void Ball::onPointerDrag2D(const eng::PointerEvent2D& e) {
    if (heldBy_ == e.pointerId) pointerDrag(e.worldDelta);
}

void Ball::onPointerUp2D(const eng::PointerEvent2D& e) {
    if (heldBy_ != e.pointerId) return;
    heldBy_.reset();
    pointerUp();
}

void Ball::pointerDrag() {
    if (gameController) pointerDrag(gameController->mouseDeltaWorld);
}

void Ball::pointerDrag(Vec2 d) {
    if (!gameController || !otherRb) return;
    float ax = otherRb->object().localPosition().x;
    float bx = object().localPosition().x;
    if (std::fabs(std::fabs(ax) - std::fabs(bx)) >= 2.9f) {
        place(lastOkPos);
        return;
    }
    Vec3 p = position() + Vec3{d.x, d.y, 0};
    // Free balls on the way are pushed along; the nearest ball held by another finger, and the
    // free balls between, stop the drag where they would have to squeeze into each other.
    int i = gameController->indexOf(*this);
    const int n = int(gameController->balls.size());
    for (int dir : {-1, 1}) {
        for (int j = i + dir; i >= 0 && j >= 0 && j < n; j += dir) {
            Ball* other = gameController->balls[size_t(j)].get();
            if (!other || !other->rb || other->rb->constraints() != eng::FreezeAll) continue;
            if (Vec3::distance(p, other->position()) < gameController->DISTANCE_BETWEEN_BALLS * float(std::abs(j - i)))
                return;
            break;
        }
    }
    Vec3 old = lastOkPos;
    lastOkPos = position();
    place(p);
    gameController->PushApart(i);
    lastOkPos = (old + p) * 0.5f;
}

void Ball::pointerUp() {
    if (!rb) return;
    rb->setGravityScale(GameControllerPendulum::GRAVITY_MUL);
    rb->setConstraints(eng::FreezeRotation);
    PlayAnimation(GameControllerPendulum::BallState::Motion);
}

void Ball::PlayAnimation(GameControllerPendulum::BallState state) {
    using S = GameControllerPendulum::BallState;
    GameControllerPendulum* gc = gameController.get();
    int index = gc ? gc->indexOf(*this) : -1;
    switch (state) {
        case S::Crash: {
            if (ballState != S::Motion && !isRoutineRunning(routine)) {
                if (skeletonAnimation) {
                    bool dog = object().name.find("dog-spine") != std::string::npos;
                    skeletonAnimation->setAnimation(0, dog ? "flying" : "crash", false);
                }
                routine = startRoutine(ResetAnimIdle(), "ResetAnimIdle");
            }
            if (gc && gc->crashParticlesPrefab) {
                Vec3 at = position() + Vec3{0, -0.6f, -1};
                eng::Object* fx = engine().instantiate(*gc->crashParticlesPrefab, at);
                fx->setActive(true);
                fx->setParent(&object(), true);
                auto* src = fx->add<eng::AudioSource>();
                src->playOnAwake = false;
                if (index >= 0 && size_t(index) < gc->ballCrashSounds.size()) {
                    src->clip = gc->ballCrashSounds[size_t(index)];
                    src->play();
                }
            }
            break;
        }
        case S::Motion:
            if (audioSource && gc && index >= 0 && size_t(index) < gc->ballMotionSounds.size()) {
                audioSource->clip = gc->ballMotionSounds[size_t(index)];
                audioSource->play();
            }
            break;
        case S::Idle:
            if (skeletonAnimation && !idleAnimName.empty()) skeletonAnimation->setAnimation(0, idleAnimName, true);
            if (audioSource) audioSource->stop();
            routine = {};
            break;
    }
    ballState = state;
}

eng::Routine Ball::ResetAnimIdle() {
    co_await eng::seconds(0.5);
    PlayAnimation(GameControllerPendulum::BallState::Idle);
}
