#pragma once
// Buttons: a click event and a pressed look (colour tint, scale or another sprite).
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace eng {

struct ColorBlock {
    Color normal = Color::white();
    Color highlighted = Color::rgba8(245, 245, 245);
    Color pressed = Color::rgba8(200, 200, 200);
    Color disabled = Color::rgba8(200, 200, 200, 128);
};

class Button : public Copyable<Button>,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public PointerEnterHandler,
               public PointerExitHandler {
public:
    // Raised on a click (press and release on the button); listeners are kept by copies.
    Event<>& onClick() { return onClick_; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool i) { interactable_ = i; }
    // The graphic tinted by the state colours (default: the Graphic on the same object).
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g) { target_ = Ref<Graphic>(g); }
    ColorBlock& colors() { return colors_; }
    bool tint() const { return tint_; }
    void setTint(bool t) { tint_ = t; }
    // Scale of the object while pressed (1: no change).
    float pressedScale() const { return pressedScale_; }
    void setPressedScale(float s) { pressedScale_ = s; }
    // Sprite shown on the target image while pressed (invalid: none).
    void setPressedSprite(Sprite s) { pressedSprite_ = std::move(s); }
    bool isPressed() const { return pressed_; }
    // Raises the click as if tapped (for keys and scripts).
    void click();

    void lateUpdate() override;
    // Its tint follows presses and code; no work of its own between frames.
    bool wantsFrames() const override { return false; }
    void onDisable() override;
    void remapRefs(const CopyMap& m) override { m.remap(target_); }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;

private:
    bool groupsAllow() const;
    Event<> onClick_;
    bool interactable_ = true;
    Ref<Graphic> target_;
    ColorBlock colors_;
    bool tint_ = true;
    float pressedScale_ = 1;
    Sprite pressedSprite_, normalSprite_;
    bool pressed_ = false, hovered_ = false;
    Vec3 baseScale_{1, 1, 1};
    bool haveBase_ = false;
};

}  // namespace eng
