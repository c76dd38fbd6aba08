#include "computer/car_race/road_generator.h"

#include <algorithm>
#include <cmath>

#include "computer/car_race/car.h"
#include "computer/screen_camera.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"

void bananaPrefab::update() {
    timer -= engine().time().deltaTime;
    if (timer <= 0) engine().destroy(&object());
}

void CameraController::start() {
    origin = camPos = object().position();
    isFollowActive = false;
    started_ = true;
}

void CameraController::reset() {
    if (started_) object().setPosition(origin);
}

void CameraController::fixedUpdate() {
    if (!isFollowActive || !target) return;
    eng::Vec3 p = object().position();
    object().setPosition({target->position().x, p.y, p.z});
}

void BackgroundParallax::layOut() {
    if (screenCamera) screenCamera->follow();
    auto* sr = object().get<eng::SpriteRenderer>();
    eng::Rect view = panel ? panel->visibleWorldRect() : eng::Rect{-8, -4, 16, 8};
    spriteWidth = sr && sr->sprite().valid() ? sr->sprite().size().x * object().lossyScale().x : 8;
    quantity = int(std::ceil(view.w / spriteWidth)) + 1;
    totalWidth = spriteWidth * float(quantity);
    // Every tile at one height, below the panel's top.
    spritePositionY = view.yMax() - 2.1806f;
    for (int i = 0; i < quantity; ++i) {
        eng::Object* copy = engine().create("BackgroundTile" + std::to_string(i), object().parent());
        copy->layer = object().layer;
        auto* r = copy->add<eng::SpriteRenderer>();
        if (sr) {
            r->setSprite(sr->sprite());
            r->setSortingOrder(sr->sortingOrder());
        }
        copy->setLocalScale(object().localScale());
        copy->setPosition({originPosition * spriteWidth * float(i), spritePositionY, 0});
        copy->setActive(false);
        tiles.push_back(copy);
    }
    if (sr) sr->setEnabled(false);
    float start = target->position().x - totalWidth / 2;
    for (auto& t : tiles) {
        t->setPosition({start + spriteWidth / 2, spritePositionY, 0});
        start += spriteWidth - 0.1f;
        t->setActive(true);
    }
    initIndex = 0;
    finalIndex = quantity - 1;
    previousCamPos = target->position();
    isInit = true;
}

void BackgroundParallax::update() {
    if (!target) return;
    if (!isInit) {
        layOut();
        return;
    }
    if (tiles.empty()) return;
    eng::Rect view = panel ? panel->visibleWorldRect() : eng::Rect{-8, -4, 16, 8};
    float tx = target->position().x;
    eng::Object* left = tiles[size_t(initIndex)].get();
    eng::Object* right = tiles[size_t(finalIndex)].get();
    if (left && right) {
        if (tx + view.w / 2 > right->position().x + spriteWidth / 2) {
            left->setPosition({right->position().x + spriteWidth - 0.15f, spritePositionY, 0});
            initIndex = (initIndex + 1) % quantity;
            finalIndex = (finalIndex + 1) % quantity;
        } else if (tx - view.w / 2 < left->position().x - spriteWidth / 2) {
            right->setPosition({left->position().x - spriteWidth + 0.15f, spritePositionY, 0});
            initIndex = (initIndex - 1 + quantity) % quantity;
            finalIndex = (finalIndex - 1 + quantity) % quantity;
        }
    }
    float shift = parallaxScale * (previousCamPos.x - tx);
    float f = std::min(1.0f, smoothing * engine().time().deltaTime);
    for (auto& t : tiles) {
        if (!t) continue;
        eng::Vec3 p = t->position();
        t->setPosition({p.x + shift * f, p.y, 0});
    }
    previousCamPos = target->position();
}

