#include "engine/tween/audio_tweens.h"

namespace eng::tween {

Tween volumeTo(AudioSource* s, float v, float d) {
    if (!s) return {};
    return to<float>(s->engine(), static_cast<Component*>(s), [s] { return s->volume; }, [s](float x) { s->volume = x; }, v, d);
}

Tween pitchTo(AudioSource* s, float p, float d) {
    if (!s) return {};
    return to<float>(s->engine(), static_cast<Component*>(s), [s] { return s->pitch; }, [s](float x) { s->pitch = x; }, p, d);
}

}  // namespace eng::tween
