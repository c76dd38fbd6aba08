#pragma once
// The race's road: reusable pieces (flat, hill, climb) placed ahead of the car as it drives, with
// bananas and nitros on them, the goal after the race's length; the background that follows with a
// lag, and the camera that follows the car.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"

namespace eng {
class AudioSource;
class Camera;
class ParticleSystem;
}  // namespace eng
class Car;
namespace computer {
class ScreenCamera;
}

class bananaPrefab : public eng::Copyable<bananaPrefab> {
public:
    float timer = 40;
    void update() override;
};

class CameraController : public eng::Component {
public:
    eng::Ref<eng::Object> target;
    eng::Vec3 camPos, origin;
    bool isFollowActive = false;
    void reset();
    void followActive(bool a) { isFollowActive = a; }
    void changeTarget(eng::Object* t) { target = t; }
    void start() override;
    void fixedUpdate() override;

private:
    bool started_ = false;
};

class BackgroundParallax : public eng::Component {
public:
    eng::Ref<eng::Object> target;
    eng::Ref<eng::Camera> panel;  // the camera whose view is the panel
    eng::Ref<computer::ScreenCamera> screenCamera;  // brought up to date before the panel is read
    float spriteWidth = 0, spritePositionY = 0;
    int quantity = 0;
    float originPosition = 0;
    std::vector<eng::Ref<eng::Object>> tiles;
    float totalWidth = 0;
    int initIndex = 0, finalIndex = 0;
    float smoothing = 1;
    float parallaxScale = -5;
    eng::Vec3 previousCamPos;
    bool isInit = false;

    void setTarget(eng::Object* t) { target = t; }
    void update() override;

private:
    void layOut();
};

class RoadGenerator : public eng::Component {
public:
    using Callback = std::function<void()>;
    static constexpr float OFFSET_BETWEEN_BLOCKS = 0.25f;
    static constexpr float JUMP_SPACE_DIST = 0;
    static constexpr float GOAL_BEFORE_END = 1.2008f;

    Callback gameOverCallback, doBonusCallback;
    eng::Ref<Car> car;
    std::vector<eng::Ref<Car>> cars;
    eng::Ref<eng::Camera> panel;  // the camera whose view is the visible panel
    eng::Ref<computer::ScreenCamera> screenCamera;  // brought up to date before the panel is read
    std::vector<eng::Ref<eng::Object>> roads;
    std::vector<float> roadsWidth;
    eng::Ref<eng::Object> goal, initStartRoad, initEndRoad;
    eng::Ref<eng::Object> computer;
    eng::Ref<CameraController> cameraController;
    eng::Ref<BackgroundParallax> backgroundParallax;
    eng::Ref<eng::ParticleSystem> confettiParticles;
    std::shared_ptr<eng::AudioClip> audioWin;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::Object> endRoad;
    float endRoadWidth = 0;
    float raceLong = 200;
    eng::Vec2 originPosition, originComputer;
    bool isGameOver = false, canFollow = false;
    eng::Ref<eng::Object> cardpref, nitroPref;
    eng::Ref<eng::Object> pickups;  // parent of the pickups on the road
    // Spots relative to a piece's position, by kind.
    std::vector<eng::Vec2> dotsFlat, dotsHill, dotsClimb, dotsNitroFlat, dotsNitroHill, dotsNitroClimb;
    std::array<int, 4> random = {150, 200, 250, 300};
    eng::Vec2 minPosition, maxPosition, panelSize;
    // The road's surface height above the panel's bottom.
    float roadAbovePanelBottom = 2.3f;

    void init(int carId);
    void reset();
    void jump();
    void doBonus() {
        if (doBonusCallback) doBonusCallback();
    }
    void onGameOver(Callback c) { gameOverCallback = std::move(c); }
    void onDoBonus(Callback c) { doBonusCallback = std::move(c); }
    void check();
    // Recycles a piece wholly left of the panel and places it after the road's end; with none free,
    // logs an error and places nothing.
    bool searchNextRoad();
    float widthOf(const eng::Object* piece) const;
    float rightEdge(const eng::Object* piece) const;
    int livePickups() const;

    void start() override;
    void fixedUpdate() override;

private:
    void measurePanel();
    void placePickups(eng::Object* piece);
    eng::Routine endOfRace();
    bool placed_ = false;
};