float RoadGenerator::widthOf(const eng::Object* piece) const {
    if (!piece || piece->childCount() == 0) return 0;
    const eng::Object* body = piece->child(0);
    if (auto* edge = body->get<eng::EdgeCollider2D>()) {
        float lo = 1e9f, hi = -1e9f;
        for (eng::Vec2 p : edge->points()) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return (hi - lo) * body->lossyScale().x;
    }
    if (auto* box = body->get<eng::BoxCollider2D>()) return box->size().x * body->lossyScale().x;
    return 0;
}

float RoadGenerator::rightEdge(const eng::Object* piece) const {
    return piece ? piece->position().x + widthOf(piece) / 2 : -1e9f;
}

void RoadGenerator::measurePanel() {
    if (screenCamera) screenCamera->follow();
    eng::Rect r = panel ? panel->visibleWorldRect() : eng::Rect{-8, -4, 16, 8};
    minPosition = r.min();
    maxPosition = r.max();
    panelSize = r.size();
}

void RoadGenerator::start() {
    measurePanel();
    originPosition = {minPosition.x, minPosition.y + roadAbovePanelBottom};
    roadsWidth.clear();
    for (auto& r : roads) {
        roadsWidth.push_back(widthOf(r.get()));
        if (r) r->setPosition({r->position().x, originPosition.y, 0});
    }
    if (computer) originComputer = computer->position().xy();
    float x = minPosition.x;
    for (eng::Object* p : {initStartRoad.get(), initEndRoad.get()}) {
        if (!p) continue;
        float w = widthOf(p);
        p->setPosition({x + w / 2, originPosition.y, 0});
        x += w;
    }
    placed_ = true;
    reset();
}

void RoadGenerator::init(int carId) {
    for (auto& c : cars)
        if (c) c->object().setActive(false);
    if (carId < 0 || carId >= int(cars.size()) || !cars[size_t(carId)]) {
        engine().log().error("RoadGenerator: no car " + std::to_string(carId));
        return;
    }
    car = cars[size_t(carId)];
    reset();
    canFollow = true;
    car->init();
    if (backgroundParallax) backgroundParallax->setTarget(&car->object());
    if (cameraController) {
        cameraController->changeTarget(&car->object());
        cameraController->followActive(true);
    }
    car->object().setActive(true);
    eng::Ref<eng::Component> alive(this);
    car->addDoBonus([this, alive] {
        if (alive) doBonus();
    });
    Car::ACCELERATE = 1;
    Car::maxSpeed = 1500;
    if (goal) goal->setPosition({500, 0, 0});
    raceLong = float(random[size_t(engine().random().range(0, int(random.size())))]);
}

void RoadGenerator::reset() {
    stopAllRoutines();
    isGameOver = false;
    endRoad = initEndRoad;
    endRoadWidth = widthOf(initEndRoad.get());
    // Pickups left on the road would lie over the next race's road.
    if (pickups)
        for (eng::Object* p : pickups->children()) engine().destroy(p);
    if (car) {
        car->reset();
        if (cameraController) {
            cameraController->followActive(false);
            cameraController->reset();
        }
        if (computer) computer->setPosition({originComputer.x, originComputer.y, computer->position().z});
        // Behind the start, side by side: stacked pieces would overlap each other's colliders.
        float x = originPosition.x - 5;
        for (size_t i = 0; i < roads.size(); ++i)
            if (roads[i]) {
                eng::Vec3 p = roads[i]->position();
                float w = widthOf(roads[i].get());
                roads[i]->setPosition({x - w / 2, p.y, p.z});
                x -= w + 1;
            }
    }
    if (goal) goal->setPosition({500, 0, 0});
}

void RoadGenerator::jump() {
    if (!car || isGameOver) return;
    bool could = car->canJump && !car->isOver;
    car->jump();
    if (could && audioSource) audioSource->play();
}

int RoadGenerator::livePickups() const {
    int n = 0;
    if (pickups)
        for (eng::Object* p : pickups->children())
            if (!p->destroying()) ++n;
    return n;
}

