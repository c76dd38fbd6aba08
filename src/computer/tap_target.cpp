#include "computer/tap_target.h"

#include "engine/audio/source.h"
#include "engine/tween/tween.h"
#include "input/pointer.h"

void TapTarget::onPointerDown2D(const eng::PointerEvent2D& e) {
    if (touchinput::interfaceElementAt(engine(), e.screenPosition)) return;
    press();
}

void TapTarget::press() {
    eng::Object& o = object();
    // A press during the entrance ends it at once where it was going.
    eng::tween::kill(&o);
    o.setLocalScale(restScale * SQUASH);
    eng::tween::scaleTo(&o, restScale, SQUASH_TIME).setEase(eng::Ease::OutBack);
    if (clickSound)
        if (eng::AudioSource* s = source.get()) s->playOneShot(clickSound);
    onPressed();
}

void TapTarget::remapRefs(const eng::CopyMap& map) { map.remap(source); }
