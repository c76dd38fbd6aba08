#include "minigames/constellations/constellations.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/tween.h"
#include "input/pointer.h"
#include "input/touch_handler_extended.h"

namespace tw = eng::tween;
using eng::Vec2;
using eng::Vec3;

// ---- star ----

void Star::resetComponent() {
    linked = false;
    links.clear();
    if (eng::TextLabel* t = txt.get()) {
        tw::kill(&t->object());
        t->object().setActive(false);
    }
    linkNumb.clear();
}

bool Star::hasLink(int linker) const { return std::find(links.begin(), links.end(), linker) != links.end(); }

void Star::addLink(int link) {
    links.push_back(link);
    linked = true;
}

void Star::tapStar(const std::string& link) {
    if (!link.empty()) linkNumb = link;
    stopRoutines("tapAnimation");
    startRoutine(tapAnimation(), "tapAnimation");
}

void Star::pulse(float minSeconds, float maxSeconds) {
    eng::Object* b = body.get();
    if (!b) return;
    auto& r = engine().random();
    tw::scaleTo(b, r.range(1.3f, 1.4f), r.range(minSeconds, maxSeconds)).setLoops(-1, eng::LoopType::Yoyo);
}

eng::Routine Star::tapAnimation() {
    if (eng::ParticleSystem* p = particleTap.get()) p->play();
    eng::Object* label = txt ? &txt->object() : nullptr;
    eng::Object* b = body.get();
    if (label) {
        txt->setText(linkNumb);
        label->setLocalScale(0);
        tw::kill(label);
        // The number sits above and to the right of its star, and never higher than 4.
        Vec3 at = object().position() + Vec3{0.75f, 0.75f, 0};
        label->setPosition({at.x, at.y, object().position().z - 0.1f});
        if (label->position().y > 4.5f) label->setPosition({label->position().x, 4, object().position().z - 0.1f});
        label->setActive(true);
        tw::scaleTo(label, 1.2f, 0.3f);
        tw::rotateTo(label, {0, 0, 25}, 0.3f);
    }
    if (b) {
        tw::kill(b);
        tw::scaleTo(b, 1.7f, 0.3f);
    }
    co_await eng::seconds(0.3);
    if (b) tw::scaleTo(b, 1.2f, 0.3f);
    co_await eng::seconds(0.3);
    if (label) tw::scaleTo(label, 0, 0.3f);
    pulse(0.8f, 1.1f);
    co_await eng::seconds(0.3);
    if (label) label->setActive(false);
}

void Star::explode() {
    stopRoutines("tapAnimation");
    if (eng::Object* tmpl = particleSystem.get()) {
        eng::Object* fx = engine().instantiate(*tmpl, object().position(), particlesParent.get());
        fx->setRotation(eng::Quat());
        fx->setActive(true);
        engine().destroy(fx, 0.6f);
    }
    if (eng::Object* b = body.get()) {
        tw::kill(b);
        tw::scaleTo(b, 0, 0.5f);
    }
}

// ---- line ----

void ConstelationLine::awake() {
    line = object().get<eng::LineRenderer>();
    audioSource = object().get<eng::AudioSource>();
    if (line) {
        startWidth = line->startWidth();
        endWidth = line->endWidth();
    }
    PitchAmount = 0.8f;
}

void ConstelationLine::resetComponent() {
    lineindex = -1;
    comeIndex = -1;
    fingerId = -1;
    positions = {{0, 0, -1}, {0, 0, -1}};
    if (line) {
        line->setPositions(positions);
        line->setSortingLayerName("Back");
        line->setStartWidth(startWidth);
        line->setEndWidth(endWidth);
    }
    work = false;
    doAnimation = false;
    lastStar = nullptr;
    PitchAmount = 0.8f;
    if (eng::Object* t = trailTouch.get()) t->setActive(false);
    if (eng::Object* t = SecondTrailTouch.get()) t->setActive(false);
    StarsNumb = 1;
}

Star* ConstelationLine::starAt(Vec2 point) const {
    eng::Object* hit = touchinput::colliderObjectAt(engine(), point);
    if (!hit || hit->tag != "Star") return nullptr;
    return hit->get<Star>();
}

void ConstelationLine::drawLine() {
    if (!line) return;
    line->setPositions(positions);
    line->setSortingLayerName("Defaul");
}

void ConstelationLine::onTouchBegan(int touchFingerId, Vec2 touchPosition) {
    // A touch that lands on no star cannot move the line: it still answers.
    if (touchFingerId == fingerId || starAt(touchPosition)) return;
    if (eng::ParticleSystem* p = particleSkyTap.get()) {
        Vec3 z = p->object().position();
        p->object().setPosition({touchPosition.x, touchPosition.y, z.z});
        p->emit(5);
    }
    if (audioSourceSkyTap && audioClipSkyTap) audioSourceSkyTap->playOneShot(audioClipSkyTap, 0.6f);
}

