#include "computer/tracing/game_controller_draw_letters.h"

#include <cmath>

#include "computer/game_ui.h"
#include "engine/audio/source.h"
#include "engine/input/pointer2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/helpers/tools.h"

namespace {

template <class F>
SoundsLangManager::Clip voice(F get) {
    return SoundsLangManager::instance ? get(*SoundsLangManager::instance) : nullptr;
}

constexpr float PALETTE_SLIDE = 0.25f;

}  // namespace

GameControllerDrawLetters::GameControllerDrawLetters() {
    for (const char* c : COLORS) colors.push_back(Helpers::Tools::hexToColor(c));
}

void GameControllerDrawLetters::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
    paintColor = colors[0];
    if (colorPalette) colorPalette->setActive(false);
    // Letters: children of child 0 but the last.
    letters.clear();
    if (object().childCount() > 0) {
        eng::Object* container = object().child(0);
        for (int i = 0; i + 1 < container->childCount(); ++i)
            if (auto* l = container->child(i)->get<LetterCompleteABC>()) {
                l->setColor(paintColor);
                letters.emplace_back(l);
            }
    }
    wrapperlines = engine().create("WrapperLines", &object());
    if (brush) brush->setActive(false);
    if (shineParticles) shineParticles->setActive(false);
}

void GameControllerDrawLetters::start() {
    TouchHandlerInterface::start();
    Init();
}

void GameControllerDrawLetters::Init() {
    object().setActive(true);
    if (letters.empty()) {
        engine().log().error("GameControllerDrawLetters needs its letters");
        return;
    }
    if (gameUI) {
        gameUI->selectDevice(GameUI::Device::Tablet);
        gameUI->selectKeyBoard(GameUI::Keyboard::None);
    }
    if (actualIndexLetter < 0 || actualIndexLetter >= int16_t(letters.size())) actualIndexLetter = 0;
    setUpLetter(false);
    startRoutine(questionGameDrawLetter(), "questionGameDrawLetter");
}

// ---- letters ----

void GameControllerDrawLetters::destroyLines() {
    if (!wrapperlines) return;
    for (eng::Object* c : wrapperlines->children()) engine().destroy(c);
    lineObject = nullptr;
    actualLine = nullptr;
}

void GameControllerDrawLetters::setUpLetter(bool fromLoad) {
    // A stroke left half drawn (a letter chosen mid-stroke) ends with it.
    isActive = false;
    strokeFinger_ = -1;
    if (!fromLoad) destroyLines();
    for (auto& l : letters)
        if (l) l->object().setActive(false);
    actualLetter = letters[size_t(actualIndexLetter)];
    eng::Object* lo = &actualLetter->object();
    lo->setActive(true);
    eng::tween::kill(lo);
    lo->setLocalScale(eng::Vec3{1.7f, 1.7f, 1});
    eng::tween::sequence(engine())
        .append(eng::tween::scaleTo(lo, eng::Vec3{1.7f, 1.45f, 1}, 0.1f))
        .append(eng::tween::scaleTo(lo, eng::Vec3{2.0f, 1.7f, 1}, 0.1f))
        .append(eng::tween::scaleTo(lo, eng::Vec3{1.7f, 1.7f, 1}, 0.1f))
        .setTarget(lo);
    actualLetter->select();
    if (fromLoad) {
        if (onCompleteLetters) onCompleteLetters();
        destroyLines();
    }
    placeBrushOnStart();
    if (brush) brush->setActive(true);
    if (shineParticles) shineParticles->setActive(false);
    showPalette(maxPosition.x - 2);
    isInCelebration = false;
    startGuide();
}

void GameControllerDrawLetters::loadNextLetter(int index) {
    if (letters.empty()) return;
    if (object().childCount() > 0) object().child(0)->setActive(true);
    int next = index + 1;
    if (next >= int(letters.size()) || next < 0) next = 0;
    actualIndexLetter = int16_t(next);
    setUpLetter(true);
    startRoutine(questionGameDrawLetter(), "questionGameDrawLetter");
}

