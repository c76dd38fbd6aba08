#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "computer/car_race/car.h"
#include "computer/car_race/car_race_scene.h"
#include "computer/car_race/game_controller_car.h"
#include "computer/car_race/road_generator.h"
#include "computer/game_ui.h"
#include "computer_fixture.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/text.h"

namespace {

struct CarScene {
    testkit::Headless h;
    GameControllerCar* game = nullptr;
    RoadGenerator* road = nullptr;

    explicit CarScene(int fps = 60) : h(computertest::options("en", fps)) {
        h.engine().setBuildList({{carrace::SCENE_NAME, carrace::buildCarRaceScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerCar>();
        road = h.engine().findComponent<RoadGenerator>();
        h.frames(2);
    }
    Car* car() { return road->car.get(); }
    eng::Rigidbody2D* body() { return car()->object().get<eng::Rigidbody2D>(); }
    void race(int which = 0) {
        game->chooseCar(which);
        h.frames(1);
    }
    void waitUntil(const std::function<bool()>& done, double limit = 60) {
        for (double t = 0; t < limit && !done(); t += 1.0 / 60) h.frames(1);
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    std::vector<eng::Object*> pickupsTagged(const std::string& tag) {
        std::vector<eng::Object*> out;
        for (eng::Object* p : road->pickups->children())
            if (!p->destroying() && p->tag == tag) out.push_back(p);
        return out;
    }
    eng::Object* spawn(eng::Object* model, eng::Vec3 at) {
        eng::Object* o = h.engine().instantiate(*model, at, road->pickups.get());
        o->setActive(true);
        return o;
    }
};

}  // namespace

TEST(CarRace, StartsOnTheCarChoiceAndRacesTheChosenCar) {
    CarScene s;
    ASSERT_TRUE(s.game && s.road);
    EXPECT_TRUE(s.game->panelSelectCarGameCar->activeSelf());
    EXPECT_TRUE(s.game->gameUI->keyboards[size_t(GameUI::Keyboard::Game)]->activeSelf());
    EXPECT_FALSE(s.game->gameUI->computerBackground->activeSelf());
    for (auto& c : s.road->cars) EXPECT_FALSE(c->object().activeSelf());
    // The real keyboard's 3 presses the game key 3: the third car.
    s.h.key("3");
    s.h.seconds(0.3);
    EXPECT_EQ(s.car(), s.road->cars[2].get());
    EXPECT_TRUE(s.car()->object().activeSelf());
    EXPECT_FALSE(s.road->cars[0]->object().activeSelf());
    EXPECT_TRUE(s.game->gameUI->keyboards[size_t(GameUI::Keyboard::ABC)]->activeSelf());
    EXPECT_FALSE(s.game->panelSelectCarGameCar->activeSelf());
    EXPECT_FLOAT_EQ(Car::maxSpeed, 1500);
    std::set<float> lengths(s.road->random.begin(), s.road->random.end());
    EXPECT_EQ(lengths.count(s.road->raceLong), 1u);
    // It drives itself to the right, on the ground, wheels feeling the road.
    int onGround = 0;
    for (int i = 0; i < 180; ++i) {
        s.h.frames(1);
        if (s.car()->isGround) ++onGround;
    }
    EXPECT_GT(s.car()->object().position().x, 3.0f);
    EXPECT_GT(onGround, 100);  // it falls onto the road first
    EXPECT_EQ(s.h.errors(), "");
}

TEST(CarRace, EachPieceCarriesTwoBananasOneOnItsFirstSpotAndNitrosOnlyInTheirRanges) {
    CarScene s;
    s.race(0);
    s.h.frames(2);
    // Placed by hand, the race standing still: every piece goes after the road's end.
    s.road->object().setActive(false);
    s.road->raceLong = 150;
    int nitros = 0;
    for (int i = 0; i < 20; ++i) {
        for (auto& p : s.road->roads)
            if (p.get() != s.road->endRoad.get()) p->setPosition({-200, p->position().y, 0});
        int bananasBefore = int(s.pickupsTagged("banana").size()), nitrosBefore = int(s.pickupsTagged("nitro").size());
        ASSERT_TRUE(s.road->searchNextRoad());
        s.h.frames(1);
        eng::Object* end = s.road->endRoad.get();
        float x = end->position().x;
        SCOPED_TRACE("piece at " + std::to_string(x));
        auto bananas = s.pickupsTagged("banana");
        EXPECT_EQ(int(bananas.size()) - bananasBefore, 2);
        const std::vector<eng::Vec2>& spots =
            end->tag == "hill" ? s.road->dotsHill : end->tag == "climb" ? s.road->dotsClimb : s.road->dotsFlat;
        eng::Vec3 first = end->position() + eng::Vec3{spots[0].x, spots[0].y, 0};
        bool onFirst = false;
        for (eng::Object* b : bananas)
            if (std::abs(b->position().x - first.x) < 1e-3f && std::abs(b->position().y - first.y) < 1e-3f) onFirst = true;
        EXPECT_TRUE(onFirst);
        bool inRange = (x >= 15 && x <= 25) || (x >= 75 && x <= 85) || (x >= 150 / 1.3f && x <= 150 / 1.3f + 10);
        int placed = int(s.pickupsTagged("nitro").size()) - nitrosBefore;
        EXPECT_EQ(placed, inRange ? 1 : 0);
        nitros += placed;
    }
    EXPECT_GE(nitros, 2);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(CarRace, ASecondJumpOnlyAfterLanding) {
    CarScene s;
    s.race(1);
    s.waitUntil([&] { return s.car()->canJump; }, 5);
    ASSERT_TRUE(s.car()->canJump);
    s.game->jumpGameCar();
    EXPECT_FALSE(s.car()->canJump);
    EXPECT_NEAR(s.body()->velocity().y, Car::JUMP_FORCE, 0.01f);
    s.h.frames(10);
    float vy = s.body()->velocity().y;
    s.game->jumpGameCar();  // in the air: nothing
    EXPECT_NEAR(s.body()->velocity().y, vy, 0.01f);
    EXPECT_EQ(s.clipsPlayed("Sounds/jump"), 1);
    s.waitUntil([&] { return s.car()->canJump; }, 5);
    ASSERT_TRUE(s.car()->canJump);
    s.game->jumpGameCar();
    EXPECT_EQ(s.clipsPlayed("Sounds/jump"), 2);
}

TEST(CarRace, NitrosGiveFourSecondsRestartedByASecondAndNeverUndoTheGoal) {
    CarScene s;
    s.race(0);
    s.road->raceLong = 1000;  // no nitro of the road's own this near the start
    s.h.seconds(1);
    eng::Vec3 ahead = s.car()->object().position() + eng::Vec3{0.2f, 0.1f, 0};
    s.spawn(s.road->nitroPref.get(), ahead);
    s.h.frames(3);
    EXPECT_FLOAT_EQ(Car::maxSpeed, Car::NITRO_SPEED);
    EXPECT_EQ(s.car()->nitros, 1);
    s.h.seconds(3);
    s.spawn(s.road->nitroPref.get(), s.car()->object().position() + eng::Vec3{0.2f, 0.1f, 0});
    s.h.frames(3);
    EXPECT_EQ(s.car()->nitros, 2);
    s.h.seconds(2);
    EXPECT_FLOAT_EQ(Car::maxSpeed, Car::NITRO_SPEED);  // 5 s after the first, 2 after the second
    s.h.seconds(2.2);
    EXPECT_FLOAT_EQ(Car::maxSpeed, Car::AFTER_NITRO);
    // A nitro whose end comes when the goal has stopped the car: it stays stopped.
    s.spawn(s.road->nitroPref.get(), s.car()->object().position() + eng::Vec3{0.2f, 0.1f, 0});
    s.h.frames(3);
    Car::maxSpeed = 0;
    s.h.seconds(4.2);
    EXPECT_FLOAT_EQ(Car::maxSpeed, 0);
    Car::maxSpeed = 1500;
}

TEST(CarRace, TheSpeedCurveCoastsSnapsAndReverses) {
    CarScene s;
    Car* car = s.road->cars[0].get();
    car->movement = 0;
    car->speedPercent = 3;
    car->speedUpCar(0.01f);
    EXPECT_EQ(car->speedPercent, 0);
    EXPECT_EQ(car->speed, 0);
    // From rest backwards: the same curve, negated; 74 % halfway, 100 % at the end.
    car->movement = Car::REVERSE;
    car->accelTime = 0;
    for (int i = 0; i < 150; ++i) car->speedUpCar(0.01f);
    EXPECT_NEAR(car->speedPercent, -74, 1.5f);
    for (int i = 0; i < 150; ++i) car->speedUpCar(0.01f);
    EXPECT_NEAR(car->speedPercent, -100, 0.5f);
    EXPECT_GT(car->speed, 0);  // positive motor speed is backwards
    // Forward from rest.
    car->movement = Car::ACCELERATE;
    car->speedPercent = 0;
    car->accelTime = 0;
    for (int i = 0; i < 150; ++i) car->speedUpCar(0.01f);
    EXPECT_NEAR(car->speedPercent, 74, 1.5f);
}

TEST(CarRace, AResetCarRacesAgainFromRestWithNoOldPickups) {
    CarScene s;
    s.race(0);
    s.h.seconds(2);
    // The map's limit once met: without the reset's clearing, no jump and no end again.
    s.car()->isOver = true;
    ASSERT_GT(s.road->livePickups(), 0);
    s.game->Restart();
    s.h.frames(1);
    EXPECT_EQ(s.road->livePickups(), 0);
    EXPECT_FALSE(s.road->cars[0]->isOver);
    EXPECT_TRUE(s.game->panelSelectCarGameCar->activeSelf());
    s.game->chooseCar(0);
    EXPECT_FALSE(s.car()->isOver);
    EXPECT_EQ(s.car()->movement, 1);
    EXPECT_NEAR(s.body()->velocity().length(), 0, 0.01f);
    EXPECT_EQ(s.car()->speedPercent, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(s.car()->object().child(i)->get<eng::Rigidbody2D>()->velocity().length(), 0, 0.01f);
    s.waitUntil([&] { return s.car()->canJump; }, 5);
    s.game->jumpGameCar();
    EXPECT_FALSE(s.car()->canJump);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(CarRace, WithNoFreePieceNothingIsPlacedAndAnErrorIsLogged) {
    CarScene s;
    s.race(0);
    s.h.frames(2);
    eng::Object* end = s.road->endRoad.get();
    for (auto& p : s.road->roads) p->setPosition({s.road->maxPosition.x, p->position().y, 0});
    EXPECT_FALSE(s.road->searchNextRoad());
    EXPECT_EQ(s.road->endRoad.get(), end);
    EXPECT_NE(s.h.errors().find("none placed"), std::string::npos);
}

TEST(CarRace, AWholeRaceEndsAtTheGoalCountsTheBananasAndPlaysAgain) {
    CarScene s;
    s.race(1);
    s.road->raceLong = 150;
    s.waitUntil([&] { return s.road->isGameOver; }, 60);
    ASSERT_TRUE(s.road->isGameOver);
    EXPECT_FLOAT_EQ(Car::maxSpeed, 0);
    // It stops by the goal.
    s.h.seconds(2);
    float gx = s.road->goal->position().x;
    EXPECT_NEAR(s.car()->object().position().x, gx, 3.0f);
    int points = s.game->points;
    s.waitUntil([&] { return s.game->panelGameOver->activeSelf(); }, 5);
    EXPECT_TRUE(s.game->panelGameOver->activeSelf());
    EXPECT_EQ(s.clipsPlayed("Sounds/CarRace/circus"), 1);
    s.h.seconds(1.2);
    EXPECT_EQ(s.game->textScorePointsCarGame->text(), "Banana: " + std::to_string(points));
    EXPECT_GT(points, 5);
    EXPECT_EQ(s.road->livePickups(), 0);
    s.game->restartGameCar();
    EXPECT_TRUE(s.game->panelSelectCarGameCar->activeSelf());
    EXPECT_EQ(s.game->points, 0);
    s.race(2);
    s.h.seconds(2);
    EXPECT_GT(s.car()->object().position().x, 1.0f);
    EXPECT_EQ(s.h.errors(), "");
}
