/*
 * Connects skeleton data, animation tracks and drawing for one scene object. Data comes from a
 * cache shared across the engine, and each load builds a fresh skeleton and animation state for
 * it. Each update advances the tracks and marks the pose dirty; the late step, or the draw
 * preparation if something changed since, then applies it once. Bounds and drawing walk the draw
 * order over the last computed pose, loading textures when they are first needed. Without valid
 * data an empty skeleton stands in, so the pointers stay usable.
 */
#include "engine/anim/skeleton_animation.h"

#include <cmath>

#include "engine/core/resources.h"

namespace eng {

// Failures are cached as null like any other result, so a refused or missing path is not tried
// again during the cache's lifetime.
std::shared_ptr<const SkeletonData> SkeletonDataCache::get(std::string_view path) {
    std::string key(path);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::shared_ptr<const SkeletonData> data;
    if (!Resources::isSafePath(path)) {
        engine_.log().error("skeleton path refused: " + key);
    } else if (auto text = engine_.resources().loadText(path)) {
        data = SkeletonData::fromJson(*text, key, engine_.log());
    } else {
        engine_.log().error("skeleton " + key + ": file not found");
    }
    cache_[key] = data;  // a broken file is reported once
    return data;
}

// The copy gets its own skeleton and state objects while the skeleton data stays shared. Event
// handlers and texture caches are left out, and dirty_ starts as true, so the copy is posed before
// it is first drawn.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& o)
    : Copyable<SkeletonAnimation, Renderable>(o),
      dataPath(o.dataPath),
      initialSkin(o.initialSkin),
      animationName(o.animationName),
      loop(o.loop),
      timeScale(o.timeScale),
      unscaledTime(o.unscaledTime),
      skeleton_(o.skeleton_ ? std::make_unique<Skeleton>(*o.skeleton_) : nullptr),
      state_(o.state_ ? std::make_unique<AnimationState>(*o.state_) : nullptr),
      valid_(o.valid_),
      overrides_(o.overrides_) {}

SkeletonAnimation::SkeletonAnimation() {
    // An empty character until data is loaded, so that every call is safe before it wakes.
    auto empty = std::make_shared<SkeletonData>();
    skeleton_ = std::make_unique<Skeleton>(empty);
    state_ = std::make_unique<AnimationState>(empty);
}

SkeletonAnimation::~SkeletonAnimation() = default;

// Swaps skeleton and state together, since both must refer to the same data. The texture caches
// are keyed by attachment addresses inside the old data, so they have to be emptied: a new
// attachment could otherwise reuse an old address and get the wrong picture.
void SkeletonAnimation::rebuild(std::shared_ptr<const SkeletonData> data) {
    if (!data) data = std::make_shared<SkeletonData>();
    skeleton_ = std::make_unique<Skeleton>(data);
    state_ = std::make_unique<AnimationState>(data, &engine().log());
    textures_.clear();
    tried_.clear();
    dirty_ = true;
}

void SkeletonAnimation::awake() {
    // Data already given through setData is kept, even when dataPath is set as well.
    if (!valid_ && !dataPath.empty()) load(dataPath);
}

bool SkeletonAnimation::load(std::string_view path) {
    std::string wanted(path);  // `path` may view dataPath itself
    dataPath = wanted;
    auto data = engine().system<SkeletonDataCache>().get(wanted);
    if (!data) {
        engine().log().error(describe() + ": no skeleton from " + dataPath);
        // A failed load also drops the previous character, so the old one does not stay on screen
        // under the new path.
        rebuild(nullptr);
        valid_ = false;
        return false;
    }
    return setData(std::move(data));
}

bool SkeletonAnimation::setData(std::shared_ptr<const SkeletonData> data) {
    // Has to be read before the move below empties the pointer.
    valid_ = data != nullptr;
    rebuild(std::move(data));
    if (!valid_) return false;
    if (!initialSkin.empty()) setSkin(initialSkin);
    if (!animationName.empty()) state_->setAnimation(0, animationName, loop);
    // Posing at once lets callers read bone positions right after loading, without waiting for the
    // late step.
    applyPose();
    return true;
}

void SkeletonAnimation::update() {
    if (!valid_) return;
    const Time& t = engine().time();
    state_->update((unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * timeScale);
    dirty_ = true;
}

void SkeletonAnimation::lateUpdate() {
    if (dirty_) applyPose();
}

void SkeletonAnimation::prepareDraw() {
    // Catches changes made after the late step, such as a skin set by another component; when the
    // pose is still current this costs nothing.
    if (dirty_) applyPose();
}

void SkeletonAnimation::applyPose() {
    // Cleared first, so a handler that changes the skin or an animation while posing marks the
    // pose dirty again and gets another pass later.
    dirty_ = false;
    state_->apply(*skeleton_);
    // Bones moved by these handlers still count, because the matrices are computed after them.
    // Changes to local values in the two later events wait for another world update.
    updateLocal(*this);
    skeleton_->updateWorldTransform();
    updateWorld(*this);
    updateComplete(*this);
}

TrackEntryPtr SkeletonAnimation::setAnimation(int track, std::string_view name, bool loopIt) {
    if (!valid_) {
        engine().log().warning(describe() + ": no skeleton data, animation \"" + std::string(name) + "\" not played");
        return nullptr;
    }
    dirty_ = true;
    return state_->setAnimation(track, name, loopIt);
}

TrackEntryPtr SkeletonAnimation::addAnimation(int track, std::string_view name, bool loopIt, float delay) {
    if (!valid_) {
        engine().log().warning(describe() + ": no skeleton data, animation \"" + std::string(name) + "\" not played");
        return nullptr;
    }
    dirty_ = true;
    return state_->addAnimation(track, name, loopIt, delay);
}

std::string SkeletonAnimation::currentAnimationName(int track) const { return state_ ? state_->currentName(track) : ""; }

std::vector<std::string> SkeletonAnimation::animationNames() const {
    return skeleton_ ? skeleton_->data().animationNames() : std::vector<std::string>{};
}

bool SkeletonAnimation::hasAnimation(std::string_view name) const {
    return skeleton_ && skeleton_->data().findAnimation(name) != nullptr;
}

bool SkeletonAnimation::setSkin(std::string_view name) {
    if (skeleton_->setSkin(name)) {
        dirty_ = true;
        return true;
    }
    engine().log().warning(describe() + ": no skin named \"" + std::string(name) + "\"");
    return false;
}

Vec3 SkeletonAnimation::boneWorldPosition(const Bone& bone, Vec2 local) const {
    Vec2 p = bone.localToSkeleton(local);
    return object().transformPoint({p.x, p.y, 0});
}

Vec2 SkeletonAnimation::worldToSkeleton(Vec3 world) const { return object().inverseTransformPoint(world).xy(); }

void SkeletonAnimation::resetToSetupPose() {
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
    // The tracks are still running, so the next pose applies them over the setup values again.
    dirty_ = true;
}

void SkeletonAnimation::setTexture(const std::string& imagePath, TexturePtr texture) {
    // Both caches are emptied so that a picture already loaded, or one that failed before, is
    // looked up again. A null texture here hides the picture, as an override is used even when it
    // is empty.
    overrides_[imagePath] = std::move(texture);
    textures_.clear();
    tried_.clear();
}

Texture* SkeletonAnimation::textureFor(const AttachmentData& a) const {
    auto it = textures_.find(&a);
    if (it != textures_.end()) return it->second.get();
    // Attachments without a texture are remembered too, so a missing picture is not requested
    // again on every draw.
    if (tried_[&a]) return nullptr;
    tried_[&a] = true;
    TexturePtr t;
    if (auto o = overrides_.find(a.image); o != overrides_.end()) t = o->second;
    else t = Texture::load(engine(), a.image);  // missing: one warning
    if (!t) return nullptr;
    textures_[&a] = t;
    return t.get();
}

bool SkeletonAnimation::corners(const Slot& slot, const AttachmentData& a, Vec3 out[4]) const {
    float w = a.width, h = a.height;
    if (w <= 0 || h <= 0) {
        Texture* t = textureFor(a);
        if (!t) return false;
        float ppu = skeleton_->data().pixelsPerUnit;
        // Each missing side is filled on its own: 240 pixels at 100 per unit give 2.4. A height
        // given alongside is kept, so the picture's proportions may change.
        if (w <= 0) w = float(t->width()) / ppu;
        if (h <= 0) h = float(t->height()) / ppu;
    }
    if (w <= 0 || h <= 0) return false;
    const Bone& bone = skeleton_->bones()[size_t(slot.boneIndex())];
    float x0 = -a.pivot.x * w, y0 = -a.pivot.y * h;
    const Vec2 local[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    float r = a.rotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    const Mat4& m = object().localToWorld();
    for (int i = 0; i < 4; ++i) {
        float lx = local[i].x * a.scaleX, ly = local[i].y * a.scaleY;
        Vec2 onBone{cs * lx - sn * ly + a.x, sn * lx + cs * ly + a.y};
        Vec2 p = bone.localToSkeleton(onBone);
        out[i] = m.point({p.x, p.y, 0});
    }
    return true;
}

Bounds SkeletonAnimation::bounds() const {
    Bounds b;
    if (!skeleton_) return b;
    const auto& slots = skeleton_->slots();
    for (int si : skeleton_->drawOrder()) {
        const Slot& slot = slots[size_t(si)];
        if (!slot.visible) continue;
        const AttachmentData* a = skeleton_->attachment(si);
        Vec3 c[4];
        // Slots with zero alpha still count here although they are not drawn, so fading a
        // character out does not shrink its bounds.
        if (!a || !corners(slot, *a, c)) continue;
        for (auto& p : c) b.encapsulate(p);
    }
    return b;
}

void SkeletonAnimation::draw(DrawContext& ctx) {
    if (!skeleton_) return;
    const auto& slots = skeleton_->slots();
    for (int si : skeleton_->drawOrder()) {
        const Slot& slot = slots[size_t(si)];
        if (!slot.visible) continue;
        const AttachmentData* a = skeleton_->attachment(si);
        if (!a) continue;
        Texture* tex = textureFor(*a);
        Vec3 c[4];
        if (!tex || !corners(slot, *a, c)) continue;
        Color col = skeleton_->color * slot.color * a->color;
        if (col.a <= 0) continue;
        ctx.quad(tex, c, 0, 0, 1, 1, col);
    }
}

}  // namespace eng
