#pragma once
// The contract of every touch minigame's controller, and the preparation of a minigame's interface
// layer: in front, home button placed by the scene's orientation, camera fitting on "Main Camera".
#include <memory>
#include <string>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "shell/home_button.h"

class MinigameBaseController : public eng::Component {
public:
    eng::Ref<eng::Object> minigamePanel;
    eng::Ref<eng::AudioSource> audioSource;

    // Set up and start the game; called on the controller's first frame.
    virtual void Init() = 0;
    virtual void Restart() = 0;
    virtual void Exit() = 0;

    // Takes the object's audio source, then Init(). A controller with a start of its own replaces
    // this step entirely.
    void start() override;

    // Plays the clip from the start on audioSource, cutting off what played; returns its length
    // in seconds (0 with no clip or no source).
    float playAudioClip(std::shared_ptr<eng::AudioClip> audioClip);
};

class CanvasBaseMinigames : public eng::Component {
public:
    using Position = HomeButtonCorner;

    eng::Ref<eng::Canvas> myCanvas;
    eng::Ref<eng::Object> myCam;
    std::string myScene;
    eng::Ref<eng::Object> homeButton;
    Position position = Position::Left;

    void awake() override;
};