void GameControllerDrawLetters::playAgainLetter() { loadNextLetter(actualIndexLetter - 1); }

void GameControllerDrawLetters::letterSelectorON() {
    if (isInCelebration) return;
    if (object().childCount() > 0) object().child(0)->setActive(false);
}

void GameControllerDrawLetters::closeLetterSelector() {
    if (object().childCount() > 0) object().child(0)->setActive(true);
}

void GameControllerDrawLetters::stop() { cancelInvoke("loadNextLetter"); }

void GameControllerDrawLetters::placeBrushOnStart() {
    if (!brush || !actualLetter) return;
    LetterAreaCompleteABC* area = actualLetter->actualArea();
    if (!area) return;
    auto dots = area->guideDots();
    if (dots.empty()) return;
    eng::Vec3 p = dots.front()->position();
    eng::tween::kill(brush.get());
    brush->setPosition({p.x, p.y, -1});
}

void GameControllerDrawLetters::showPalette(float targetX) {
    if (!colorPalette) return;
    eng::Object* pal = colorPalette.get();
    eng::tween::kill(pal);
    pal->setPosition({10, 0, pal->position().z});
    pal->setActive(true);
    eng::tween::moveX(pal, targetX, PALETTE_SLIDE).setTarget(pal);
}

// ---- routines ----

void GameControllerDrawLetters::startGuide() {
    if (!actualLetter) return;
    // A new guide does not stop one that runs; the old one gives the hand nothing once its stroke is
    // no longer the one in progress.
    startRoutine(loadNextGuideAnimation(actualLetter, eng::Ref<LetterAreaCompleteABC>(actualLetter->actualArea())),
                 "loadNextGuideAnimation");
}

eng::Routine GameControllerDrawLetters::loadNextGuideAnimation(eng::Ref<LetterCompleteABC> letter,
                                                               eng::Ref<LetterAreaCompleteABC> area) {
    if (!area) co_return;
    std::vector<eng::Object*> dots = area->guideDots();
    for (eng::Object* d : dots) d->setActive(false);
    for (eng::Object* d : dots) {
        eng::Ref<eng::Object> dot(d);
        if (!dot) continue;
        dot->setActive(true);
        eng::tween::kill(dot.get());
        dot->setLocalScale(0.0f);
        eng::tween::scaleTo(dot.get(), 1.0f, 0.75f).setEase(eng::Ease::OutBounce).setTarget(dot.get());
        co_await eng::seconds(0.05f);
    }
    if (!area || !letter || actualLetter.get() != letter.get() || letter->actualArea() != area.get()) co_return;
    if (FollowPoints* hand = followHand.get()) {
        std::vector<eng::Object*> live;
        for (eng::Object* d : area->guideDots()) live.push_back(d);
        hand->setPoints(live);
        hand->Play();
        hand->object().setActive(true);
    }
}

eng::Routine GameControllerDrawLetters::questionGameDrawLetter() {
    int letter = actualIndexLetter;
    float wait = gameUI ? gameUI->playAudio(voice([](auto& s) {
        return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_DRAW_LETTER);
    })) : 0.0f;
    co_await eng::seconds(wait);
    wait = gameUI ? gameUI->playAudio(voice([&](auto& s) { return s.getSoundLetters(letter); })) : 0.0f;
    co_await eng::seconds(wait);
    isInCelebration = false;
}

eng::Routine GameControllerDrawLetters::letterComplete() {
    isInCelebration = true;
    int index = actualIndexLetter;
    destroyLines();
    float wait = playSound(voice([&](auto& s) { return s.getSoundLetters(index); }));
    co_await eng::seconds(wait);
    if (actualLetter) {
        eng::Object* lo = &actualLetter->object();
        eng::tween::kill(lo);
        eng::tween::sequence(engine())
            .append(eng::tween::scaleTo(lo, eng::Vec3{1.5f, 1.5f, 1}, 0.4f).setDelay(0.2f).setLoops(2, eng::LoopType::Yoyo))
            .appendInterval(0.2f)
            .append(eng::tween::rotateTo(lo, {0, 0, -6}, 0.5f))
            .append(eng::tween::rotateTo(lo, {0, 0, 6}, 0.5f))
            .append(eng::tween::rotateTo(lo, {0, 0, 0}, 0.5f))
            .setTarget(lo);
    }
    if (confettiParticles) {
        confettiParticles->object().setActive(true);
        confettiParticles->play();
    }
    wait = playSound(audioLetterComplete);
    co_await eng::seconds(wait);
    loadNextLetter(index);
}

