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

void Ball::update() {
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

void Ball::pointerDrag() {
    if (!gameController || !otherRb) return;
    float ax = otherRb->object().localPosition().x;
    float bx = object().localPosition().x;
    if (std::fabs(std::fabs(ax) - std::fabs(bx)) >= 2.9f) {
        place(lastOkPos);
        return;
    }
    Vec3 old = lastOkPos;
    lastOkPos = position();
    Vec2 d = gameController->mouseDeltaWorld;
    Vec3 p = position() + Vec3{d.x, d.y, 0};
    place(p);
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
