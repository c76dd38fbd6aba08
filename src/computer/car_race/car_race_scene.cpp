#include "computer/car_race/car_race_scene.h"

#include <cmath>

#include "computer/car_race/car.h"
#include "computer/car_race/game_controller_car.h"
#include "computer/car_race/road_generator.h"
#include "computer/computer_builder.h"
#include "computer/game_parts.h"
#include "computer/screen_camera.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joints2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace carrace {

namespace {

using eng::Vec2;
using eng::Vec3;

eng::Color hex(const char* h) { return Helpers::Tools::hexToColor(h); }

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

eng::SpriteRenderer* picture(eng::Engine& e, eng::Object* parent, const std::string& name, const std::string& path,
                             Vec3 at, float scale, int order, Vec2 pivot = {0.5f, 0.5f}) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(at);
    o->setLocalScale(scale);
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(eng::Sprite::load(e, path, pivot));
    r->setSortingOrder(order);
    return r;
}

eng::TextLabel* label(eng::Object* o, const std::string& text, float size, eng::Color c, int order) {
    auto* t = o->add<eng::TextLabel>();
    t->setText(text);
    t->setFontSize(size);
    t->style().fontStyle = eng::FontStyle::Bold;
    t->setColor(c);
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->setSortingOrder(order);
    return t;
}

const char* const kCars[3] = {"red", "blue", "green"};

}  // namespace

float surface(const std::string& kind, float x) {
    if (kind == "hill") return 0.6f * (1 + std::cos(3.14159265f * x / 4));
    if (kind == "climb") {
        if (x < -1) return 1.5f * smooth((x + 4) / 3);
        if (x <= 1) return 1.5f;
        return 1.5f * smooth((4 - x) / 3);
    }
    return 0;
}

void buildCarRaceScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f);
    eng::Audio& audio = e.system<eng::Audio>();
    auto& phys = e.system<eng::Physics2D>();
    phys.setLayerName(GROUND_LAYER, "Ground");
    // Road pieces touch end to end and are moved by code: nothing between them is of interest.
    phys.ignoreLayerCollision(GROUND_LAYER, GROUND_LAYER);
    // The road backdrop behind the computer (the room is hidden by the game).
    eng::Object* backdrop = e.create("RoadBackdrop");
    auto* bd = backdrop->add<eng::SpriteRenderer>();
    bd->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/road"));
    bd->setSortingLayerName("Background");
    bd->setSortingOrder(-1);
    backdrop->setLocalScale(1.4f);
    computer::Computer pc = computer::buildComputer(e);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);
    computer::ScreenWorld world = computer::makeScreenWorld(e, screen, VISIBLE_WIDTH, hex("#8FD47A"));
    eng::Object* root = world.root;
    eng::Object* camObject = &world.screenCamera->object();
    auto* camCtl = camObject->add<CameraController>();

    eng::Object* game = e.create("GameControllerCar");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerCar>();
    controller->gameUI = pc.gameUI;
    controller->audioCircus = audio.load("Sounds/CarRace/circus");
    auto buttonClip = audio.load("Sounds/button");

    eng::Object* roadObject = e.create("RoadGenerator", root);
    auto* road = roadObject->add<RoadGenerator>();
    auto* roadSound = roadObject->add<eng::AudioSource>();
    roadSound->playOnAwake = false;
    roadSound->clip = audio.load("Sounds/boing");
    road->audioSource = roadSound;
    road->audioWin = audio.load("Sounds/success");
    road->panel = world.screenCamera->camera;
    road->screenCamera = world.screenCamera;
    road->cameraController = camCtl;
    controller->roadGenerator = road;

    // Road pieces: the picture and the collider from one curve.
    auto piece = [&](const std::string& kind, const std::string& name) {
        eng::Object* p = e.create(name, root);
        p->tag = kind;
        p->setPosition({-100, root->position().y, 0});
        eng::Object* body = e.create("Surface", p);
        body->layer = GROUND_LAYER;
        // A flat piece is one edge; curves take a point every half unit (a chain: no bumps between them).
        std::vector<Vec2> pts;
        int steps = kind == "flat" ? 1 : 16;
        for (int i = 0; i <= steps; ++i) {
            float x = -4 + 8.0f * float(i) / float(steps);
            pts.push_back({x, surface(kind, x)});
        }
        auto* edge = body->add<eng::EdgeCollider2D>();
        edge->setPoints(pts);
        edge->setFriction(1.0f);
        auto* sr = p->add<eng::SpriteRenderer>();
        sr->setSprite(eng::Sprite::load(e, "Pictures/CarRace/road-" + kind, {0.5f, 1 - 150.0f / 450}));
        sr->setSortingOrder(3);
        return p;
    };
    for (int i = 0; i < 3; ++i)
        for (const char* kind : {"flat", "hill", "climb"}) road->roads.push_back(piece(kind, std::string("Road-") + kind + std::to_string(i)));
    road->initStartRoad = piece("flat", "StartRoad");
    road->initEndRoad = piece("flat", "StartRoad2");
    for (float x : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}) {
        road->dotsFlat.push_back({x, surface("flat", x) + 1});
        road->dotsHill.push_back({x, surface("hill", x) + 1});
        road->dotsClimb.push_back({x, surface("climb", x) + 1});
    }
    for (float x : {-2.0f, 2.0f}) {
        road->dotsNitroFlat.push_back({x, surface("flat", x) + 1.3f});
        road->dotsNitroHill.push_back({x, surface("hill", x) + 1.3f});
        road->dotsNitroClimb.push_back({x, surface("climb", x) + 1.3f});
    }
    road->pickups = e.create("Pickups", root);

    // Pickup templates.
    eng::Object* banana = e.createTemplate("Banana");
    banana->tag = "banana";
    banana->layer = computer::ScreenCamera::LAYER;
    banana->setLocalScale(0.65f);
    auto* bs = banana->add<eng::SpriteRenderer>();
    bs->setSprite(eng::Sprite::load(e, "Pictures/Things/banana"));
    bs->setSortingOrder(5);
    auto* bc = banana->add<eng::CircleCollider2D>();
    bc->setRadius(0.6f);
    bc->setTrigger(true);
    banana->add<bananaPrefab>();
    road->cardpref = banana;
    eng::Object* nitro = e.createTemplate("Nitro");
    nitro->tag = "nitro";
    nitro->layer = computer::ScreenCamera::LAYER;
    nitro->setLocalScale(0.7f);
    auto* ns = nitro->add<eng::SpriteRenderer>();
    ns->setSprite(eng::Sprite::load(e, "Pictures/CarRace/nitro"));
    ns->setSortingOrder(5);
    auto* nc = nitro->add<eng::BoxCollider2D>();
    nc->setSize({0.9f, 1.3f});
    nc->setTrigger(true);
    road->nitroPref = nitro;

    // The goal: the flag, the finish line the cars' rays meet, and the map's limit beyond it.
    eng::Object* goal = e.create("Goal", root);
    picture(e, goal, "Flag", "Pictures/CarRace/goal", {0.4f, 0, 0}, 0.8f, 4, {0.2f, 0.05f});
    for (auto [name, x] : {std::pair{"Finish", 0.0f}, std::pair{"LimitMap", 6.0f}}) {
        eng::Object* mark = e.create(name, goal);
        mark->tag = "GoalPoints";
        mark->setLocalPosition({x, 2, 0});
        auto* c = mark->add<eng::BoxCollider2D>();
        c->setSize({0.3f, 6});
        c->setTrigger(true);
    }
    road->goal = goal;

    // The background, which follows with a lag.
    eng::Object* bg = e.create("Background", root);
    bg->setLocalScale(1.4f);
    auto* bgs = bg->add<eng::SpriteRenderer>();
    bgs->setSprite(eng::Sprite::load(e, "Pictures/CarRace/background"));
    bgs->setSortingOrder(0);
    auto* parallax = bg->add<BackgroundParallax>();
    parallax->panel = world.screenCamera->camera;
    parallax->screenCamera = world.screenCamera;
    // Laid out around the view until a car takes over.
    parallax->setTarget(camObject);
    road->backgroundParallax = parallax;

    // Effects shared by the cars.
    eng::Object* sparkleObject = e.create("BananaSparkles", root);
    auto* sparkles = sparkleObject->add<eng::ParticleSystem>();
    eng::particles::sparkles(*sparkles);
    sparkles->main.playOnAwake = false;
    sparkles->main.looping = false;
    sparkles->main.duration = 0.3f;
    sparkles->emission.rateOverTime = 0;
    sparkles->emission.bursts = {eng::Burst{0, 14, 1, 0.5f}};
    sparkles->main.simulationSpace = eng::SimulationSpace::World;
    sparkles->setSortingOrder(8);
    road->confettiParticles = computer::makeConfetti(e, root, {0, 0, 0}, 9);

    // The cars, each a body on two wheel joints with its wheels as children 0 and 1.
    auto bananaClip = audio.load("Sounds/collect"), nitroClip = audio.load("Sounds/zap");
    eng::LayerMask ground = 1u << GROUND_LAYER;
    for (int i = 0; i < 3; ++i) {
        eng::Object* carObject = e.create(std::string("Car-") + kCars[i], root);
        carObject->setLocalPosition({0, 3, 0});
        const Vec2 anchors[2] = {{-0.8f, -0.5f}, {0.85f, -0.5f}};
        for (int w = 0; w < 2; ++w) {
            eng::Object* wheel = e.create(w == 0 ? "BackWheel" : "FrontWheel", carObject);
            wheel->setLocalPosition({anchors[w].x, anchors[w].y, 0});
            wheel->add<eng::Rigidbody2D>()->setMass(0.4f);
            // Smaller than the 0.4 the wheels' rays measure, so that a wheel on the road reads as on it.
            auto* tyre = wheel->add<eng::CircleCollider2D>();
            tyre->setRadius(0.36f);
            // Tyres grip: the car climbs and stops where the goal says.
            tyre->setFriction(1.0f);
            auto* ws = wheel->add<eng::SpriteRenderer>();
            ws->setSprite(eng::Sprite::load(e, "Pictures/CarRace/wheel"));
            ws->setSortingOrder(7);
            wheel->setLocalScale(0.78f);
            wheel->add<Wheel>()->groundMask = ground;
        }
        auto* rb = carObject->add<eng::Rigidbody2D>();
        rb->setMass(2);
        auto* box = carObject->add<eng::BoxCollider2D>();
        box->setSize({2.3f, 0.7f});
        box->setOffset({0, 0.05f});
        auto* cs = carObject->add<eng::SpriteRenderer>();
        cs->setSprite(eng::Sprite::load(e, std::string("Pictures/CarRace/car-") + kCars[i]));
        cs->setSortingOrder(6);
        auto* car = carObject->add<Car>();
        for (int w = 0; w < 2; ++w) {
            auto* j = carObject->add<eng::WheelJoint2D>();
            j->setConnectedBody(carObject->child(w)->get<eng::Rigidbody2D>());
            j->setAnchor(anchors[w]);
            j->setUseMotor(true);
            j->setMotor({0, 60});
            j->setSuspension({0.7f, 5, 90});
            (w == 0 ? car->backWheelJoint : car->frontWheelJoint) = j;
        }
        auto source = [&](const char* clip, bool loop) {
            auto* s = carObject->add<eng::AudioSource>();
            s->playOnAwake = loop;
            s->loop = loop;
            if (clip) s->clip = audio.load(clip);
            if (loop) s->volume = 0.35f;
            return s;
        };
        car->jumpSound = source("Sounds/jump", false);
        car->audiobanana = source(nullptr, false);
        car->audioNitro = source(nullptr, false);
        car->engineSound = source("Sounds/engine", true);
        car->banana = bananaClip;
        car->nitro = nitroClip;
        car->particlesBanana = sparkles;
        eng::Object* dustObject = e.create("Dust", carObject);
        dustObject->setLocalPosition({-1.0f, -0.8f, 0});
        auto* dust = dustObject->add<eng::ParticleSystem>();
        eng::particles::dust(*dust);
        dust->main.playOnAwake = false;
        dust->main.simulationSpace = eng::SimulationSpace::World;
        dust->setSortingOrder(5);
        car->particlesWheelDust = dust;
        eng::Object* fastObject = e.create("Streaks", carObject);
        auto* fast = fastObject->add<eng::ParticleSystem>();
        eng::particles::sparkles(*fast);
        fast->main.playOnAwake = false;
        fast->main.simulationSpace = eng::SimulationSpace::World;
        fast->setSortingOrder(8);
        car->particlesFast = fast;
        carObject->setActive(false);
        road->cars.push_back(car);
    }

    // What the child sees over the race: the banana count, the car choice and the game-over panel.
    eng::Object* hud = e.create("Computer", root);
    hud->setPosition(camObject->position() + Vec3{0, 0, 10});
    road->computer = hud;
    eng::Object* counter = e.create("BananaCounter", hud);
    counter->setLocalPosition({-6.3f, 3.2f, 0});
    picture(e, counter, "Icon", "Pictures/Things/banana", {0, 0, 0}, 0.7f, 20);
    eng::Object* points = e.create("Points", counter);
    points->setLocalPosition({1.3f, 0, 0});
    controller->textPointsCarGame = label(points, "0", 90, hex("#2B3A67"), 21);
    controller->bananaCounter = counter;

    eng::Object* select = e.create("PanelSelectCar", hud);
    eng::SpriteRenderer* back = picture(e, select, "Panel", "Pictures/UI/panel", {0, 0.2f, 0}, 1, 20);
    back->object().setLocalScale(Vec3{14.0f / 2, 5.0f / 2, 1});
    back->setColor(hex("#FFFFFFD9"));
    for (int i = 0; i < 3; ++i) {
        eng::Object* choice = e.create("Choice" + std::to_string(i), select);
        choice->setLocalPosition({-4.4f + 4.4f * float(i), 0.7f, 0});
        picture(e, choice, "Car", std::string("Pictures/CarRace/car-") + kCars[i], {0, 0, 0}, 1.2f, 21);
        picture(e, choice, "BackWheel", "Pictures/CarRace/wheel", {-0.96f, -0.6f, 0}, 0.94f, 22);
        picture(e, choice, "FrontWheel", "Pictures/CarRace/wheel", {1.02f, -0.6f, 0}, 0.94f, 22);
        choice->add<eng::BoxCollider2D>()->setSize({3.6f, 2.4f});
        eng::Object* num = e.create("Number", choice);
        num->setLocalPosition({0, -1.7f, 0});
        label(num, std::to_string(i + 1), 110, hex("#4FA3F7"), 23);
    }
    controller->panelSelectCarGameCar = select;

    eng::Object* over = e.create("PanelGameOver", hud);
    eng::SpriteRenderer* overBack = picture(e, over, "Panel", "Pictures/UI/panel", {0, 0.2f, 0}, 1, 20);
    overBack->object().setLocalScale(Vec3{10.0f / 2, 5.0f / 2, 1});
    overBack->setColor(hex("#FFFFFFE6"));
    picture(e, over, "Banana", "Pictures/Things/banana", {0, 1.6f, 0}, 1.1f, 21);
    eng::Object* score = e.create("Score", over);
    score->setLocalPosition({0, 0.2f, 0});
    controller->textScorePointsCarGame = label(score, "Banana: 0", 110, hex("#2B3A67"), 21);
    eng::SpriteRenderer* again = picture(e, over, "Again", "Pictures/UI/play", {0, -1.45f, 0}, 1.15f, 21);
    again->object().add<eng::BoxCollider2D>()->setSize({2.2f, 2.2f});
    over->setActive(false);
    controller->panelGameOver = over;
    computer::setLayerTree(root);
    for (auto& p : road->roads) p->child(0)->layer = GROUND_LAYER;
    road->initStartRoad->child(0)->layer = GROUND_LAYER;
    road->initEndRoad->child(0)->layer = GROUND_LAYER;

    // Touches on the lit screen: the cars of the choice and the button to play again.
    eng::Ref<GameControllerCar> ctl(controller);
    eng::Ref<eng::AudioSource> click(game->get<eng::AudioSource>());
    world.touches->onPress = [ctl, click, buttonClip](const computer::ScreenTouches::Touch& t) {
        if (!ctl || !t.collider) return;
        eng::Object& o = t.collider->object();
        if (o.name.rfind("Choice", 0) == 0) {
            if (click) click->playOneShot(buttonClip);
            ctl->chooseCar(o.name.back() - '0');
        } else if (o.name == "Again") {
            if (click) click->playOneShot(buttonClip);
            ctl->restartGameCar();
        }
    };

    makeMinigameInterface(e);
    computer::bindKeys(pc.keyboard(GameUI::Keyboard::Game), controller,
                       [controller](int key) { controller->chooseCar(key); });
    computer::bindKeys(pc.keyboard(GameUI::Keyboard::ABC), controller, [controller](int) { controller->jumpGameCar(); });
}

}  // namespace carrace