void ConstelationLine::onTouchPressed(int touchFingerId, Vec2 touchPosition) {
    if (!work) return;
    eng::Object* hit = touchinput::colliderObjectAt(engine(), touchPosition);
    Star* star = hit && hit->tag == "Star" ? hit->get<Star>() : nullptr;
    if (star) {
        if (fingerId == -1) fingerId = touchFingerId;
        if (fingerId == touchFingerId) {
            Vec3 p = star->object().position();
            bool joined = false;
            if (comeIndex == -1) {
                positions[0] = positions[1] = {p.x, p.y, -1};
                lineindex = 1;
                comeIndex = star->index;
                joined = true;
            } else if (comeIndex != star->index && !star->hasLink(comeIndex)) {
                positions[size_t(lineindex)] = {p.x, p.y, -1};
                positions.push_back({p.x, p.y, -1});
                lineindex += 1;
                comeIndex = star->index;
                if (Star* last = lastStar.get()) {
                    star->addLink(last->index);
                    last->addLink(star->index);
                }
                joined = true;
            }
            if (joined) {
                star->linked = true;
                star->tapStar(std::to_string(StarsNumb));
                if (Star* last = lastStar.get()) last->tapStar("");
                if (audioSource && audioClipConection) {
                    audioSource->pitch = PitchAmount;
                    audioSource->playOneShot(audioClipConection);
                }
                lastStar = star;
                StarsNumb += 1;
                PitchAmount += 0.1f;
                if (eng::Object* t = trailTouch.get()) {
                    Vec3 tp = t->position();
                    t->setPosition({p.x, p.y, tp.z});
                    t->setActive(true);
                }
            }
        }
    } else if (!hit && touchFingerId == fingerId) {
        positions.back() = {touchPosition.x, touchPosition.y, -1};
        if (eng::Object* t = SecondTrailTouch.get()) {
            Vec3 tp = t->position();
            t->setPosition({touchPosition.x, touchPosition.y, tp.z});
            t->setActive(true);
        }
    }
    if (comeIndex != -1 && touchFingerId == fingerId) drawLine();
}

void ConstelationLine::onTouchEnded(int touchFingerId, Vec2) {
    if (!work || touchFingerId != fingerId) return;
    fingerId = -1;
    Star* last = lastStar.get();
    if (!last) return;
    Vec3 p = last->object().position();
    positions.back() = {p.x, p.y, -1};
    if (line) line->setPositions(positions);
    if (eng::Object* t = SecondTrailTouch.get()) t->setActive(false);
    bool done = statusCallback ? statusCallback() : false;
    doAnimation = done;
    work = !done;
    if (done && explodeStarsCallback) explodeStarsCallback();
}

void ConstelationLine::update() {
    if (!doAnimation || !line) return;
    float sw = line->startWidth(), ew = line->endWidth();
    if (sw >= 0 && ew >= 0) {
        float step = startWidth * 2 * engine().time().deltaTime;
        line->setStartWidth(sw - step);
        line->setEndWidth(ew - step);
        if (sw - step >= 0 && ew - step >= 0) return;
    }
    if (finishCallback) finishCallback();
}

// ---- bunnies ----

void BunnyAnimationsController::play(const char* animation) {
    auto& r = engine().random();
    for (auto& b : spinesBunnies) {
        if (!b) continue;
        if (eng::TrackEntryPtr e = b->setAnimation(0, animation, true)) e->trackTime = r.range(0.1f, 0.9f);
    }
}

void BunnyAnimationsController::SetIdleAnim() { play("idle"); }

void BunnyAnimationsController::SetJumpAnim() {
    play("jump");
    startRoutine(BunnySorpriseSound(), "BunnySorpriseSound");
    invoke("SetIdleAnim", JumpAnimTime, [this] { SetIdleAnim(); });
}

eng::Routine BunnyAnimationsController::BunnySorpriseSound() {
    for (size_t i = 0; i < audioBunnies.size(); ++i) {
        auto& r = engine().random();
        int b = r.range(0, 7);
        float pitch = r.range(1.1f, 1.7f);
        float pause = r.range(0.1f, 0.25f);
        if (b < 5 && size_t(b) < sorpriseSounds.size() && audioBunnies[i]) {
            audioBunnies[i]->clip = sorpriseSounds[size_t(b)];
            audioBunnies[i]->pitch = pitch;
            audioBunnies[i]->play();
            co_await eng::seconds(pause);
        }
    }
}

// ---- decorations ----

void ShootingStars::onEnable() {
    stopRoutines("fly");
    startRoutine(fly(), "fly");
}

eng::Routine ShootingStars::fly() {
    while (isActiveAndEnabled()) {
        auto& r = engine().random();
        co_await eng::seconds(r.range(1.5f, 5.0f));
        eng::Object* s = ShootingStar.get();
        if (!s) co_return;
        float y1 = r.range(RangeY1, RangeY2), y2 = r.range(RangeY1, RangeY2);
        s->setPosition({InitialX, y1, 0});
        // Head first along its way.
        s->setEuler({0, 0, std::atan2(y2 - y1, MoveX - InitialX) * 57.29578f});
        s->setActive(true);
        tw::moveTo(s, {MoveX, y2, 0}, TimeMove).setEase(eng::Ease::Linear);
        co_await eng::seconds(TimeMove);
        s->setActive(false);
    }
}

