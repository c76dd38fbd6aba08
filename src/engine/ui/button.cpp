#include "engine/ui/button.h"

#include "engine/ui/canvas.h"

namespace eng {

Graphic* Button::targetGraphic() const {
    if (target_) return target_.get();
    return object().get<Graphic>();
}

bool Button::groupsAllow() const {
    for (Object* o = &object(); o; o = o->parent())
        if (CanvasGroup* g = o->get<CanvasGroup>(); g && g->enabled() && !g->interactable()) return false;
    return true;
}

void Button::click() {
    if (interactable_ && groupsAllow()) onClick_();
}

void Button::lateUpdate() {
    Graphic* g = targetGraphic();
    if (!g || !tint_) return;
    bool usable = interactable_ && groupsAllow();
    Color c = !usable ? colors_.disabled : pressed_ ? colors_.pressed : hovered_ ? colors_.highlighted : colors_.normal;
    g->setStateTint(c);
}

void Button::onDisable() {
    if (pressed_) {
        pressed_ = false;
        if (haveBase_) object().setLocalScale(baseScale_);
        if (pressedSprite_.valid())
            if (auto* img = dynamic_cast<Image*>(targetGraphic())) img->setSprite(normalSprite_);
    }
    hovered_ = false;
    haveBase_ = false;
    if (Graphic* g = targetGraphic(); g && tint_) g->setStateTint(colors_.normal);
}

void Button::onPointerDown(const PointerEvent&) {
    if (!interactable_ || !groupsAllow() || pressed_) return;
    pressed_ = true;
    if (pressedScale_ != 1) {
        baseScale_ = object().localScale();
        haveBase_ = true;
        object().setLocalScale(baseScale_ * pressedScale_);
    }
    if (pressedSprite_.valid())
        if (auto* img = dynamic_cast<Image*>(targetGraphic())) {
            normalSprite_ = img->sprite();
            img->setSprite(pressedSprite_);
        }
    lateUpdate();
}

void Button::onPointerUp(const PointerEvent&) {
    if (!pressed_) return;
    pressed_ = false;
    if (haveBase_) {
        object().setLocalScale(baseScale_);
        haveBase_ = false;
    }
    if (pressedSprite_.valid())
        if (auto* img = dynamic_cast<Image*>(targetGraphic())) img->setSprite(normalSprite_);
    lateUpdate();
}

void Button::onPointerClick(const PointerEvent&) { click(); }
void Button::onPointerEnter(const PointerEvent&) { hovered_ = true; }
void Button::onPointerExit(const PointerEvent&) { hovered_ = false; }

}  // namespace eng
