#include "minigames/cleanscreen/game_controller_clean_screen.h"

#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/physics/collider2d.h"
#include "engine/render/mask.h"
#include "engine/tween/tween.h"
#include "shell/helpers/tools.h"

void GameControllerCleanScreen::start() {
    if (!touchHandler) touchHandler = object().get<TouchHandler>();
    if (TouchHandler* t = touchHandler.get()) {
        t->touchBegan.add([this](int f, eng::Vec2 p) { onTouchBegan(f, p); }, this);
        t->touchMoved.add([this](int f, eng::Vec2 p) { onTouchMoved(f, p); }, this);
        t->touchEnded.add([this](int f, eng::Vec2 p) { onTouchEnded(f, p); }, this);
        t->SetActive(true);
    }
    Init();
}

void GameControllerCleanScreen::Init() {
    object().setActive(true);
    counter = 4;
    if (dustParticles) dustParticles->stop();
    getBackground();
    if (touchHandler) touchHandler->SetActive(true);
}

eng::Object* GameControllerCleanScreen::currentPicture() const {
    return backgroundParent && backgroundParent->childCount() > 0 ? backgroundParent->child(0) : nullptr;
}

void GameControllerCleanScreen::getBackground() {
    if (rectangle) rectangle->setActive(false);
    ++counter;
    if (colliders)
        for (eng::Object* c : colliders->children()) c->setActive(true);
    if (counter >= 5) {
        counter = 0;
        randomOrder = Helpers::Tools::GenerateConsecutiveNumbers(0, int(backgrounds.size()));
        Helpers::Tools::ShuffleNumbers(randomOrder, engine().random());
    }
    if (backgrounds.empty() || !backgroundParent || counter >= int(randomOrder.size())) {
        engine().log().error("GameControllerCleanScreen needs at least five pictures");
        return;
    }
    eng::Object* old = currentPicture();
    const eng::Object* tpl = backgrounds[size_t(randomOrder[size_t(counter)])].get();
    if (!tpl) return;
    eng::Object* next = engine().instantiate(*tpl, backgroundParent.get());
    next->setActive(true);
    if (!old) {
        next->setLocalPosition({0, 0, 1});
        if (next->childCount() > 3) next->child(3)->setActive(false);
        return;
    }
    next->setLocalPosition({-SLIDE, 0, 1});
    eng::Object* cover = next->childCount() > 3 ? next->child(3) : nullptr;
    if (cover) {
        cover->setActive(true);
        cover->setLocalPosition({0, 0, cover->localPosition().z});
    }
    eng::tween::moveX(next, 0, 1).setTarget(next);
    eng::Ref<eng::Object> nextRef(next), coverRef(cover);
    eng::tween::moveX(old, SLIDE, 1).setTarget(old).onComplete([this, old = eng::Ref<eng::Object>(old), nextRef, coverRef] {
        if (old) engine().destroy(old.get());
        if (soil) soil->play();
        auto done = [this] {
            if (touchHandler) touchHandler->SetActive(true);
            if (soil) soil->stop();
        };
        if (coverRef) eng::tween::moveY(coverRef.get(), 10, 2.5f).setTarget(coverRef.get()).onComplete(done);
        else done();
    });
}

// ---- rubbing ----

void GameControllerCleanScreen::onTouchBegan(int, eng::Vec2 p) {
    if (soil) soil->play();
    if (dustParticles) {
        dustParticles->object().setPosition({p.x, p.y, -2});
        dustParticles->play();
    }
    last_ = p;
    lastKnown_ = true;
}

void GameControllerCleanScreen::onTouchMoved(int, eng::Vec2 p) {
    // A fast finger: every point of its path within half a mark's radius gets its turn.
    eng::Vec2 from = lastKnown_ ? last_ : p;
    float len = (p - from).length();
    int steps = std::max(1, int(std::ceil(len / std::max(0.05f, sampleSpacing))));
    for (int k = 1; k <= steps && !isOnAnimation; ++k) rub(from + (p - from) * (float(k) / float(steps)));
    last_ = p;
    lastKnown_ = true;
}

