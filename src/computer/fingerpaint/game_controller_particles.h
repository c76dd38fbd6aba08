#pragma once
// The magic fingers game: every finger on the screen (up to twelve) leaves a trail of sparkles that
// hums while it moves; the crayons choose the kind of trail.
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "input/touch_handler_interface.h"

namespace eng {
class AudioSource;
class ParticleSystem;
}  // namespace eng

// Follows one finger id: its trail effects (one per kind) emit while the finger moves, and the kind's
// loop fades in; a still, lifted or vanished finger stops emitting and fades out.
class ParticleFinger : public eng::Copyable<ParticleFinger, TouchHandlerInterface> {
public:
    static constexpr float FADETIME = 0.25f;

    std::vector<eng::Ref<eng::ParticleSystem>> particles;  // one per kind
    std::vector<std::shared_ptr<eng::AudioClip>> clips;    // one looping sound per kind
    eng::Ref<eng::AudioSource> audioSource;
    int fingerFollow = 0;
    int actualParticle = 0;
    eng::Vec2 lastPos;

    void resetComponent();
    void changeParticle(int index);
    static float FindDegree(float x, float y);

    // Whether its trail is emitting now.
    bool emitting() const;

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

    void lateUpdate() override;
    void remapRefs(const eng::CopyMap& m) override;

private:
    void setEmitting(bool on);
    void fadeTo(float volume);
    eng::ParticleSystem* current() const;
    bool down_ = false;
    int64_t seenFrame_ = -1;
    float fadeTarget_ = 0;
};

class GameControllerParticles : public eng::Component {
public:
    enum class Orientation { Landscape = 0, Portrait = 1 };
    static constexpr int FINGERS = 12;

    Orientation orientation = Orientation::Landscape;
    eng::Ref<eng::Object> fingerBase;    // template of a follower
    eng::Ref<eng::Object> fingerParent;
    std::vector<eng::Ref<eng::Object>> crayons;
    std::shared_ptr<eng::AudioClip> selectCrayonClip;
    eng::Ref<eng::AudioSource> audioSource;
    std::vector<eng::Ref<ParticleFinger>> particleFingers;
    std::vector<eng::Vec3> crayonsStartPos;

    void Init();
    void Restart() { Init(); }
    void Exit() { object().setActive(false); }
    void changeParticles(int index);
    void selectCrayon(int index);

    void awake() override;
    void start() override { Init(); }

private:
    eng::Routine crayonAnimation(int index);
};
