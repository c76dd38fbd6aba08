#pragma once
// Two frogs by a night pond: the child taps and their frog's tongue shoots there; fireflies at the
// tip are caught and eaten, water splashes, a slapped frog gets dizzy. The other frog is the
// computer's.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "input/touch_handler_interface.h"
#include "shell/minigame_base.h"

class AI_Frog;
class FlysPoolController;

class GameControllerFrogs : public MinigameBaseController {
public:
    void start() override {}
    void Init() override { object().setActive(true); }
    void Restart() override {}
    void Exit() override { object().setActive(false); }
};

class FrogController : public eng::Component {
public:
    float initialWitdh = 0.3f, endWitdh = 0.2f;
    eng::Color materialLine = eng::Color::rgba8(255, 110, 140);  // the tongue's look
    eng::Ref<eng::Object> PosLine;
    int SortingLayer = 30;
    std::shared_ptr<eng::AudioClip> audioclipLengua, audiocliphitFireFLy, audioclipEating, audiclipClap;
    eng::Ref<eng::AudioSource> wiggle;
    eng::Ref<eng::ParticleSystem> particleEat, particleClap;
    eng::Ref<AI_Frog> aiFrog;
    bool mareado = false;
    eng::Ref<eng::AudioSource> audioFrog;
    eng::Ref<eng::SkeletonAnimation> spineFrog;
    eng::Ref<eng::LineRenderer> line;
    bool Attacking = false;
    bool chain = false;
    bool CanChain = false;
    eng::Vec3 ChainPos;
    bool eating = false;

    void start() override;
    void onDisable() override;

    void GenLine(eng::Vec3 endPos);
    void GetHit(eng::Vec3 PosHit);
    void ResetAnim();
    eng::Routine DrawLine(eng::Vec3 Pos, float Duration);
    // The tongue's tip now (the mouth when it is in).
    eng::Vec3 tip() const;

private:
    void setAnimation(const char* name);
    void restartVoice(const std::shared_ptr<eng::AudioClip>& clip, float pitch);
    eng::Vec3 mouth() const;
};

class AI_Frog : public eng::Component {
public:
    eng::Ref<FrogController> frogCntrl;
    eng::Ref<FlysPoolController> flies;
    float timeToStartGrab = 3.5f;
    eng::Ref<eng::ParticleSystem> particleMareado;
    float timeMareado = 2.5f;
    bool mareado = false;
    bool active = false;
    bool isMar = false;
    float StarGrab = 0;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    eng::Routine GrabingFlies();
    eng::Routine Mareado();
};

class InputTouchMgFrogs : public TouchHandlerInterface {
public:
    eng::Ref<FrogController> frogCharacter;
    eng::Ref<eng::Camera> mainCam;

    void awake() override;
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int, eng::Vec2) override {}
    void onTouchPressed(int, eng::Vec2) override {}
};

class FireFlyController : public eng::Copyable<FireFlyController> {
public:
    eng::Vec3 initialPos, endPos;
    eng::Vec3 FrogPos;
    float TimeToMove = 5;
    bool Grap = false;
    bool stoped = false;
    float TimeMovingGrap = 0.3f;
    bool changed = false;

    void onDisable() override;
    void StarMove();
    eng::Routine Move();
};

class FlysPoolController : public eng::Component {
public:
    eng::Ref<eng::Object> prefabFireFly;
    std::vector<eng::Ref<eng::Object>> transformsLefts, transformsRigths, initialPositions;
    int maxFireFliesInGame = 6;
    float timeSpawning = 1.5f;
    float timeToMoveMax = 8, timeToMoveMin = 5;
    std::vector<eng::Ref<FireFlyController>> fireFlies;
    bool Active = false;
    bool Started = false;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    eng::Routine GenFireFlies();

private:
    void InitialFlies();
    void StartFireFly(FireFlyController& firefly);
    eng::Vec3 randomPoint(const std::vector<eng::Ref<eng::Object>>& side);
};

class WaterSplashController : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> particleSplash;
    eng::Ref<eng::AudioSource> audio;

    void start() override { audio = object().get<eng::AudioSource>(); }
    void Splash(eng::Vec3 pos);
};
