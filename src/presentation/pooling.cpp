#include "presentation/pooling.h"

#include <cmath>

#include "audio/auto_destroy_audio.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/ui/rect_transform.h"

namespace {

// The screen's bottom-left and top-right corners in the world, through the main camera.
bool screenCorners(eng::Engine& e, eng::Vec2& a, eng::Vec2& b) {
    eng::Camera* cam = eng::Camera::main(e);
    if (!cam) return false;
    a = cam->screenMinWorld();
    b = cam->screenToWorld(eng::Vec2{float(e.screenWidth()), float(e.screenHeight())}).xy();
    return true;
}

eng::Bounds drawnBounds(const eng::Object& o) {
    eng::Bounds b;
    for (auto* r : o.getAllInChildren<eng::Renderable>(true)) b.encapsulate(r->bounds());
    return b;
}

}  // namespace

namespace Helpers {

// ---- backdrop ----

float Parallax::axis(const eng::Object* o) const {
    return parallaxOrientation == ParallaxOrientation::X ? o->position().x : o->position().y;
}

void Parallax::setAxis(eng::Object* o, float v) const {
    eng::Vec3 p = o->position();
    if (parallaxOrientation == ParallaxOrientation::X) p.x = v;
    else p.y = v;
    o->setPosition(p);
}

void Parallax::setUp() {
    eng::Bounds b = drawnBounds(object());
    eng::Vec3 s = b.size();
    width = s.x;
    height = s.y;
    if (!screenCorners(engine(), pointA, pointB)) {
        engine().log().warning(describe() + ": no camera, the backdrop stays");
        return;
    }
    direction = reverse ? 1 : -1;
    screenWidth = pointB.x - pointA.x;
    screenHeight = pointB.y - pointA.y;
    if (parallaxOrientation != ParallaxOrientation::X && parallaxOrientation != ParallaxOrientation::Y) {
        engine().log().error("Select orientation");
        return;
    }
    bool x = parallaxOrientation == ParallaxOrientation::X;
    float sz = x ? width : height, screen = x ? screenWidth : screenHeight;
    float lo = x ? pointA.x : pointA.y, hi = x ? pointB.x : pointB.y;
    if (!(sz > 1e-4f)) {
        // Tiles of no size would never fill the screen.
        engine().log().warning(describe() + ": the backdrop has no size; it stays as it is");
        return;
    }
    quantity = int(std::ceil(screen / sz)) + 1;
    limitPosition = reverse ? hi + sz / 2 : lo - sz / 2;
    originPosition = reverse ? lo - sz / 2 : hi + sz / 2;
    ready_ = true;
}

void Parallax::start() {
    // Measured on the first frame, when the scene has set the backdrop's fields.
    setUp();
    if (!ready_) return;
    if (parallaxType == ParallaxType::complete) {
        tiles.clear();
        for (int i = 0; i < quantity; ++i) {
            eng::Vec3 p = object().position();
            if (parallaxOrientation == ParallaxOrientation::X) p.x = originPosition + width * float(direction) * float(i);
            else p.y = originPosition + height * float(direction) * float(i);
            eng::Object* copy = engine().instantiate(object(), p, object().parent());
            copy->setRotation(object().rotation());
            copy->name = object().name + "-tile-" + std::to_string(i);
            if (auto* own = copy->get<Parallax>()) engine().destroy(own);
            tiles.emplace_back(copy);
        }
        // Only the copies show.
        for (auto* r : object().getAllInChildren<eng::Renderable>(true))
            if (&r->object() == &object()) r->setEnabled(false);
    }
    if (autoplay) state = MOVE;
}

void Parallax::update() {
    if (!ready_ || state != MOVE) return;
    if (parallaxType == ParallaxType::simple) {
        move(&object(), 0);
        return;
    }
    for (int i = 0; i < int(tiles.size()); ++i)
        if (eng::Object* t = tiles[size_t(i)].get()) move(t, i);
}

void Parallax::move(eng::Object* tile, int i) {
    if (!tile) return;
    float v = axis(tile);
    bool wrap = parallaxOrientation == ParallaxOrientation::X ? (reverse ? v >= limitPosition : v <= limitPosition)
                                                               : (reverse ? v > limitPosition : v < limitPosition);
    if (wrap) {
        initPosition(tile, i);
        if (state != MOVE) return;
    }
    setAxis(tile, axis(tile) + velocity * engine().time().deltaTime * float(direction));
}

void Parallax::initPosition(eng::Object* tile, int i) {
    if (parallaxType == ParallaxType::simple || tiles.empty()) {
        setAxis(tile, originPosition);
    } else {
        eng::Object* next = tiles[size_t((i + 1) % int(tiles.size()))].get();
        if (next) setAxis(tile, axis(next) + size() * float(-direction));
    }
    if (!autorestart) state = STOP;
}

void Parallax::setInitPosition() {
    if (ready_) setAxis(&object(), originPosition);
}

// ---- self-removing effect ----

void AutoDestroyParticleSystem::start() {
    if (!_particleSystem) _particleSystem = object().get<eng::ParticleSystem>();
}

void AutoDestroyParticleSystem::update() {
    eng::ParticleSystem* ps = _particleSystem.get();
    if (ps && ps->isPlaying()) return;
    if (DestroyParent && object().parent()) engine().destroy(object().parent());
    engine().destroy(&object());
}

}  // namespace Helpers

