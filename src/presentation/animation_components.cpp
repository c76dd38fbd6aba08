#include "presentation/animation_components.h"

#include <cmath>

#include "engine/ui/canvas.h"

namespace tw = eng::tween;

// ---- AnimateGameObject ----

void AnimateGameObject::start() {
    eng::Object* o = &object();
    switch (typeAnimation) {
        case Scale:
            tweener = tw::scaleTo(o, scale, duration);
            setCofig();
            break;
        case Rotation: {
            float z = o->localPosition().z;
            tweener = tw::rotateTo(o, {0, 0, z + sign() * rotationRange}, duration, rotateMode);
            setCofig();
            break;
        }
        case Transition: {
            bool x = transitionOrientation == X;
            eng::Vec3 p = localAnimation ? o->localPosition() : o->position();
            float to = (x ? p.x : p.y) + sign() * transitionRange * 0.5f;
            eng::Tween half = localAnimation ? (x ? tw::localMoveX(o, to, duration * 0.5f) : tw::localMoveY(o, to, duration * 0.5f))
                                             : (x ? tw::moveX(o, to, duration * 0.5f) : tw::moveY(o, to, duration * 0.5f));
            half.setEase(ease).onComplete([self = eng::Ref<AnimateGameObject>(this), x] {
                if (self) x ? self->continueTransitionAnimX() : self->continueTransitionAnimY();
            });
            break;
        }
    }
}

void AnimateGameObject::continueTransitionAnimX() { continueTransition(true); }
void AnimateGameObject::continueTransitionAnimY() { continueTransition(false); }

void AnimateGameObject::continueTransition(bool x) {
    eng::Object* o = &object();
    eng::Vec3 p = localAnimation ? o->localPosition() : o->position();
    float to = (x ? p.x : p.y) - sign() * transitionRange;
    tweener = localAnimation ? (x ? tw::localMoveX(o, to, duration) : tw::localMoveY(o, to, duration))
                             : (x ? tw::moveX(o, to, duration) : tw::moveY(o, to, duration));
    setCofig();
}

void AnimateGameObject::setCofig() {
    tweener.setEase(ease);
    if (repeat) tweener.setLoops(infinite ? -1 : loops, loopType);
    if (delay > 0) tweener.setDelay(delay);
    tweener.setId("general_" + object().name);
    if (!playInit) tweener.pause();
}

void AnimateGameObject::Play() {
    if (!tweener) return;
    tweener.play();
    tweener.setAutoKill(false);
    tweener.restart(true);
}

void AnimateGameObject::Pause() {
    if (tweener) tweener.pause();
}

// ---- AnimateUI ----

void AnimateUI::start() {
    build();
    built_ = true;
}

void AnimateUI::onEnable() {
    if (built_ && runAgain) {
        runAgain = false;
        build();
    }
}

void AnimateUI::build() {
    eng::Object* o = &object();
    eng::Engine& e = engine();
    switch (typeAnimation) {
        case Entrance: {
            eng::Vec3 p = o->position();
            float W = float(e.screenWidth()), H = float(e.screenHeight());
            eng::Vec3 off = p;
            switch (entranceDirection) {
                case Top: off.y += H; break;
                case Right: off.x += W; break;
                case Bottom: off.y -= H; break;
                case Left: off.x -= W; break;
            }
            if (entranceOrientation == In) {
                o->setPosition(off);
                tweener = tw::moveTo(o, p, duration);
            } else {
                tweener = tw::moveTo(o, off, duration);
            }
            setCofig();
            break;
        }
        case Transition: {
            bool x = transitionOrientation == X;
            float s = invertedInit ? -1.0f : 1.0f;
            eng::Vec3 p = o->localPosition();
            float to = (x ? p.x : p.y) + s * transitionRange * 0.5f;
            eng::Tween half = x ? tw::localMoveX(o, to, duration * 0.5f) : tw::localMoveY(o, to, duration * 0.5f);
            half.setEase(ease).onComplete([self = eng::Ref<AnimateUI>(this), x] {
                if (self) self->continueTransition(x);
            });
            break;
        }
        case Rotation:
            tweener = tw::rotateTo(o, {0, 0, o->localPosition().z + rotationRange}, duration, rotateMode);
            setCofig();
            break;
        case Scale:
            tweener = tw::scaleTo(o, scale, duration);
            setCofig();
            break;
    }
}

