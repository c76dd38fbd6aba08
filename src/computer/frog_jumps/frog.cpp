#include "computer/frog_jumps/frog.h"

#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"

void Frog::awake() {
    if (!audio) audio = object().get<eng::AudioSource>();
}

void Frog::start() { placeGlints(); }

void Frog::placeGlints() {
    if (eng::Object* g = lightWater.get()) g->setLocalPosition({-TILE, g->localPosition().y, g->localPosition().z});
    if (eng::Object* g = lightWater2.get()) g->setLocalPosition({-4.81f, g->localPosition().y, g->localPosition().z});
}

void Frog::jump(int n) {
    jumpTimes = n;
    counter = 0;
    if (picture && n > 0) {
        eng::Object* p = &picture->object();
        eng::Vec3 rest = p->localPosition();
        jumpTween_.kill();
        eng::Ref<eng::Component> alive(this);
        jumpTween_ = eng::tween::localMoveTo(p, {0, JUMP_HEIGHT, rest.z}, JUMP_HALF)
                         .setEase(eng::Ease::OutQuad)
                         .setLoops(2 * n, eng::LoopType::Yoyo)
                         .onStart([this, alive] {
                             if (!alive) return;
                             isjumping = true;
                             gameON = true;
                             stopRoutines("frogIdle");
                         })
                         .onComplete([this, alive] {
                             if (!alive || !gameON) return;
                             isjumping = false;
                             if (jumpComplete) jumpComplete();
                             startRoutine(frogIdle(), "frogIdle");
                         });
        // The start callback comes with the first frame of the tween: the jump counts from now.
        isjumping = true;
        gameON = true;
        stopRoutines("frogIdle");
    }
    startRoutine(frogJumpSound(), "frogJumpSound");
    moveGround();
}

eng::Routine Frog::frogJumpSound() {
    // One landing a second, as many as the jumps.
    for (int i = 0; i < jumpTimes; ++i) {
        co_await eng::seconds(2 * JUMP_HALF);
        if (!isjumping && !gameON) co_return;
        ++landings;
        if (audio && completeSound) audio->playOneShot(completeSound);
        if (water) water->play();
    }
}

void Frog::moveGround() {
    scrollTweens_.clear();
    eng::Ref<eng::Component> alive(this);
    for (size_t k = 0; k < frogGround.size(); ++k) {
        eng::Object* tile = frogGround[k].get();
        if (!tile) continue;
        eng::Tween t = eng::tween::localMoveX(tile, tile->localPosition().x - TILE, 1).setEase(eng::Ease::Linear);
        t.onComplete([this, alive, k] {
            if (!alive) return;
            eng::Object* tile = frogGround[k].get();
            if (tile) tile->setLocalPosition({TILE * (float(k) - 1), tile->localPosition().y, tile->localPosition().z});
            if (k != 0) return;
            ++counter;
            if (counter < jumpTimes) {
                moveGround();
            } else {
                counter = 0;
            }
        });
        scrollTweens_.push_back(t);
    }
    auto glint = [&](eng::Ref<eng::Object>& ref, float past, eng::Vec2 to) {
        eng::Object* g = ref.get();
        if (!g) return;
        eng::Tween t = eng::tween::localMoveX(g, g->localPosition().x - TILE, 1).setEase(eng::Ease::Linear);
        t.onComplete([alive, &ref, past, to] {
            if (!alive) return;
            if (eng::Object* g = ref.get(); g && g->localPosition().x < past)
                g->setLocalPosition({to.x, to.y, g->localPosition().z});
        });
        scrollTweens_.push_back(t);
    };
    glint(lightWater2, -25.61f, {7.67f, 1.666f});
    glint(lightWater, -20.8f, {20.8f, 0.87f});
}

eng::Routine Frog::frogIdle() {
    while (!isjumping) {
        co_await eng::seconds(float(engine().random().range(1, 6)));
        if (isjumping) break;
        if (audio && frogSound) audio->playOneShot(frogSound);
    }
}

void Frog::reset() {
    stopAllRoutines();
    isjumping = false;
    gameON = false;
    counter = jumpTimes;
    // Finished at once: a running scroll ends without another, a running jump without its call.
    jumpTween_.complete();
    jumpTween_.kill();
    std::vector<eng::Tween> scrolls = std::move(scrollTweens_);
    scrollTweens_.clear();
    for (auto& t : scrolls) t.complete();
    counter = 0;
    placeGlints();
}

void Frog::tapped() {
    ++taps;
    if (audio && frogSound) audio->playOneShot(frogSound);
    if (!picture) return;
    eng::Object* p = &picture->object();
    wiggle_.kill();
    p->setLocalEuler({0, 0, 0});
    eng::Ref<eng::Object> ref(p);
    wiggle_ = eng::tween::shakeRotation(p, 0.4f, eng::Vec3{0, 0, 18}, 10, 0, true).onComplete([ref] {
        if (ref) ref->setLocalEuler({0, 0, 0});
    });
}

void Frog::update() {
    if (picture) {
        bool inAir = picture->object().localPosition().y > IN_AIR_ABOVE;
        const eng::Sprite& want = inAir ? frogJump : frogNormal;
        if (picture->sprite().name != want.name) picture->setSprite(want);
    }
    float dx = CLOUD_SPEED * engine().time().deltaTime;
    for (auto& c : clouds) {
        eng::Object* o = c.get();
        if (!o) continue;
        tmpPositionCloud = o->localPosition();
        tmpPositionCloud.x -= dx;
        if (tmpPositionCloud.x < CLOUD_LEFT) tmpPositionCloud.x = CLOUD_RIGHT;
        o->setLocalPosition(tmpPositionCloud);
    }
}