// ---- pool ----

eng::Object* ObjectPooling::makeCopy(const Pool& pool) {
    if (!pool.Prefab) return nullptr;
    eng::Object* o = engine().instantiate(*pool.Prefab, &object());
    o->setActive(false);
    if (objectParent) o->setParent(objectParent.get());
    return o;
}

const ObjectPooling::Pool* ObjectPooling::poolOf(const std::string& tag) const {
    for (const Pool& p : pools)
        if (p.tag == tag) return &p;
    return nullptr;
}

void ObjectPooling::start() {
    for (const Pool& pool : pools) {
        auto& list = poolDictionary[pool.tag];
        for (int i = 0; i < pool.sinze; ++i)
            if (eng::Object* o = makeCopy(pool)) list.emplace_back(o);
        poolTags.push_back(pool.tag);
    }
}

eng::Object* ObjectPooling::GetObjPool(const std::string& tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine().log().error("Error pooling no contine" + tag);
        return nullptr;
    }
    auto& list = it->second;
    // Pooled objects destroyed by someone else are no longer the pool's.
    std::erase_if(list, [](const eng::Ref<eng::Object>& r) { return !r; });
    for (auto& r : list)
        if (!r->activeSelf()) return r.get();
    if (CanSpawnNews && int(list.size()) < MaxSpawnersNews)
        if (const Pool* p = poolOf(tag))
            if (eng::Object* o = makeCopy(*p)) {
                list.emplace_back(o);
                return o;
            }
    return nullptr;
}

void ObjectPooling::DeactiveAll() {
    for (auto& [tag, list] : poolDictionary)
        for (auto& r : list)
            if (r) r->setActive(false);
}

void ObjectPooling::DestroyAll() {
    for (auto& [tag, list] : poolDictionary)
        for (auto& r : list)
            if (r) engine().destroy(r.get());
    poolDictionary.clear();
}

eng::Object* ObjectPooling::GetAletoryObj() {
    if (poolTags.empty()) {
        engine().log().warning(describe() + ": no pools to pick from");
        return nullptr;
    }
    return GetObjPool(poolTags[size_t(engine().random().range(0, int(poolTags.size())))]);
}

// ---- fireworks ----

void Firework::awake() {
    if (!spriteRenderer) spriteRenderer = object().get<eng::SpriteRenderer>();
    if (!autoDestroyAudio) autoDestroyAudio = object().get<AutoDestroyAudio>();
    if (!audioSource) audioSource = object().get<eng::AudioSource>();
    hasSound = !hasSound;
    if (hasSound && audioSource) {
        audioSource->play();
        sounded_ = true;
    }
}

