#pragma once
// A free-play toy: cube characters with faces on the playroom floor. The child drags, throws and
// stacks them; a block dropped upright onto another snaps on top and is held there by a joint, so
// towers can be built and carried from their base. Held blocks (and those above them) squeeze their
// eyes; idle blocks change face every five seconds; every eye follows the finger.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/rigidbody2d.h"
#include "input/touch_handler_interface.h"
#include "presentation/world_behaviours.h"
#include "shell/minigame_base.h"

class EyeFollow : public TouchHandlerInterface {
public:
    static constexpr int FINGERS = 11;  // ids 0 to 10 (10 is the mouse)
    bool isActive = false;
    std::array<bool, FINGERS> fingerDown{};

    void resetComponent();
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int, eng::Vec2) override {}

    void awake() override;
    void update() override;

private:
    int firstDown() const;
};

class Block : public TouchHandlerInterface, public eng::ContactListener2D {
public:
    struct States {
        static inline const std::vector<std::string> Idle = {"idle", "awesomed", "different-face", "teeth-face"};
        static inline const std::string PressedEyes = "pressed-eyes";
    };
    static constexpr float CHANGETIME = 5.0f;
    static constexpr float MINDISTANCETOUNPLUG = 0.75f;
    static inline const std::string TAG = "Block";

    // Set by the scene.
    eng::Ref<eng::Object> raycast, vertexA, defaultEyeFollow;
    eng::Ref<Helpers::FixedSkeletonUtilityEyeConstraint> eyes;
    // Bones the eyes move: objects made for them on the first frame (once the character is loaded).
    std::vector<std::string> eyeBones;
    eng::Ref<EyeFollow> eyeFollow;
    std::shared_ptr<eng::AudioClip> metalClip, touchBeganClip, touchEndedClip;
    // Beyond these the block has left the room and comes back to where it started.
    eng::Vec2 roomMin{-12, -8}, roomMax{12, 9};

    eng::Ref<eng::SkeletonAnimation> skeleton;
    eng::Ref<eng::FixedJoint2D> joint2D;
    eng::Ref<eng::Rigidbody2D> rigidbody2D;
    eng::Ref<eng::AudioSource> audiosource;
    eng::BodyType2D rigidbodyType2D = eng::BodyType2D::Dynamic;
    eng::Ref<eng::Object> blockCollide;
    eng::Ref<Block> whoUp;
    eng::Vec3 startPosition;
    eng::Vec2 touchDelta, lastTouchPosition, finalVelocity, jointPoint;
    float timeElapsed = 0;
    int dragFingerId = -1;
    bool imActive = false;
    bool imJoined = false;

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;
    void onCollisionEnter2D(const eng::Collision2D& c) override;
    void onCollisionExit2D(const eng::Collision2D& c) override;

    void resetComponents();
    void unplug();
    bool joinDown(eng::Object* other);
    void alignAll();
    void alignWithMe();
    void updateSortingOrder();
    void updateSortingOrder(int base);
    void activeParents();
    void desactiveParents();
    eng::Rigidbody2D* getAttachedRigidbody() const;
    eng::FixedJoint2D* getAttachedJoint2D() const;
    // The block below (the one its joint holds on to), or null.
    Block* below() const;
    int sortingOrder() const;

    // Where the upright routine turns a body whose rotation is r degrees.
    static float uprightTarget(float r);
    // A local angle (0..360) that counts as standing upright.
    static bool isUpright(float angle);
    float localAngle() const;

    void start() override;
    void update() override;

private:
    void playOnce(const std::shared_ptr<eng::AudioClip>& c);
    void playIdle();
    eng::Routine fixRotation();
    void restartUpright();
};

class GameControllerLittleBlocks : public MinigameBaseController {
public:
    static constexpr float SOUNDTIME = 10.0f;
    std::vector<eng::Ref<Block>> blocks;
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
    eng::Ref<EyeFollow> eyeFollow;
    float timeElapsed = 0;

    void Init() override;
    void Restart() override { Init(); }
    void Exit() override;
    void fixedUpdate() override;
};
