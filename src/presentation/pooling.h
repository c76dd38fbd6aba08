#pragma once
// Moving backdrops and making and recycling objects: an endlessly scrolling backdrop, a tagged
// object pool, a spawner that launches fireworks from the bottom of an interface panel, a particle
// effect that removes itself when done, and a helper that parks an object beyond the right edge.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"

namespace eng {
class ParticleSystem;
class RectTransform;
}  // namespace eng
class AutoDestroyAudio;

namespace Helpers {

class Parallax : public eng::Copyable<Parallax> {
public:
    enum class ParallaxOrientation { X = 0, Y = 1 };
    enum class ParallaxType { simple = 0, complete = 1 };
    static constexpr int INIT = 0, STOP = 1, MOVE = 2;

    ParallaxOrientation parallaxOrientation = ParallaxOrientation::X;
    ParallaxType parallaxType = ParallaxType::simple;
    int state = INIT;
    float velocity = 1;
    bool reverse = false;
    bool autoplay = true;
    bool autorestart = true;
    float screenWidth = 0, screenHeight = 0;
    float width = 0, height = 0;
    eng::Vec2 pointA, pointB;
    int quantity = 0;
    float originPosition = 0, limitPosition = 0;
    int direction = -1;
    std::vector<eng::Ref<eng::Object>> tiles;

    void setVelocity(float v) { velocity = v; }
    void stop() { state = STOP; }
    void play() { state = MOVE; }
    int getState() const { return state; }
    void setInitPosition();
    void move(eng::Object* tile, int i);
    void initPosition(eng::Object* tile, int i);
    // Set up (the backdrop has a size and an orientation).
    bool ready() const { return ready_; }

    void start() override;
    void update() override;

private:
    void setUp();
    float axis(const eng::Object* o) const;
    void setAxis(eng::Object* o, float v) const;
    float size() const { return parallaxOrientation == ParallaxOrientation::X ? width : height; }
    bool ready_ = false;
};

// Removes its object (or the object's parent) once its particle effect has finished.
class AutoDestroyParticleSystem : public eng::Copyable<AutoDestroyParticleSystem> {
public:
    bool DestroyParent = false;
    eng::Ref<eng::ParticleSystem> _particleSystem;

    void start() override;
    void update() override;
    void remapRefs(const eng::CopyMap& m) override { m.remap(_particleSystem); }
};

}  // namespace Helpers

class ObjectPooling : public eng::Component {
public:
    struct Pool {
        std::string tag;
        eng::Ref<eng::Object> Prefab;
        int sinze = 0;
    };

    eng::Ref<eng::Object> objectParent;
    std::vector<Pool> pools;
    bool CanSpawnNews = false;
    int MaxSpawnersNews = 0;
    std::vector<std::string> poolTags;
    std::map<std::string, std::vector<eng::Ref<eng::Object>>> poolDictionary;

    // An inactive pooled object of the tag (the caller places and shows it), or none.
    virtual eng::Object* GetObjPool(const std::string& tag);
    virtual void DeactiveAll();
    virtual void DestroyAll();
    // From a pool chosen at random.
    virtual eng::Object* GetAletoryObj();

    void start() override;

private:
    eng::Object* makeCopy(const Pool& pool);
    const Pool* poolOf(const std::string& tag) const;
};

class Firework : public eng::Copyable<Firework> {
public:
    static constexpr float VELOCITY = 4.25f;
    // Every second firework of the run is heard.
    static inline bool hasSound = false;

    std::function<void(Firework&)> onDestroy;
    float limitY = 5;
    float angle = 0;
    eng::Ref<eng::Object> particleSystem;  // the burst effect's template
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Ref<AutoDestroyAudio> autoDestroyAudio;
    eng::Ref<eng::AudioSource> audioSource;
    int16_t colorType = 0;
    eng::Vec3 vMove;

    void burst();
    void destroy();
    void changeColor(eng::Color color, int16_t type);
    void setLimitY(float y) { limitY = y; }
    int16_t getColor() const { return colorType; }
    void onDestroyCallback(std::function<void(Firework&)> cb) { onDestroy = std::move(cb); }
    // Whether its launch was heard.
    bool sounded() const { return sounded_; }

    void awake() override;
    void start() override;
    void update() override;
    void remapRefs(const eng::CopyMap& m) override;

private:
    bool sounded_ = false;
    bool gone_ = false;
};

class SpawnObjects : public eng::Component {
public:
    eng::Ref<eng::RectTransform> panelWrapper;
    eng::Ref<eng::Object> firework;  // template with a Firework
    int numOfitems = 0;
    int itemCounter = 0;
    float Xaleatorio = 0;
    eng::Vec2 whereToSpawn, minPosition, maxPosition, panelSize;

    void Spawn(int n);
    // Fireworks launched so far (for hosts that listen to them).
    std::function<void(Firework&)> onLaunch;

    void start() override;

private:
    void measurePanel();
    eng::Routine spawning();
};

namespace TakeOutGameObject {
// Puts the object just beyond the right edge of the screen (its x = the edge + its drawn width).
void Right(eng::Object* gameObject);
}  // namespace TakeOutGameObject
