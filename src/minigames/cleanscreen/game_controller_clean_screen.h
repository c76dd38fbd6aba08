#pragma once
// A scratch-off toy: a picture lies under dust and the child rubs it away. Every rub leaves a mark
// that clears the dust under it, a hidden grid of cells counts what was cleared, and when enough
// is clean the whole picture is wiped, its character celebrates and the next picture slides in.
#include <vector>

#include "engine/audio/source.h"
#include "engine/physics/physics2d.h"
#include "engine/render/particles.h"
#include "input/touch_handler.h"

class GameControllerCleanScreen : public eng::Component {
public:
    static constexpr float SWEEP_STEP = 0.8f;
    static constexpr float SLIDE = 18.7f;
    static constexpr int FULL = 100;     // cells that end the picture while rubbing
    static constexpr int ON_LIFT = 82;   // cells that end it when the finger lifts

    eng::Ref<TouchHandler> touchHandler;
    eng::RaycastHit2D touchOn, dirtLeft;
    std::vector<int> randomOrder;
    int counter = 4;
    std::vector<eng::Ref<eng::Object>> backgrounds;  // picture templates
    eng::Ref<eng::Object> backgroundParent;
    eng::Ref<eng::AudioSource> soil, cleanSound;
    eng::Ref<eng::ParticleSystem> dustParticles, shineParticles;
    eng::Ref<eng::Object> colliders;
    bool isOnAnimation = false;
    eng::Ref<eng::Object> circleClean;  // mark template
    eng::Ref<eng::Object> topLimit, bottomLimit;
    eng::Ref<eng::Object> rectangle;
    // Marks are placed at most this far apart along a move, so that a fast finger leaves an unbroken
    // wipe (half a mark's radius).
    float sampleSpacing = 0.375f;

    void Init();
    void getBackground();
    void onTouchBegan(int finger, eng::Vec2 p);
    void onTouchMoved(int finger, eng::Vec2 p);
    void onTouchEnded(int finger, eng::Vec2 p);
    int ratioOfUncovered() const;
    void cleanScreen();
    eng::Object* currentPicture() const;

    void start() override;

private:
    void rub(eng::Vec2 p);
    void placeMark(eng::Vec2 p);
    void startCelebration();
    eng::Routine cleanAnimation();
    bool lastKnown_ = false;
    eng::Vec2 last_;
};
