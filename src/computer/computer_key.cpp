#include "computer/computer_key.h"

#include "engine/audio/source.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "input/pointer.h"

void ComputerKey::start() { setUp(); }

void ComputerKey::setUp() {
    if (isStart) return;
    face = object().get<eng::SpriteRenderer>();
    if (face) spriteNormal = face->sprite();
    textLetter = object().child(0);
    highlight = object().child(2);
    if (textLetter) originPosition = textLetter->localPosition();
    isStart = true;
}

void ComputerKey::onEnable() {
    // A key hidden while held does not stay down when it is shown again.
    if (isStart) restLook();
}

void ComputerKey::restLook() {
    down_ = false;
    if (textLetter) textLetter->setLocalPosition(originPosition);
    if (face) face->setSprite(spriteNormal);
}

void ComputerKey::pointerDown(eng::Vec2 screen) {
    if (touchinput::interfaceElementAt(engine(), screen)) return;
    press();
}

void ComputerKey::pointerUp(eng::Vec2 screen) {
    if (touchinput::interfaceElementAt(engine(), screen)) return;
    release();
}

void ComputerKey::press() {
    setUp();
    startRoutine(raiseTouched(), "touched");
    if (textLetter) {
        newPosition = textLetter->localPosition() + eng::Vec3{0, MOVE_RANGE, 0};
        textLetter->setLocalPosition(newPosition);
    }
    if (face && spritePressed) face->setSprite(spritePressed);
    if (highlight) highlight->setActive(false);
    down_ = true;
    if (clickSound)
        if (eng::AudioSource* source = object().getInParent<eng::AudioSource>()) source->playOneShot(clickSound);
}

void ComputerKey::release() {
    setUp();
    restLook();
}

eng::Routine ComputerKey::raiseTouched() {
    co_await eng::seconds(TOUCH_EVENT_DELAY);
    onTouched();
}

eng::Vec2 ComputerKey::screenPoint() const {
    eng::Camera* cam = eng::Camera::main(engine());
    if (!cam) return {};
    eng::Vec3 p = cam->worldToScreen(object().position());
    return {p.x, p.y};
}

void ComputerKey::remapRefs(const eng::CopyMap& map) {
    map.remap(textLetter);
    map.remap(face);
    map.remap(highlight);
}
