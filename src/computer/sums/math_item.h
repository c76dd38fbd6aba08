#pragma once
// One countable thing of the addition game: touched, it shows and says the next number of the count
// shared by every thing on the screen, once per question.
#include <cstdint>
#include <memory>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
class TextLabel;
}  // namespace eng

class MathItem : public eng::Component, public eng::PointerListener2D {
public:
    static constexpr float ITEM_SCALE = 0.75f;
    // Shared by all things on the screen; the game sets it to 0 for each question.
    static inline int16_t countNumbers = 0;

    // Set by the scene.
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::ParticleSystem> particles;
    eng::Ref<eng::TextLabel> countLabel;

    bool isCounted = false;
    eng::Ref<eng::Object> objectCountNumber;  // child 0, carries the count label
    eng::Ref<eng::SpriteRenderer> picture;

    void reset();
    void setSprite(const eng::Sprite& sprite);
    void counted();
    void playSound(const std::shared_ptr<eng::AudioClip>& clip);
    void show(float delay);
    void cancelCount() { isCounted = true; }

    void awake() override;
    void start() override;
    void onPointerDown2D(const eng::PointerEvent2D&) override { counted(); }

private:
    eng::Tween labelTween_;
};
