#pragma once
// One balloon of the balloon game: it rises with a little wind, sways, and bursts when touched.
#include <cstdint>
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/pointer2d.h"
#include "engine/render/types.h"

namespace eng {
class ParticleSystem;
class SpriteRenderer;
}  // namespace eng
class AutoDestroyAudio;

class Balloon : public eng::Copyable<Balloon>, public eng::PointerListener2D {
public:
    using OnBurst = std::function<void(int16_t)>;
    static constexpr float rotateAmount = 15;
    static constexpr float rotateSpeed = 4;
    static constexpr float riseSpeed = 1.5f;

    OnBurst onBurst;
    float limitY = 100;
    eng::Vec3 angle, wind, vMove;
    eng::Ref<eng::ParticleSystem> particleSystem;
    eng::Ref<eng::SpriteRenderer> picture;
    eng::Ref<AutoDestroyAudio> popSound;
    int16_t colorType = 0;

    void burst();
    void destroy();
    void changeColor(eng::Color color, int16_t type);
    void setLimitY(float y) { limitY = y; }
    int16_t getColor() const { return colorType; }
    void setOnBurst(OnBurst fn) { onBurst = std::move(fn); }

    void awake() override;
    void start() override;
    void update() override;
    void remapRefs(const eng::CopyMap& m) override;
    void onPointerDown2D(const eng::PointerEvent2D&) override { burst(); }

private:
    bool gone_ = false;
};
