#pragma once
// The car race on the pretend computer's screen: pick one of three cars, it drives itself along a
// road that grows ahead of it, jumps at a key press and collects bananas and nitros up to the goal,
// where the bananas are counted.
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace eng {
class AudioSource;
class TextLabel;
}  // namespace eng
class GameUI;
class RoadGenerator;

class GameControllerCar : public eng::Component {
public:
    eng::Ref<GameUI> gameUI;
    eng::Ref<RoadGenerator> roadGenerator;
    eng::Ref<eng::Object> bananaCounter, panelGameOver, panelSelectCarGameCar;
    eng::Ref<eng::TextLabel> textPointsCarGame, textScorePointsCarGame;
    std::shared_ptr<eng::AudioClip> audioCircus;
    eng::Ref<eng::AudioSource> audioSource;
    int points = 0;
    bool racing = false;

    void Init();
    void chooseCar(int car);
    void jumpGameCar();
    void restartGameCar();
    void exitGameCar();
    void Restart();

    void awake() override;
    void start() override { Init(); }

private:
    void showPoints();
    void gameOver();
    void backToSelection();
    eng::Tween countTween_;
};