void GameControllerCleanScreen::onTouchEnded(int, eng::Vec2) {
    lastKnown_ = false;
    if (soil) soil->stop();
    if (dustParticles) dustParticles->stop();
    if (ratioOfUncovered() > ON_LIFT && !isOnAnimation) startCelebration();
}

void GameControllerCleanScreen::rub(eng::Vec2 p) {
    auto& physics = engine().system<eng::Physics2D>();
    touchOn = physics.raycast(p, {0, 0}, 0);
    eng::Collider2D* hit = touchOn.collider.get();
    eng::Vec2 lo = bottomLimit ? bottomLimit->position().xy() : eng::Vec2{-1e9f, -1e9f};
    eng::Vec2 hi = topLimit ? topLimit->position().xy() : eng::Vec2{1e9f, 1e9f};
    bool inside = p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
    if (inside && (!hit || hit->object().tag == "Respawn")) {
        if (dustParticles) dustParticles->object().setPosition({p.x, p.y, -2});
        placeMark(p);
    }
    if (hit && hit->object().tag == "Finish") {
        hit->object().setActive(false);
        if (ratioOfUncovered() >= FULL && !isOnAnimation) startCelebration();
    }
}

void GameControllerCleanScreen::placeMark(eng::Vec2 p) {
    eng::Object* pic = currentPicture();
    if (!circleClean || !pic || pic->childCount() < 3) return;
    eng::Object* holder = pic->child(2);
    eng::Object* m = engine().instantiate(*circleClean, eng::Vec3{p.x, p.y, 0}, holder);
    // Only this picture's dust: the next one, sliding in, stays dusty.
    if (auto* mk = m->get<eng::MaskMark>()) mk->setScope(pic);
    m->setActive(true);
}

int GameControllerCleanScreen::ratioOfUncovered() const {
    int n = 0;
    if (colliders)
        for (eng::Object* c : colliders->children()) n += !c->activeSelf();
    return n;
}

void GameControllerCleanScreen::cleanScreen() {
    if (rectangle) rectangle->setActive(true);
    if (!bottomLimit || !topLimit) return;
    auto& physics = engine().system<eng::Physics2D>();
    eng::Vec2 lo = bottomLimit->position().xy(), hi = topLimit->position().xy();
    for (float x = lo.x; x <= hi.x + 1e-4f; x += SWEEP_STEP)
        for (float y = lo.y; y <= hi.y + 1e-4f; y += SWEEP_STEP) {
            dirtLeft = physics.raycast({x, y}, {0, 0}, 0);
            eng::Collider2D* c = dirtLeft.collider.get();
            if (c && c->object().tag != "Respawn") placeMark({x, y});
        }
}

void GameControllerCleanScreen::startCelebration() { startRoutine(cleanAnimation(), "cleanAnimation"); }

eng::Routine GameControllerCleanScreen::cleanAnimation() {
    isOnAnimation = true;
    if (soil) soil->stop();
    if (dustParticles) dustParticles->stop();
    cleanScreen();
    if (touchHandler) touchHandler->SetActive(false);
    lastKnown_ = false;
    if (dustParticles) dustParticles->play();
    co_await eng::seconds(1);
    if (cleanSound) cleanSound->play();
    eng::Object* pic = currentPicture();
    eng::Ref<eng::Object> picRef(pic);
    if (pic && pic->childCount() > 0)
        if (auto* sa = pic->child(0)->get<eng::SkeletonAnimation>()) sa->setAnimation(0, "accion", true);
    if (pic)
        if (auto* s = pic->get<eng::AudioSource>()) s->play();
    if (shineParticles) shineParticles->play();
    co_await eng::seconds(3);
    if (shineParticles) shineParticles->stop();
    if (dustParticles) dustParticles->stop();
    if (picRef)
        if (auto* s = picRef->get<eng::AudioSource>()) s->stop();
    getBackground();
    isOnAnimation = false;
}
