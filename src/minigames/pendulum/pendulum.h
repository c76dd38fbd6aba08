#pragma once
// A row of character balls on strings: grab one, pull it out, let go; the knock runs along the row.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/input/pointer2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "shell/minigame_base.h"

class Ball;

class GameControllerPendulum : public MinigameBaseController {
public:
    enum class BallState { Idle = 0, Motion = 1, Crash = 2 };

    std::vector<eng::Ref<Ball>> balls;
    std::vector<eng::Ref<eng::LineRenderer>> lines;
    eng::Ref<eng::Object> ballsParent;
    eng::Ref<eng::Object> linesParent;
    std::vector<eng::Vec3> ballsDefaultPositions;
    eng::Vec2 mousePreviousWorld;
    eng::Vec2 mouseDeltaWorld;
    std::vector<std::vector<int>> newGroups;
    std::vector<int> checkedBalls;
    eng::Ref<eng::Object> crashParticlesPrefab;
    std::vector<std::vector<int>> collisionGroups;
    float DISTANCE_BETWEEN_BALLS = 1.47f;
    static constexpr float ANIMATION_CRASH_VELOCITY = 0.2f;
    static constexpr float FORCE_LOSS = 0.2f;
    static constexpr float GRAVITY_MUL = 2.5f;
    std::vector<std::shared_ptr<eng::AudioClip>> ballMotionSounds;
    std::vector<std::shared_ptr<eng::AudioClip>> ballCrashSounds;
    std::vector<std::shared_ptr<eng::AudioClip>> randomClips;
    eng::Ref<eng::AudioSource> Audio;

    void awake() override;
    void update() override;
    void fixedUpdate() override;

    void Init() override;
    void Restart() override {}
    void Exit() override;

    eng::Routine randomclip();
    void PlayBallCrash(float ballVel, Ball& ball);
    int indexOf(const Ball& ball) const;

    // The steps of each frame and physics step, public for tests.
    void AvoidOverlaps();
    void GroupBalls();
    void CheckCollisions();
    bool IsNeighbor(int ballId, int otherBallId) const;
    // Moves the free balls beside ball `from` out of its way, as a ball pushed into the row does.
    void PushApart(int from);
    // Balls drawn touching never overlap: each frame, neighbours closer than the rest spacing are
    // moved apart (the free ones; a held ball stays under its finger).
    void KeepApart();
    bool Separate(int a, int b, bool heldGiveWay = false);

private:
    int lastTouchCount_ = 0;
    void Group(const std::vector<std::vector<int>>& ballsNeighbors, const std::vector<int>& neighbors);
    bool checked(int i) const;
};

class Ball : public eng::Component, public eng::PointerListener2D {
public:
    eng::Ref<eng::Rigidbody2D> rb;
    eng::Ref<eng::Rigidbody2D> otherRb;
    float initDist = 0;
    eng::Vec3 lastOkPos;
    std::string idleAnimName;
    eng::RoutineId routine;
    eng::Ref<eng::SkeletonAnimation> skeletonAnimation;
    eng::Ref<GameControllerPendulum> gameController;
    GameControllerPendulum::BallState ballState = GameControllerPendulum::BallState::Idle;
    eng::Ref<eng::AudioSource> audioSource;

    void FirstInit();
    void Init(GameControllerPendulum& _gameController);
    void Exit();
    void PlayAnimation(GameControllerPendulum::BallState state);
    eng::Routine ResetAnimIdle();

    void update() override;
    // Pointer handlers of the ball's collider. A ball belongs to the pointer that grabbed it:
    // it follows that pointer's own movement alone, and only that pointer's lift lets it go.
    void pointerDown();
    void pointerDrag();  // by the controller's pointer movement
    void pointerDrag(eng::Vec2 delta);
    void pointerUp();
    void onPointerDown2D(const eng::PointerEvent2D& e) override;
    void onPointerDrag2D(const eng::PointerEvent2D& e) override;
    void onPointerUp2D(const eng::PointerEvent2D& e) override;
    // The pointer holding the ball (finger id, -1 the mouse), if any.
    std::optional<int> heldBy() const { return heldBy_; }

    // Back at string length from the anchor, along the line from the anchor.
    void keepOnString();
    // Moves the ball (object and body) to a world position.
    void place(eng::Vec3 p);
    eng::Vec3 position() const { return object().position(); }
    float horizontalVelocity() const;
    void giveSpeed(float v);

private:
    std::optional<int> heldBy_;
};
