#include "computer/car_race/game_controller_car.h"

#include <cmath>

#include "computer/car_race/road_generator.h"
#include "computer/game_ui.h"
#include "engine/audio/source.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"

void GameControllerCar::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerCar::Init() {
    object().setActive(true);
    if (!gameUI || !roadGenerator) {
        engine().log().error("GameControllerCar needs its GameUI and road generator");
        return;
    }
    if (gameUI->computerBackground) gameUI->computerBackground->setActive(false);
    gameUI->selectDevice(GameUI::Device::Screen);
    eng::Ref<eng::Component> alive(this);
    roadGenerator->onGameOver([this, alive] {
        if (alive) gameOver();
    });
    roadGenerator->onDoBonus([this, alive] {
        if (!alive) return;
        ++points;
        countTween_.kill();
        showPoints();
    });
    if (bananaCounter) bananaCounter->setActive(true);
    roadGenerator->reset();
    points = 0;
    showPoints();
    backToSelection();
}

void GameControllerCar::backToSelection() {
    racing = false;
    if (panelSelectCarGameCar) panelSelectCarGameCar->setActive(true);
    if (gameUI) {
        gameUI->selectKeyBoard(GameUI::Keyboard::Game);
        gameUI->showTextGameKeyboard(true);
    }
}

void GameControllerCar::showPoints() {
    if (textPointsCarGame) textPointsCarGame->setText(std::to_string(points));
}

void GameControllerCar::chooseCar(int car) {
    if (racing || (panelGameOver && panelGameOver->activeSelf())) return;
    if (panelSelectCarGameCar) panelSelectCarGameCar->setActive(false);
    if (roadGenerator) roadGenerator->object().setActive(true);
    if (gameUI && gameUI->computerBackground) gameUI->computerBackground->setActive(false);
    showPoints();
    if (roadGenerator) roadGenerator->init(car);
    if (gameUI) gameUI->selectKeyBoard(GameUI::Keyboard::ABC);
    racing = true;
}

void GameControllerCar::jumpGameCar() {
    if (racing && roadGenerator) roadGenerator->jump();
}

void GameControllerCar::gameOver() {
    racing = false;
    if (panelGameOver) panelGameOver->setActive(true);
    if (audioSource && audioCircus) {
        audioSource->stop();
        audioSource->clip = audioCircus;
        audioSource->play();
    }
    eng::Ref<eng::TextLabel> label = textScorePointsCarGame;
    if (label) label->setText("Banana: 0");
    countTween_.kill();
    countTween_ = eng::tween::valueTo(engine(), 0, float(points), 1, [label](float v) {
        if (label) label->setText("Banana: " + std::to_string(int(v)));
    });
    if (gameUI) gameUI->selectKeyBoard(GameUI::Keyboard::None);
}

void GameControllerCar::restartGameCar() {
    if (panelGameOver) panelGameOver->setActive(false);
    countTween_.kill();
    points = 0;
    showPoints();
    backToSelection();
}

void GameControllerCar::Restart() {
    if (roadGenerator) roadGenerator->reset();
    restartGameCar();
}

void GameControllerCar::exitGameCar() {
    if (roadGenerator) roadGenerator->reset();
}
