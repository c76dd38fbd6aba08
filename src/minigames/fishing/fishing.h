#pragma once
// Fish jump up in a pond; the child holds the rod's hook over a jumping fish until it bites, then
// carries it to the basket (or lets the rod do it). A new set of fish comes when all are caught.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/joints2d.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "input/touch_game_object.h"
#include "shell/minigame_base.h"

class FishController;
class StickFishController;
class BasketController;

class MgFishingGameController : public MinigameBaseController {
public:
    void Init() override {}
    // Off and on again: every component below resets through its disable and enable steps.
    void Restart() override;
    void Exit() override;
};

class PoolingFishes : public eng::Component {
public:
    std::vector<eng::Ref<FishController>> gameObjectsFishes;
    std::vector<eng::Ref<eng::Object>> FishPositions;
    float MaxFishInBasket = 5;
    eng::Ref<eng::Object> Water;
    eng::Ref<eng::Object> WaterMoveLeft;
    float TimeToActiveFishJump = 2;
    std::vector<eng::Ref<eng::Object>> LittleFishes;
    float littlefishesFix = -0.1f;
    bool started = false;
    eng::Tween WaterMove;
    bool Actived = false;

    void onEnable() override;
    void start() override;
    void onDisable() override;

    void NewFish();
    void AddLittleFish(eng::Object* Lfish);
    void JumpFishStart();
    eng::Routine SpawnNewFishes();
    eng::Routine FishesJump();

private:
    void placeAtSlot(size_t i, float scale);
};

class FishController : public eng::Component, public eng::ContactListener2D {
public:
    bool Fished = false;
    float timeToGrab = 0.25f;
    float timeToScale = 0.4f;
    float ScaleTarget = 1.1f;
    float timeToWaitGrab = 1.2f;
    eng::Ref<StickFishController> stick;
    eng::Ref<PoolingFishes> Pooling;
    eng::Ref<eng::Object> littleFish;
    float timeToScaleAndDrop = 0.4f;
    eng::Ref<eng::ParticleSystem> particleSplash, particleSpawn;
    std::shared_ptr<eng::AudioClip> SpawnSound, SplashSound, JumpSound;
    eng::Ref<eng::Object> transParent;
    eng::Ref<eng::Object> objectShadow;
    eng::Ref<eng::AudioSource> audioFish;
    eng::Ref<eng::SkeletonAnimation> spineFish;
    eng::Ref<eng::Collider2D> colliderFish;
    float CountTime = 0;
    bool CanPlayerFished = false;
    float SkinNumb = 1;
    bool Started = false;
    std::string SkinName;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    void SetWorriedAnim();
    void ResetIdle();
    void ScaleAndActive();
    void JumpTrapActive();
    void SpanFish(float pitch);
    // Off the hook's reach at once: collider off, drawn among the resting fish.
    void calm();
    void setOrder(int order);

    eng::Routine Scale();
    eng::Routine JumpTrap();
    eng::Routine ScaleAndDrop(eng::Ref<eng::Object> dropTrigger);

    void onTriggerEnter2D(eng::Collider2D& other) override;
    void onTriggerStay2D(eng::Collider2D& other) override;
    void onTriggerExit2D(eng::Collider2D& other) override;

private:
    void AleatorySkin();
    void playLoop(const char* animation, bool randomStart);
    void grabReset();
    void catchIt();
};

class StickFishController : public DragGameObject, public eng::ContactListener2D {
public:
    bool Throw = false;
    bool HasFish = false;
    eng::Ref<eng::Object> PosToMoveStick;
    eng::Ref<eng::Object> PosToRecoverStick;
    float timeToMove = 0.6f;
    eng::Ref<BasketController> basket;
    eng::Ref<eng::Collider2D> colClose;
    eng::Ref<eng::Collider2D> colGrab;
    std::vector<eng::Ref<FishController>> Fishes;
    eng::Ref<PoolingFishes> pooling;
    eng::Ref<eng::AudioSource> audioReel;
    eng::Ref<eng::Object> spriteFeedback;
    eng::Ref<eng::AudioSource> audioStick;
    bool IsPressed = false;
    eng::Ref<eng::ParticleSystem> particleFished;
    eng::Ref<eng::HingeJoint2D> jointReel;
    eng::Vec3 initialPos{};
    bool CanMove = true;
    bool moving = false;

    void onEnable() override;
    void onDisable() override;

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

    void StarMove();
    void ResetBasket();
    void HasFishAnimatio();
    eng::Routine MoveStick();

    void onTriggerEnter2D(eng::Collider2D& other) override { finishZone(other); }
    void onTriggerStay2D(eng::Collider2D& other) override { finishZone(other); }

private:
    void ResetFishesAnim();
    void StopReel();
    void SearchFinish();
    void reel(bool on);
    void finishZone(eng::Collider2D& other);
    void takeOver();
};

class BasketController : public eng::Component {
public:
    bool Hasfish = false;
    eng::Ref<eng::Object> initialPosMove;
    eng::Ref<eng::Object> posToMove;
    float timeToMove = 0.6f;
    eng::Ref<eng::ParticleSystem> particleHasFish;
    eng::Vec3 initialPos{};
    eng::Ref<eng::AudioSource> audioBasket;

    void start() override;
    void onDisable() override;

    void StarMove();
    eng::Routine ActiveBasket();
    eng::Routine MovePos();
};

// A touch that misses the rod: a ripple and a soft sound on the water, a soft tap above it, so no tap
// is lost.
class PondRipples : public TouchHandlerInterface {
public:
    eng::Ref<eng::ParticleSystem> ripple;
    eng::Ref<eng::AudioSource> audio;
    // Above the water: a soft tap only.
    eng::Ref<eng::AudioSource> audioDry;
    eng::Ref<eng::Object> rod;
    float waterTop = 0;

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int, eng::Vec2) override {}
    void onTouchPressed(int, eng::Vec2) override {}
};