void Firework::start() {
    angle = float(engine().random().range(-10, 10));
    float r = angle * eng::kDeg2Rad;
    vMove = {std::sin(r) * VELOCITY, std::cos(r) * VELOCITY, 0};
    object().setEuler({0, 0, -angle});
}

void Firework::update() {
    if (gone_) return;
    object().setPosition(object().position() + vMove * engine().time().deltaTime);
    if (object().position().y > limitY) destroy();
}

void Firework::destroy() {
    if (gone_) return;
    gone_ = true;
    // Its burst sound was never played: the waiting player goes too.
    if (autoDestroyAudio && !(autoDestroyAudio->autoDestroyAudioObject && autoDestroyAudio->autoDestroyAudioObject->isPlay))
        autoDestroyAudio->destroy();
    if (onDestroy) onDestroy(*this);
    engine().destroy(&object());
}

void Firework::burst() {
    if (gone_) return;
    gone_ = true;
    if (particleSystem) {
        eng::Object* fx = engine().instantiate(*particleSystem, object().position());
        fx->setRotation(object().rotation());
        fx->setActive(true);
        particleSystem = fx;
    }
    if (autoDestroyAudio) autoDestroyAudio->Play();
    if (onDestroy) onDestroy(*this);
    engine().destroy(&object());
}

void Firework::changeColor(eng::Color color, int16_t type) {
    if (spriteRenderer) spriteRenderer->setColor(color);
    colorType = type;
}

void Firework::remapRefs(const eng::CopyMap& m) {
    m.remap(spriteRenderer);
    m.remap(autoDestroyAudio);
    m.remap(audioSource);
}

// ---- spawner ----

void SpawnObjects::start() { measurePanel(); }

void SpawnObjects::measurePanel() {
    eng::Camera* cam = eng::Camera::main(engine());
    if (!panelWrapper || !cam) {
        engine().log().warning(describe() + ": needs its panel and a camera");
        return;
    }
    // A screen-space panel's corners are pixels: into the world through the main camera.
    eng::Rect r = panelWrapper->screenRect();
    minPosition = cam->screenToWorld(eng::Vec2{r.x, r.y}).xy();
    maxPosition = cam->screenToWorld(eng::Vec2{r.xMax(), r.yMax()}).xy();
    panelSize = maxPosition - minPosition;
}

void SpawnObjects::Spawn(int n) {
    // The interface may have been laid out again since the first frame (a resized screen).
    measurePanel();
    numOfitems = n;
    startRoutine(spawning(), "spawning");
}

eng::Routine SpawnObjects::spawning() {
    co_await eng::seconds(0.75f);
    while (itemCounter < numOfitems) {
        ++itemCounter;
        Xaleatorio = engine().random().range(minPosition.x, maxPosition.x);
        whereToSpawn = {Xaleatorio, minPosition.y - 1};
        if (firework) {
            eng::Object* o = engine().instantiate(*firework, eng::Vec3{whereToSpawn.x, whereToSpawn.y, 0});
            o->setRotation({});
            o->setActive(true);
            if (auto* f = o->get<Firework>(); f && onLaunch) onLaunch(*f);
        }
        co_await eng::seconds(0.3f);
    }
    // Whenever a loop ends (also one that shared the counter with another), the next Spawn starts
    // from nothing.
    itemCounter = 0;
}

namespace TakeOutGameObject {

void Right(eng::Object* o) {
    if (!o) return;
    eng::Vec2 a, b;
    if (!screenCorners(o->engine(), a, b)) return;
    eng::Bounds bd = drawnBounds(*o);
    eng::Vec3 p = o->position();
    o->setPosition({b.x + bd.size().x, p.y, p.z});
}

}  // namespace TakeOutGameObject
