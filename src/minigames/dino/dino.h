#pragma once
// A little dinosaur runs left and right under a finger while meteorites fall, each announced by a
// growing shadow. A hit freezes the game for a moment, flashes red and costs a heart; after the
// third heart another dinosaur pops up.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "input/touch_handler.h"
#include "presentation/animation_components.h"
#include "shell/minigame_base.h"

class Dino;
class Meteorite;
class ShadowFeedBack;

class GameControllerDinoMeteorite : public MinigameBaseController {
public:
    enum class Orientation { Landscape = 0, Portrait = 1 };

    Orientation orientation = Orientation::Landscape;
    std::vector<eng::Ref<ShadowFeedBack>> ShadowsPooling;
    eng::Ref<eng::Object> ShadowPosY;
    eng::Ref<eng::ParticleSystem> PoofParticle;
    std::vector<eng::Ref<Meteorite>> Meteorites;
    std::vector<eng::Ref<AnimateGameObject>> AnimatedObjects;
    eng::Ref<eng::SpriteRenderer> FeddbackRed;
    eng::Ref<TouchHandler> touchHandler;
    std::vector<eng::Ref<eng::Object>> dino;
    eng::Ref<eng::Object> meteorite;
    eng::Ref<Dino> currentDino;
    eng::Ref<eng::Object> dinoParent;
    eng::Ref<eng::Object> meteoriteParent;
    int dinoPrev = 5;
    eng::Ref<eng::Object> point;
    int RandomOrder = 0;
    eng::Ref<eng::ParticleSystem> explosionParticles;
    std::vector<eng::Ref<eng::Object>> lives;
    int liveCounter = 3;
    eng::Ref<eng::AudioSource> explosion, lostLive, poofSound;
    float MaxSpawnTime = 1.6f, MinSpawnTime = 0.7f;
    std::vector<int> DinosUsed;
    bool Playing = false;

    void start() override;

    void Init() override;
    void Restart() override {}
    void Exit() override;

    void newDino();
    eng::Routine generateMeteorites();

    // The four touch handlers, public for tests.
    void onTouchBegan(int finger, eng::Vec2 position);
    void onTouchMoved(int finger, eng::Vec2 position);
    void OnTouchPressed(int finger, eng::Vec2 position);
    void onTouchEnded(int finger, eng::Vec2 position);

    // Heights of the puff and of a new dino for the orientation.
    float poofY() const { return orientation == Orientation::Portrait ? -6.0f : -2.0f; }
    float dinoY() const { return orientation == Orientation::Portrait ? -8.0f : -4.59f; }

private:
    void spawnDino();
    void steer(eng::Vec2 position);
};

class Dino : public eng::Copyable<Dino>, public eng::ContactListener2D {
public:
    eng::Ref<eng::SkeletonAnimation> spineDino;
    eng::Ref<eng::SkeletonAnimation> spineDinoFaint;
    eng::Ref<eng::ParticleSystem> particleDust;
    std::vector<std::shared_ptr<eng::AudioClip>> ClipsHurt;
    eng::Ref<eng::AudioSource> audioDino;
    std::shared_ptr<eng::AudioClip> FootSteepClip, HitSound, FaintSound, InmunidadSound;
    eng::Ref<eng::SpriteRenderer> FeedbackRedSprite;
    std::string id;
    float speed = 4;
    bool canMove = false;
    bool goRight = false;
    eng::Ref<eng::ParticleSystem> explosionParticles;
    eng::Ref<eng::Collider2D> Col;
    eng::Ref<GameControllerDinoMeteorite> gc;
    bool left = true, right = true;
    bool moving = false;
    bool alive = true;
    bool CanGetDMG = true;
    bool checkingDust = false;

    void remapRefs(const eng::CopyMap& m) override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    void moveDino();
    void setAnimation(const std::string& animation);

    eng::Routine blinkDino();
    eng::Routine Inmunidad();
    eng::Routine CheckDust();
    eng::Routine HitStopTime(eng::Ref<eng::Collider2D> collision);

    void onTriggerEnter2D(eng::Collider2D& other) override;
    void onTriggerExit2D(eng::Collider2D& other) override;

    // The game time is frozen by this dino's hit.
    bool freezing() const { return freezing_; }

private:
    // Puts the game's clock and the red flash back if a freeze is cut short.
    void endFreeze();
    bool freezing_ = false;
};

class Meteorite : public eng::Copyable<Meteorite>, public eng::ContactListener2D {
public:
    float speed = 5;
    eng::Ref<eng::ParticleSystem> explosionParticles;
    eng::Ref<eng::AudioSource> explosion;
    eng::Ref<ShadowFeedBack> shadow;

    void update() override;
    void onTriggerEnter2D(eng::Collider2D& other) override;
};

class ShadowFeedBack : public eng::Component {
public:
    float TimeToScale = 1.8f;

    void onEnable() override;
    void onDisable() override;

private:
    eng::Routine grow();
};

namespace MgDino {
// A cloud that glides to a point and starts again from where it began, for ever.
class CloudsAnim : public eng::Component {
public:
    eng::Ref<eng::Object> PosToMoveX;
    float TimeToMove = 40;
    eng::Tween tweener;

    void onEnable() override;
    void onDisable() override;
};
}  // namespace MgDino

// A cloud that drifts at a steady speed and jumps back once it reaches the end.
class CloudsAnim : public eng::Component {
public:
    eng::Ref<eng::Object> PosClouds;
    eng::Ref<eng::Object> InitialPosClouds;
    float SpeedMove = 0.4f;

    void update() override;
};
