#pragma once
// A skeletal character on a scene object: loads its data by resource path, plays animations on
// tracks, lets code move bones after the animation applies, and draws every attachment as a
// textured quad on its bone, sorted among other pictures by its sorting layer and order.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/core/engine.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace eng {

// Skeleton files loaded once per engine and shared by every character that uses them.
class SkeletonDataCache : public Subsystem {
public:
    explicit SkeletonDataCache(Engine& engine) : engine_(engine) {}
    // Null (with one error line per path) when the file is missing or broken.
    std::shared_ptr<const SkeletonData> get(std::string_view path);

private:
    Engine& engine_;
    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> cache_;
};

class SkeletonAnimation : public Copyable<SkeletonAnimation, Renderable> {
public:
    // Set by builders before the component wakes.
    std::string dataPath;       // resource path of the skeleton JSON, without extension
    std::string initialSkin;    // "" keeps "default"
    std::string animationName;  // played on track 0 when it wakes ("" none)
    bool loop = true;           // of animationName
    float timeScale = 1;        // animation speed of the whole character
    bool unscaledTime = false;  // advance by real time instead of game time

    SkeletonAnimation();
    SkeletonAnimation(const SkeletonAnimation& o);
    ~SkeletonAnimation() override;

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void prepareDraw() override;
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

    // Loads (or replaces) the character's data; false (logged) when it cannot be read. The skin and
    // animation of the fields above are then applied.
    bool load(std::string_view path);
    bool setData(std::shared_ptr<const SkeletonData> data);
    bool valid() const { return valid_; }

    Skeleton& skeleton() { return *skeleton_; }
    const Skeleton& skeleton() const { return *skeleton_; }
    AnimationState& state() { return *state_; }
    const AnimationState& state() const { return *state_; }

    // Shorthands of the state (unknown names: a warning and null).
    TrackEntryPtr setAnimation(int track, std::string_view name, bool loop);
    TrackEntryPtr addAnimation(int track, std::string_view name, bool loop, float delay = 0);
    // Name of the animation playing on a track, "" when none.
    std::string currentAnimationName(int track = 0) const;
    std::vector<std::string> animationNames() const;
    bool hasAnimation(std::string_view name) const;

    // Skins by name; unknown: a warning and false.
    bool setSkin(std::string_view name);
    const std::string& skinName() const { return skeleton_->skinName(); }

    Bone* findBone(std::string_view name) { return skeleton_->findBone(name); }
    // Skeleton space (the object's local plane) to world and back.
    Vec3 boneWorldPosition(const Bone& bone, Vec2 local = {}) const;
    Vec2 worldToSkeleton(Vec3 world) const;

    // Tint and alpha of the whole character.
    Color color() const { return skeleton_->color; }
    void setColor(Color c) { skeleton_->color = c; }
    void setAlpha(float a) { skeleton_->color.a = a; }

    // Every bone and slot back to the setup pose (the tracks keep playing).
    void resetToSetupPose();

    // Applies the animations to the pose now (done every late step; for code that reads bones
    // right after changing animations).
    void applyPose();

    // A texture to use for a picture path instead of loading it (pictures drawn at run time).
    void setTexture(const std::string& imagePath, TexturePtr texture);

    // Raised while posing, in this order: after the animations apply (move bones here), after world
    // transforms are computed, and when the pose is done.
    Event<SkeletonAnimation&> updateLocal, updateWorld, updateComplete;

private:
    void rebuild(std::shared_ptr<const SkeletonData> data);
    Texture* textureFor(const AttachmentData& a) const;
    // The four corners of an attachment in world space, or false when it has no size.
    bool corners(const Slot& slot, const AttachmentData& a, Vec3 out[4]) const;

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    bool valid_ = false;
    bool dirty_ = true;  // changed since the last pose
    std::unordered_map<std::string, TexturePtr> overrides_;
    mutable std::unordered_map<const AttachmentData*, TexturePtr> textures_;
    mutable std::unordered_map<const AttachmentData*, bool> tried_;
};

}  // namespace eng
