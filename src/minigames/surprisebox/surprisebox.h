#pragma once
// A magic box that shakes harder and sounds higher with every tap until it bursts open on a surprise:
// a dancing elf, a drone, a fairy, a rocket, a rainbow or a grumpy hamster. Onlookers cheer, or sigh
// at the hamster.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "input/touch_handler_interface.h"
#include "minigames/knockknock/knockknock.h"
#include "shell/minigame_base.h"

class MagicBox;

class GameControllerMgSurpriseBox : public MinigameBaseController {
public:
    eng::Ref<MagicBox> magicBox;

    void Init() override;
    void Restart() override {}
    void Exit() override;
};

class BoxContent : public eng::Component {
public:
    std::function<void()> endShowCallback;
    eng::Ref<eng::SkeletonAnimation> skeleton;

    void setEndShowCallback(std::function<void()> cb) { endShowCallback = std::move(cb); }
    void awake() override;
    // Plays the show; when it is over, calls endShowCallback and destroys the surprise.
    virtual void show() = 0;

protected:
    void endShow();
};

class MagicBox : public TouchHandlerInterface {
public:
    static constexpr int NONE = -1;  // no surprise index takes it

    std::vector<eng::Ref<eng::Object>> boxContents;
    eng::Ref<eng::Object> spawnPosition, boxContentParent;
    int TouchCountMin = 3, TouchCountMax = 6;
    eng::Ref<eng::ParticleSystem> particleShine, particleOpen;
    std::shared_ptr<eng::AudioClip> TouchClip, OpenboxClip, CloseBoxClip;
    eng::Ref<PeopleSounds> People;
    int touchStart = 3;
    int TouchCount = 0;
    float pitch = 1, Vol = 0.25f;
    bool CanTouch = true;
    bool CanChain = false, Chain = false;
    bool work = true;
    std::vector<int> ObjectsUseds;
    int lastShown = NONE;
    eng::Ref<eng::SkeletonAnimation> skeleton;
    eng::Ref<eng::AudioSource> audioBox;
    // The surprise on show, for tests.
    eng::Ref<BoxContent> shown;

    void awake() override;

    void resetComponent();
    void endShowCallback();

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int, eng::Vec2) override {}
    void onTouchEnded(int, eng::Vec2) override {}
    void onTouchPressed(int, eng::Vec2) override {}

private:
    eng::Routine shakeBox();
    eng::Routine openBox();
    eng::Routine closeBox();
    void play(const char* animation, bool loop, float speed = 1);
};

class DancingElf : public eng::Copyable<DancingElf, BoxContent> {
public:
    static inline const std::vector<std::string> ANIMATIONS = {"Dance-1", "Dance-2", "Dance-3", "Dance-4", "Dance-5"};
    eng::Ref<eng::Object> showPosition;
    std::vector<std::shared_ptr<eng::AudioClip>> audioClips;
    eng::Ref<eng::AudioSource> audioSource;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audioSource); m.remap(skeleton); }
    void show() override;

private:
    eng::Routine run();
};

class Dron : public eng::Copyable<Dron, BoxContent> {
public:
    eng::Ref<eng::Object> showPosition;
    std::vector<eng::Ref<eng::Object>> hidePositions;
    eng::Ref<eng::AudioSource> audioSource;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audioSource); }
    void show() override;
    void update() override;

private:
    eng::Routine run();
};

class Fairy : public eng::Copyable<Fairy, BoxContent> {
public:
    eng::Ref<eng::Object> startPosition, endPosition;
    std::shared_ptr<eng::AudioClip> audioClipFairyJump, audioClipFairyWuju;
    eng::Ref<eng::AudioSource> audioSource;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audioSource); }
    void show() override;

private:
    eng::Routine run();
};

class Hamster : public eng::Copyable<Hamster, BoxContent> {
public:
    std::shared_ptr<eng::AudioClip> audioClipAngry;
    eng::Ref<eng::AudioSource> audioSource;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audioSource); m.remap(skeleton); }
    void show() override;

private:
    eng::Routine run();
};

class Rainbow : public eng::Copyable<Rainbow, BoxContent> {
public:
    static constexpr float PARTICLELIFETIME = 2.5f;
    std::shared_ptr<eng::AudioClip> audioClipRainbow;
    eng::Ref<eng::ParticleSystem> particle;
    eng::Ref<eng::AudioSource> audioSource;
    void remapRefs(const eng::CopyMap& m) override { m.remap(audioSource); m.remap(particle); }
    void show() override;

private:
    eng::Routine run();
};

namespace SurpriseBox {
class Rocket : public eng::Copyable<Rocket, BoxContent> {
public:
    eng::Ref<eng::Object> startPosition, endPosition;
    void show() override;

private:
    eng::Routine run();
};
}  // namespace SurpriseBox