void AnimateUI::continueTransition(bool x) {
    invertSprite();
    eng::Object* o = &object();
    float s = invertedInit ? -1.0f : 1.0f;
    eng::Vec3 p = o->localPosition();
    float to = (x ? p.x : p.y) - s * transitionRange;
    tweener = x ? tw::localMoveX(o, to, duration) : tw::localMoveY(o, to, duration);
    tweener.onStepComplete([self = eng::Ref<AnimateUI>(this)] {
        if (self) self->invertSprite();
    });
    setCofig();
}

void AnimateUI::setCofig() {
    tweener.setEase(ease);
    if (repeat) tweener.setLoops(infinite ? -1 : loops, loopType);
    else tweener.onComplete([self = eng::Ref<AnimateUI>(this)] {
        if (self) self->isComplete();
    });
    if (delay > 0) tweener.setDelay(delay);
    tweener.setId("general_ui_" + object().name);
    if (!playInit) tweener.pause();
}

void AnimateUI::invertSprite() {
    if (!transitionBackEffect) return;
    eng::Vec3 a = object().localEuler();
    auto flip = [](float v) { return std::fabs(eng::deltaAngle(0, v)) < 0.5f ? 180.0f : 0.0f; };
    if (transitionOrientation == X) a.y = flip(a.y);
    else a.x = flip(a.x);
    object().setLocalEuler(a);
}

void AnimateUI::play() {
    if (!tweener) return;
    tweener.play();
    tweener.setAutoKill(false);
    tweener.restart(true);
}

void AnimateUI::stop() {
    if (tweener) tweener.pause();
}

// ---- ModalAnimation ----

eng::Vec3 ModalAnimation::getNewPosition(const eng::Engine& e, eng::Vec3 p, AnimationDirection d) {
    float W = float(e.screenWidth()), H = float(e.screenHeight());
    switch (d) {
        case Top: return {p.x, p.y + H, p.z};
        case Right: return {p.x + W, p.y, p.z};
        case Bottom: return {p.x, p.y - H, p.z};
        case Left: return {p.x - W, p.y, p.z};
    }
    return p;
}

eng::Vec3 ModalAnimation::origin() const {
    return {transformPositionOrigin.x, transformPositionOrigin.y, object().position().z};
}

void ModalAnimation::start() {
    transformPositionOrigin = object().position().xy();
    auto makeSource = [this](const std::shared_ptr<eng::AudioClip>& clip) -> eng::AudioSource* {
        if (!clip) return nullptr;
        auto* s = object().add<eng::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    };
    enterAudio = makeSource(enterSound);
    exitAudio = makeSource(exitSound);
    started_ = true;
    show();
}

void ModalAnimation::onEnable() {
    if (started_ && runAgain) show();
}

void ModalAnimation::show() {
    eng::Object* o = &object();
    tweener.kill();
    o->setPosition(getNewPosition(engine(), o->position(), enterDirection));
    tweener = tw::moveTo(o, origin(), enterDuration).setEase(enterEase).onComplete([self = eng::Ref<ModalAnimation>(this)] {
        if (self) self->runAgain = true;
    });
    if (delay > 0) tweener.setDelay(delay);
    if (eng::AudioSource* a = enterAudio.get()) a->play();
}

void ModalAnimation::hide() {
    eng::Object* o = &object();
    eng::Vec3 target = getNewPosition(engine(), o->position(), exitDirection);
    if (eng::AudioSource* a = exitAudio.get()) a->play();
    tweener.kill();  // a running entrance gives way
    o->setPosition(origin());
    tweener = tw::moveTo(o, target, exitDuration).setEase(exitEase).onComplete([self = eng::Ref<ModalAnimation>(this)] {
        if (self) self->forceHide();
    });
}

void ModalAnimation::forceHide() {
    tweener.kill();
    runAgain = true;
    onCompleteExit();
    object().setActive(false);
    object().setPosition(origin());
}

// ---- OpenPanel ----

void OpenPanel::start() {
    eng::Button* b = object().get<eng::Button>();
    if (!b) b = object().add<eng::Button>();
    button = b;
    if (sound) {
        auto* s = object().add<eng::AudioSource>();
        s->playOnAwake = false;
        s->clip = sound;
        audio = s;
    }
    b->onClick().add([self = eng::Ref<OpenPanel>(this)] {
        if (self) self->ShowPanel();
    });
}

void OpenPanel::ShowPanel() {
    if (eng::Object* p = panel.get()) p->setActive(true);
    if (eng::AudioSource* a = audio.get()) a->play();
}