void StarsAnimationController::onEnable() {
    stopRoutines("playAll");
    startRoutine(playAll(), "playAll");
}

void StarsAnimationController::onDisable() {
    for (auto& a : starsAnimated)
        if (a) a->Pause();
}

eng::Routine StarsAnimationController::playAll() {
    co_await eng::nextFrame();  // the twinkles make their tweens on their first frame
    for (auto& a : starsAnimated) {
        if (a) a->Play();
        waitAmout = engine().random().range(0.1f, 0.9f);
        co_await eng::seconds(waitAmout);
    }
}

// ---- controller ----

void GameControllerConstellations::awake() {
    Init();
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->index = int(i);
    if (ConstelationLine* l = constelationLine.get()) {
        l->setStatusCallback([this] { return checkLinkStatus(); });
        l->setFinishCallback([this] { finishCallback(); });
        l->setExplodeCallback([this] { explodeCallback(); });
    }
    audioSource = object().get<eng::AudioSource>();
    TouchHandlerExtended::Init(engine());
}

void GameControllerConstellations::Init() {
    object().setActive(true);
    if (eng::Object* p = minigamePanel.get()) p->setActive(true);
    if (ConstelationLine* l = constelationLine.get()) l->resetComponent();
    stopRoutines("starsSort");
    startRoutine(starsSort(), "starsSort");
}

void GameControllerConstellations::Exit() {
    object().setActive(false);
    if (eng::Object* p = minigamePanel.get()) p->setActive(false);
    if (eng::Object* pp = particlesParent.get())
        for (eng::Object* c : std::vector<eng::Object*>(pp->children())) engine().destroy(c);
}

bool GameControllerConstellations::checkLinkStatus() const {
    for (int i = 0; i < starsNumber && size_t(i) < stars.size(); ++i)
        if (!stars[size_t(i)] || !stars[size_t(i)]->linked) return false;
    return true;
}

void GameControllerConstellations::explodeCallback() {
    if (audioSource && audioClipExplosion) audioSource->playOneShot(audioClipExplosion);
    if (BunnyAnimationsController* b = bunnyCntl.get()) b->SetJumpAnim();
    for (int i = 0; i < starsNumber && size_t(i) < stars.size(); ++i)
        if (stars[size_t(i)]) stars[size_t(i)]->explode();
}

void GameControllerConstellations::finishCallback() {
    if (ConstelationLine* l = constelationLine.get()) l->resetComponent();
    stopRoutines("starsSort");
    startRoutine(starsSort(), "starsSort");
}

eng::Routine GameControllerConstellations::starsSort() {
    for (auto& s : stars) {
        if (!s) continue;
        s->object().setActive(false);
        s->resetComponent();
    }
    if (audioSourceStars) audioSourceStars->pitch = 1;
    auto& r = engine().random();
    starsNumber = std::min(r.range(4, 7), int(stars.size()));
    places.assign(size_t(starsNumber), Vec3{0, 0, 0});
    placesReady = false;
    eng::Object* a = vectorA.get();
    eng::Object* b = vectorB.get();
    eng::Collider2D* area = colliderStarsArea.get();
    if (!a || !b || !area) {
        engine().log().error("GameControllerConstellations: the stars' area or its corners are missing");
        co_return;
    }
    for (size_t i = 0; i < places.size(); ++i) {
        while (true) {
            Vec3 pa = a->position(), pb = b->position();
            float x = r.range(std::min(pa.x, pb.x), std::max(pa.x, pb.x));
            float y = r.range(std::min(pb.y, pa.y), std::max(pb.y, pa.y));
            bool fits = area->overlapPoint({x, y});
            for (size_t j = 0; j < places.size() && fits; ++j)
                if (j != i && Vec2::distance({x, y}, places[j].xy()) <= MINDISTANCE) fits = false;
            co_await eng::nextFrame();
            if (fits) {
                places[i] = {x, y, -5};
                break;
            }
        }
    }
    placesReady = true;
    for (size_t i = 0; i < places.size(); ++i) {
        Star* s = stars[i].get();
        if (!s) continue;
        eng::Object* body = s->body.get();
        if (body) {
            tw::kill(body);
            body->setLocalScale(0);
            body->setLocalRotation(eng::Quat());
        }
        s->object().setPosition(places[i]);
        s->object().setActive(true);
        if (body) {
            tw::scaleTo(body, 1.2f, 0.3f);
            tw::rotateTo(body, {0, 0, r.range(0.0f, 360.0f)}, 0.3f);
        }
        if (audioSourceStars) audioSourceStars->play();
        if (eng::ParticleSystem* p = s->particleTap.get()) {
            p->object().setLocalScale(0.4f);
            p->play();
        }
        co_await eng::seconds(0.3);
        if (audioSourceStars) audioSourceStars->pitch += 0.25f;
        s->pulse(1.0f, 1.3f);
        if (eng::ParticleSystem* p = s->particleTap.get()) p->object().setLocalScale(0.75f);
    }
    if (ConstelationLine* l = constelationLine.get()) l->work = true;
}
