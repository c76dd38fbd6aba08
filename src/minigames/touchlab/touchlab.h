#pragma once
// The touch lab: a developer minigame in a playroom where the touch components play together.
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/physics/contacts2d.h"
#include "input/touch_game_object.h"
#include "presentation/animation_components.h"
#include "shell/minigame_base.h"

namespace touchlab {

class GameControllerTouchLab : public MinigameBaseController {
public:
    std::shared_ptr<eng::AudioClip> welcomeClip;
    std::vector<eng::Ref<AnimateGameObject>> decorations;
    std::vector<eng::Ref<DragGameObject>> toys;

    void awake() override;
    // Shows the room and plays the welcome sound.
    void Init() override;
    // Puts every toy back where it started and restarts the decorations.
    void Restart() override;
    void Exit() override;

private:
    std::vector<eng::Vec3> toyHomes_;
};

// A grab answers with a little growth and a sound, a drop with the way back and another sound.
class DragFeedback : public eng::Component {
public:
    std::shared_ptr<eng::AudioClip> grabClip, dropClip;
    float grabScale = 1.12f;
    void start() override;
    void update() override;

private:
    eng::Ref<DragGameObject> drag_;
    eng::Ref<eng::AudioSource> source_;
    eng::Vec3 baseScale_{1, 1, 1};
    bool wasHeld_ = false;
};

// The bouncy ball: thrown with the finger's speed, and it boings when it lands hard.
class BouncyBall : public eng::Component, public eng::ContactListener2D {
public:
    float throwFactor = 0.6f;
    float maxThrowSpeed = 16;
    std::shared_ptr<eng::AudioClip> bounceClip, throwClip;
    void start() override;
    void onCollisionEnter2D(const eng::Collision2D& c) override;

private:
    eng::Ref<eng::AudioSource> source_;
};

}  // namespace touchlab