eng::Routine GameControllerDrawLetters::successGameDrawLetter() {
    co_await eng::seconds(1);
    float wait = gameUI ? gameUI->playAudio(voice([](auto& s) {
        return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_GOOD_JOB);
    })) : 0.0f;
    co_await eng::seconds(wait + 1);
    wait = gameUI ? gameUI->playAudio(gameUI->successSound) : 0.0f;
    co_await eng::seconds(wait);
}

void GameControllerDrawLetters::completeAreaDrawLetter() {
    if (gameUI) gameUI->playAudio(gameUI->correctSound);
}

void GameControllerDrawLetters::preCompleteFreeLetters() { startRoutine(successGameDrawLetter(), "successGameDrawLetter"); }

void GameControllerDrawLetters::completeLetterGameDrawLetter() {
    startRoutine(questionGameDrawLetter(), "questionGameDrawLetter");
}

float GameControllerDrawLetters::playSound(const Clip& clip) {
    if (eng::AudioSource* s = audioSource.get()) {
        s->stop();
        s->clip = clip;
        if (clip) s->play();
    }
    return clip ? float(clip->length()) : 0.0f;
}

// ---- colour ----

void GameControllerDrawLetters::changeColor(int index) {
    if (index < 0 || index >= int(colors.size())) return;
    paintColor = colors[size_t(index)];
    for (auto& l : letters)
        if (l) l->setColor(paintColor);
    playSound(voice([&](auto& s) { return s.getSoundColor(index); }));
}

// ---- touches ----

eng::Collider2D* GameControllerDrawLetters::query(eng::Vec2 p) {
    auto& physics = engine().system<eng::Physics2D>();
    hitInformation = physics.raycast(p, {0, 0}, 0, eng::kDefaultRaycastLayers & ~(1u << BUTTON_LAYER));
    return hitInformation.collider.get();
}

void GameControllerDrawLetters::onTouchBegan(int finger, eng::Vec2 p) {
    if (isInCelebration) return;
    if (isActive) return;  // another finger draws: this one waits until that stroke ends
    tryStartStroke(finger, p, true);
}

void GameControllerDrawLetters::onTouchMoved(int finger, eng::Vec2 p) {
    if (isInCelebration) return;
    if (!isActive) {
        tryStartStroke(finger, p, false);
        return;
    }
    if (finger != strokeFinger_) return;
    draw(p);
}

void GameControllerDrawLetters::onTouchEnded(int finger, eng::Vec2) {
    if (!isActive || finger != strokeFinger_) return;
    wipeStroke(maxPosition.x - 3);
}

void GameControllerDrawLetters::onTouchPressed(int finger, eng::Vec2) {
    if (isActive && finger == strokeFinger_) fingerSeenFrame_ = engine().time().frameCount;
}

void GameControllerDrawLetters::lateUpdate() {
    // A finger that sent nothing this frame was lifted without an end (a cancelled touch).
    if (isActive && fingerSeenFrame_ != engine().time().frameCount) wipeStroke(maxPosition.x - 3);
}

void GameControllerDrawLetters::tryStartStroke(int finger, eng::Vec2 p, bool began) {
    if (!actualLetter) return;
    LetterAreaCompleteABC* area = actualLetter->actualArea();
    if (!area) return;
    eng::Collider2D* hit = query(p);
    if (!hit || hit != area->getFirstCollider()) {
        if (began) strayTouch(p);
        return;
    }
    lineObject = engine().create("line", wrapperlines.get());
    auto* line = lineObject->add<eng::LineRenderer>();
    line->setTexture(lineMaterial);
    line->setWidth(LINE_WIDTH);
    line->setNumCornerVertices(10);
    line->setNumCapVertices(10);
    line->setSortingLayerName("Default");
    line->setSortingOrder(2 * actualLetter->actualAreaID() + 3);
    line->setColor(paintColor);
    line->setUseWorldSpace(true);
    actualLine = line;
    pointsList.clear();
    if (shineParticles) shineParticles->setActive(true);
    if (colorPalette) colorPalette->setActive(false);
    if (followHand) followHand->object().setActive(false);
    isActive = true;
    isComplete = false;
    strokeFinger_ = finger;
    fingerSeenFrame_ = engine().time().frameCount;
}