void RoadGenerator::fixedUpdate() {
    if (!placed_) return;
    measurePanel();
    check();
    if (canFollow && computer && car) {
        eng::Vec3 p = computer->position();
        computer->setPosition({car->object().position().x, p.y, p.z});
    }
}

void RoadGenerator::check() {
    if (!endRoad || !car || !car->object().activeSelf()) return;
    if (rightEdge(endRoad.get()) >= maxPosition.x + OFFSET_BETWEEN_BLOCKS) return;
    if (raceLong > rightEdge(endRoad.get())) searchNextRoad();
    if (raceLong > rightEdge(endRoad.get())) return;
    if (!goal) return;
    goal->setPosition({rightEdge(endRoad.get()) - GOAL_BEFORE_END, endRoad->position().y, 0});
    float cx = car->object().position().x, gx = goal->position().x;
    if (cx > gx - 0.5f) {
        if (cameraController) cameraController->followActive(false);
        canFollow = false;
    }
    if (isGameOver) return;
    if (cx >= gx - 5) Car::maxSpeed = 1200;
    if (cx >= gx - 3) {
        isGameOver = true;
        Car::maxSpeed = 0;
        startRoutine(endOfRace(), "endOfRace");
    }
}

bool RoadGenerator::searchNextRoad() {
    if (roads.empty()) {
        engine().log().error("RoadGenerator: no road pieces");
        return false;
    }
    int n = int(roads.size());
    int first = engine().random().range(0, n);
    for (int k = 0; k < n; ++k) {
        eng::Object* piece = roads[size_t((first + k) % n)].get();
        if (!piece || rightEdge(piece) >= minPosition.x) continue;
        float w = widthOf(piece);
        // Joined to the road's end, so that no gap opens however far the panel moved in a step.
        float x = rightEdge(endRoad.get()) + w / 2 + JUMP_SPACE_DIST;
        piece->setPosition({x, piece->position().y, piece->position().z});
        endRoad = piece;
        endRoadWidth = w;
        placePickups(piece);
        return true;
    }
    engine().log().error("RoadGenerator: every road piece is still in view; none placed");
    return false;
}

void RoadGenerator::placePickups(eng::Object* piece) {
    const std::vector<eng::Vec2>* spots = &dotsFlat;
    const std::vector<eng::Vec2>* nitroSpots = &dotsNitroFlat;
    if (piece->tag == "hill") spots = &dotsHill, nitroSpots = &dotsNitroHill;
    if (piece->tag == "climb") spots = &dotsClimb, nitroSpots = &dotsNitroClimb;
    eng::Vec3 at = piece->position();
    auto put = [&](eng::Object* model, eng::Vec2 spot) {
        if (!model) return;
        eng::Object* o = engine().instantiate(*model, {at.x + spot.x, at.y + spot.y, 0}, pickups.get());
        o->setActive(true);
    };
    if (!spots->empty()) {
        put(cardpref.get(), (*spots)[0]);
        if (spots->size() > 1) put(cardpref.get(), (*spots)[size_t(engine().random().range(1, int(spots->size())))]);
    }
    float x = at.x;
    auto in = [&](float lo) { return x >= lo && x <= lo + 10; };
    if (!nitroSpots->empty() && (in(raceLong / 10) || in(raceLong * 0.5f) || in(raceLong / 1.3f)))
        put(nitroPref.get(), (*nitroSpots)[size_t(engine().random().range(0, int(nitroSpots->size())))]);
}

eng::Routine RoadGenerator::endOfRace() {
    if (audioSource && audioWin) audioSource->playOneShot(audioWin);
    if (confettiParticles && goal) {
        eng::Vec3 g = goal->position();
        confettiParticles->object().setPosition({g.x, g.y + 2, 0});
        confettiParticles->play();
    }
    co_await eng::seconds(3.2f);
    reset();
    if (gameOverCallback) gameOverCallback();
}