// ---- SenoidalAnimation ----

void SenoidalAnimation::awake() {
    position = object().position();
    startAngle = object().euler().z;
}

eng::Vec3 SenoidalAnimation::calculateNormalSin() {
    progress += engine().time().deltaTime;
    float x = sinInX ? factorOfX * std::sin(progress * velocityInX) : 0.0f;
    float y = sinInY ? factorOfY * std::sin(progress * velocityInY) : 0.0f;
    if (sinInAngle) object().setEuler({0, 0, startAngle + rangeOfAngle * 0.5f * std::sin(progress * rps)});
    return {x, y, 0};
}

void SenoidalAnimation::wobble() { object().setPosition(position + calculateNormalSin()); }

void SenoidalAnimation::update() {
    if (!work) return;
    eng::Object* t = target.get();
    if (!activeWithDistance || !t) {
        wobble();
        return;
    }
    float d = eng::Vec2::distance(object().position().xy(), t->position().xy());
    if (d < minDistance) {
        if (startValueWithDistance && !hasCome) {
            hasCome = true;
            progress = startValue;
        }
        wobble();
    } else {
        hasCome = false;
    }
}

// ---- ScrollZoom ----

void ScrollZoom::awake() {
    scrollRect = object().get<eng::ScrollRect>();
    maskTransform = object().get<eng::RectTransform>();
    content = scrollRect ? scrollRect->content() : nullptr;
    touchHandler = object().get<TouchHandler>();
    if (TouchHandler* th = touchHandler.get()) {
        eng::Ref<ScrollZoom> self(this);
        th->touchEndedCallback = [self](int f, eng::Vec2 p) {
            if (self) self->touchEnded(f, p);
        };
        th->touchMovedCallback = [self](int f, eng::Vec2 p) {
            if (self) self->touchMoved(f, p);
        };
    } else {
        engine().log().warning(describe() + ": no TouchHandler on its object, the list does not snap to touches");
    }
    panelSizes.clear();
    if (eng::RectTransform* c = content.get())
        for (eng::Object* item : c->object().children()) panelSizes.push_back(item->localScale());
    if (eng::RectTransform* m = maskTransform.get())
        if (eng::Canvas* cv = m->canvas()) cv->layoutAll();
    defaultPosition();
}

eng::Vec3 ScrollZoom::windowCentre() {
    eng::RectTransform* m = maskTransform.get();
    if (!m) return object().position();
    eng::Vec2 c = m->rect().center();
    return object().position() + eng::Vec3{c.x, c.y, 0};
}

eng::Object* ScrollZoom::getCloseItem() {
    eng::RectTransform* c = content.get();
    if (!c) return nullptr;
    eng::Vec3 centre = windowCentre();
    eng::Object* best = nullptr;
    float bestD = 0;
    for (eng::Object* item : c->object().children()) {
        float d = eng::Vec3::distance(item->position(), centre);
        if (!best || d < bestD) {
            best = item;
            bestD = d;
        }
    }
    return best;
}

void ScrollZoom::CenterOnItem(eng::Object* target) {
    eng::RectTransform* c = content.get();
    if (!c || !target) return;
    eng::Vec3 d = windowCentre() - target->position();
    eng::Vec3 cur = c->object().position();
    eng::Vec3 to = cur + eng::Vec3{d.x, d.y, 0};
    if (scrollType == X) to.y = cur.y;
    if (scrollType == Y) to.x = cur.x;
    if (animTime != 0) tw::moveTo(&c->object(), to, animTime);
    else c->object().setPosition(to);
}

void ScrollZoom::zoomOnItem(eng::Object* target, float s) {
    eng::RectTransform* c = content.get();
    if (!c || !target) return;
    const auto& items = c->object().children();
    for (size_t i = 0; i < items.size() && i < panelSizes.size(); ++i)
        tw::scaleTo(items[i], items[i] == target ? panelSizes[i] * s : panelSizes[i], zoomTime);
}

void ScrollZoom::defaultPosition() { forceToCenterOnItem(getCloseItem()); }

void ScrollZoom::forceToCenterOnItem(eng::Object* target) {
    if (!target) return;
    CenterOnItem(target);
    zoomOnItem(target, zoomSize);
}

void ScrollZoom::touchEnded(int, eng::Vec2) { defaultPosition(); }

void ScrollZoom::touchMoved(int, eng::Vec2) { zoomOnItem(getCloseItem(), zoomSize); }
