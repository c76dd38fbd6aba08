#pragma once
// Scene objects tied to the bones of a skeletal character: an object that follows a bone (to hang
// things on it), an object that drives a bone (code or physics moves the object, the bone goes with
// it), and constraints whose update step runs each time the character is posed, after the
// animations and before the driven bones are written (eyes that look at a target).
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"

namespace eng {

class SkeletonUtility;

enum class BoneMode {
    Follow,    // the object takes the bone's local pose
    Override,  // the bone takes the object's local pose, over the animation
};

// On an object under the character's bone objects; its local transform mirrors the bone's.
class SkeletonUtilityBone : public Copyable<SkeletonUtilityBone> {
public:
    std::string boneName;
    BoneMode mode = BoneMode::Follow;
    bool position = true, rotation = true, scale = false;  // which parts are tied
    float overrideAlpha = 1;                                // Override: weight over the animation

    SkeletonUtilityBone() = default;
    SkeletonUtilityBone(const SkeletonUtilityBone& o);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }
    // The bone it is tied to, or null (unknown name, no character).
    Bone* bone();
    SkeletonUtility* utility() const { return utility_; }

private:
    friend class SkeletonUtility;
    SkeletonUtility* utility_ = nullptr;
    int boneIndex_ = -1;
};

// Base of constraints: registers with the character's utility while enabled.
class SkeletonUtilityConstraint : public Component {
public:
    SkeletonUtilityConstraint() = default;
    SkeletonUtilityConstraint(const SkeletonUtilityConstraint& o) : Component(o) {}  // a copy registers anew
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override { onDisable(); }
    // Runs each time the character is posed, after the animations and the following bones.
    virtual void doUpdate() = 0;
    SkeletonUtility* utility() const { return utility_; }

private:
    friend class SkeletonUtility;
    SkeletonUtility* utility_ = nullptr;
};

// On the character's object, beside its SkeletonAnimation.
class SkeletonUtility : public Copyable<SkeletonUtility> {
public:
    SkeletonUtility() = default;
    SkeletonUtility(const SkeletonUtility& o) : Copyable<SkeletonUtility>(o) {}  // a copy gathers its own bones
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    SkeletonAnimation* skeletonAnimation() const;
    // The object under which bone objects live (made on first use), named "SkeletonUtility-Root".
    Object* root();
    // An object tied to a bone, made with its parent bones' objects (those follow) as needed.
    // Null (with a warning) for an unknown bone.
    Object* spawnBone(std::string_view boneName, BoneMode mode);
    // Objects for every bone.
    void spawnHierarchy(BoneMode mode);
    // The object tied to a bone, or null.
    Object* boneObject(std::string_view boneName) const;

    void registerBone(SkeletonUtilityBone* b);
    void unregisterBone(SkeletonUtilityBone* b);
    void registerConstraint(SkeletonUtilityConstraint* c);
    void unregisterConstraint(SkeletonUtilityConstraint* c);
    int constraintCount() const { return int(constraints_.size()); }

private:
    void subscribe();
    void unsubscribe();
    void onPose(SkeletonAnimation& sa);
    std::vector<SkeletonUtilityBone*> bones_;
    std::vector<SkeletonUtilityConstraint*> constraints_;
    SkeletonAnimation* subscribed_ = nullptr;
    std::shared_ptr<Lifetime> subscribedLife_;
    int listener_ = 0;
};

}  // namespace eng