void GameControllerDrawLetters::strayTouch(eng::Vec2 p) {
    engine().log().info("ERROR");
    // Buttons answer for themselves.
    if (engine().system<eng::PointerEvents2D>().pick(p)) return;
    bool onPanel = p.x >= minPosition.x && p.x <= maxPosition.x && p.y >= minPosition.y && p.y <= maxPosition.y;
    if (!onPanel || !brush || !brush->activeInHierarchy()) return;
    // Show where to begin: the brush wiggles on the start.
    eng::Object* b = brush.get();
    if (!eng::tween::isTweening(b)) {
        b->setEuler({0, 0, 0});
        eng::tween::shakeRotation(b, 0.4f, eng::Vec3{0, 0, 25}, 12).setTarget(b);
    }
    if (eng::AudioSource* s = audioSource.get(); s && audioStrayTouch) s->playOneShot(audioStrayTouch, 0.6f);
}

void GameControllerDrawLetters::draw(eng::Vec2 p) {
    LetterAreaCompleteABC* area = actualLetter ? actualLetter->actualArea() : nullptr;
    if (!area) return;
    eng::Collider2D* hit = query(p);
    if (hit && hit == area->getActualCollider()) {
        if ((p - lastLinePosition).length() <= MIN_POINT_DISTANCE && !pointsList.empty()) return;
        lastLinePosition = p;
        for (const eng::Vec3& q : pointsList)
            if ((q.xy() - p).length() < MIN_POINT_DISTANCE) {
                wipeStroke(maxPosition.x - 2);
                return;
            }
        pointsList.push_back({p.x, p.y, 0});
        if (actualLine) actualLine->addPosition({p.x, p.y, 0});
        if (brush) brush->setPosition({p.x, p.y, -1});
        if (shineParticles) shineParticles->setPosition({p.x, p.y, -1});
    } else if (hit && hit == area->getNextCollider()) {
        ++area->colliderCounter;
        if (area->isLastCollider()) finishStroke();
    } else {
        wipeStroke(maxPosition.x - 3);
    }
}

void GameControllerDrawLetters::finishStroke() {
    playSound(audioCorrectSound);
    isActive = false;
    strokeFinger_ = -1;
    isComplete = true;
    if (onCompleteArea) onCompleteArea();
    if (!actualLetter->isComplete()) {
        startGuide();
        placeBrushOnStart();
    } else {
        actualLetter->showFullLetter();
        if (brush) brush->setActive(false);
        if (onPreCompleteFreeLetters) onPreCompleteFreeLetters();
        startRoutine(letterComplete(), "letterComplete");
    }
    if (shineParticles) shineParticles->setActive(false);
    // The line stays; it is no longer the one being drawn.
    actualLine = nullptr;
    lineObject = nullptr;
}

void GameControllerDrawLetters::wipeStroke(float paletteTarget) {
    isActive = false;
    strokeFinger_ = -1;
    LetterAreaCompleteABC* area = actualLetter ? actualLetter->actualArea() : nullptr;
    if (area) area->colliderCounter = 0;
    placeBrushOnStart();
    startGuide();
    if (shineParticles) shineParticles->setActive(false);
    playSound(audioIncorrectSound);
    if (followHand) followHand->object().setActive(false);
    if (lineObject) engine().destroy(lineObject.get());
    lineObject = nullptr;
    actualLine = nullptr;
    pointsList.clear();
    if (actualLetter && actualLetter->actualAreaID() == 0) showPalette(paletteTarget);
}
