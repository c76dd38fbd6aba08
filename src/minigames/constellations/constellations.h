#pragma once
// A night sky: four to six stars pop up, the child joins them with a finger, they burst, the
// bunnies jump and a new set comes. Shooting stars and twinkles decorate the sky.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/text.h"
#include "input/touch_handler_interface.h"
#include "presentation/animation_components.h"
#include "shell/minigame_base.h"

class Star : public eng::Component {
public:
    eng::Ref<eng::TextLabel> txt;
    eng::Ref<eng::ParticleSystem> particleTap;
    eng::Ref<eng::Object> particleSystem;  // template of the burst
    eng::Ref<eng::Object> particlesParent;
    // The picture that pops, pulses and bursts; the collider stays on the star's own object so
    // that its size holds while the picture scales.
    eng::Ref<eng::Object> body;
    int index = 0;
    bool linked = false;
    std::vector<int> links;
    std::string linkNumb;

    void awake() override { links.clear(); }

    void resetComponent();
    bool hasLink(int linker) const;
    void addLink(int link);
    void explode();
    void tapStar(const std::string& link);
    eng::Routine tapAnimation();
    // The looping pulse of a star at rest, scale 1.3 to 1.4 and back.
    void pulse(float minSeconds, float maxSeconds);
};

class ConstelationLine : public TouchHandlerInterface {
public:
    using StatusCallback = std::function<bool()>;
    using FinishCallback = std::function<void()>;
    using ExplodeStarsCallback = std::function<void()>;

    eng::Ref<eng::Object> trailTouch;
    eng::Ref<eng::Object> SecondTrailTouch;
    std::shared_ptr<eng::AudioClip> audioClipConection;
    bool work = false;
    float PitchAmount = 0.8f;
    eng::Ref<eng::AudioSource> audioSource;
    StatusCallback statusCallback;
    FinishCallback finishCallback;
    ExplodeStarsCallback explodeStarsCallback;
    eng::Ref<Star> lastStar;
    eng::Ref<eng::LineRenderer> line;
    std::vector<eng::Vec3> positions;
    int lineindex = -1;
    int comeIndex = -1;
    int StarsNumb = 1;
    int fingerId = -1;
    bool doAnimation = false;
    float startWidth = 0, endWidth = 0;

    // A touch that begins on no star: a small sparkle and a soft sound where it landed.
    eng::Ref<eng::ParticleSystem> particleSkyTap;
    std::shared_ptr<eng::AudioClip> audioClipSkyTap;
    eng::Ref<eng::AudioSource> audioSourceSkyTap;

    void awake() override;
    void update() override;

    void resetComponent();
    void setStatusCallback(StatusCallback cb) { statusCallback = std::move(cb); }
    void setFinishCallback(FinishCallback cb) { finishCallback = std::move(cb); }
    void setExplodeCallback(ExplodeStarsCallback cb) { explodeStarsCallback = std::move(cb); }

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

private:
    Star* starAt(eng::Vec2 point) const;
    void drawLine();
};

class BunnyAnimationsController : public eng::Component {
public:
    std::vector<eng::Ref<eng::SkeletonAnimation>> spinesBunnies;
    float JumpAnimTime = 1.5f;
    std::vector<std::shared_ptr<eng::AudioClip>> sorpriseSounds;
    std::vector<eng::Ref<eng::AudioSource>> audioBunnies;

    void start() override { SetIdleAnim(); }
    void SetJumpAnim();
    void SetIdleAnim();
    eng::Routine BunnySorpriseSound();

private:
    void play(const char* animation);
};

class ShootingStars : public eng::Component {
public:
    eng::Ref<eng::Object> ShootingStar;
    float RangeY1 = 3, RangeY2 = 4.5f;
    float MoveX = 11;
    float InitialX = -11;
    float TimeMove = 1.6f;

    void onEnable() override;
    eng::Routine fly();
};

class StarsAnimationController : public eng::Component {
public:
    std::vector<eng::Ref<AnimateGameObject>> starsAnimated;
    float waitAmout = 0;

    void onEnable() override;
    void onDisable() override;
    eng::Routine playAll();
};

class GameControllerConstellations : public MinigameBaseController {
public:
    static constexpr float MINDISTANCE = 2.5f;
    eng::Ref<BunnyAnimationsController> bunnyCntl;
    eng::Ref<eng::Collider2D> colliderStarsArea;
    eng::Ref<eng::AudioSource> audioSourceStars;
    std::shared_ptr<eng::AudioClip> audioClipExplosion;
    eng::Ref<eng::Object> vectorA, vectorB;
    eng::Ref<eng::Object> particlesParent;
    eng::Ref<ConstelationLine> constelationLine;
    std::vector<eng::Ref<Star>> stars;
    int starsNumber = 0;

    // The places of the current puzzle, and whether all of them have been drawn (for tests).
    std::vector<eng::Vec3> places;
    bool placesReady = false;

    void awake() override;
    // Its own first frame does nothing: the game starts at creation.
    void start() override {}

    void Init() override;
    void Restart() override { Init(); }
    void Exit() override;

    bool checkLinkStatus() const;
    void finishCallback();
    void explodeCallback();
    eng::Routine starsSort();
};
