/*
 * Ties scene objects to the bones of the skeletal character on the same object. Bone and
 * constraint components register on enable with a utility among their parents, which lists them by
 * raw pointer while each keeps a pointer back; a component's disable or the utility's destruction
 * cuts both links. The utility listens to the animation's updateLocal, and each call there moves
 * following objects to their bones, runs the constraints, then blends overriding objects into
 * their bones.
 */
#include "engine/anim/skeleton_utility.h"

#include <algorithm>

namespace eng {

namespace {
constexpr const char* kRootName = "SkeletonUtility-Root";
}

// utility_ and boneIndex_ keep their defaults, so a copy belongs to no utility until its own
// onEnable registers it.
SkeletonUtilityBone::SkeletonUtilityBone(const SkeletonUtilityBone& o)
    : Copyable<SkeletonUtilityBone>(o),
      boneName(o.boneName),
      mode(o.mode),
      position(o.position),
      rotation(o.rotation),
      scale(o.scale),
      overrideAlpha(o.overrideAlpha) {}

void SkeletonUtilityBone::onEnable() {
    if (auto* u = object().getInParent<SkeletonUtility>()) u->registerBone(this);
}

void SkeletonUtilityBone::onDisable() {
    if (utility_) utility_->unregisterBone(this);
}

// The cached index is checked by range and name on each call, so a changed boneName or skeleton
// leads to a new lookup. A failed lookup stores -1 and is tried again next time.
Bone* SkeletonUtilityBone::bone() {
    SkeletonAnimation* sa = utility_ ? utility_->skeletonAnimation() : nullptr;
    if (!sa) return nullptr;
    auto& bones = sa->skeleton().bones();
    if (boneIndex_ < 0 || boneIndex_ >= int(bones.size()) || bones[size_t(boneIndex_)].name() != boneName) {
        Bone* b = sa->findBone(boneName);
        boneIndex_ = b ? b->index() : -1;
    }
    return boneIndex_ >= 0 ? &bones[size_t(boneIndex_)] : nullptr;
}

void SkeletonUtilityConstraint::onEnable() {
    if (auto* u = object().getInParent<SkeletonUtility>()) u->registerConstraint(this);
}

void SkeletonUtilityConstraint::onDisable() {
    if (utility_) utility_->unregisterConstraint(this);
}

SkeletonAnimation* SkeletonUtility::skeletonAnimation() const { return object().get<SkeletonAnimation>(); }

void SkeletonUtility::awake() {}

void SkeletonUtility::onEnable() {
    subscribe();
    // Bones and constraints that woke before this component.
    for (auto* b : object().getAllInChildren<SkeletonUtilityBone>())
        if (b->enabled()) registerBone(b);
    for (auto* c : object().getAllInChildren<SkeletonUtilityConstraint>())
        if (c->enabled()) registerConstraint(c);
}

void SkeletonUtility::onDisable() { unsubscribe(); }

// Clearing the back pointers keeps a bone or constraint that is disabled later from calling into a
// destroyed utility.
void SkeletonUtility::onDestroy() {
    unsubscribe();
    for (auto* b : bones_) b->utility_ = nullptr;
    for (auto* c : constraints_) c->utility_ = nullptr;
    bones_.clear();
    constraints_.clear();
}

void SkeletonUtility::subscribe() {
    SkeletonAnimation* sa = skeletonAnimation();
    if (!sa || sa == subscribed_) return;
    unsubscribe();
    subscribed_ = sa;
    subscribedLife_ = sa->lifetime();
    listener_ = sa->updateLocal.add([this](SkeletonAnimation& s) { onPose(s); });
}

// The animation may be destroyed first, so the shared lifetime is asked before the raw pointer is
// used. Both are then cleared, which makes a second call, as from onDisable and then onDestroy, do
// nothing.
void SkeletonUtility::unsubscribe() {
    if (subscribed_ && subscribedLife_ && subscribedLife_->alive) subscribed_->updateLocal.remove(listener_);
    subscribed_ = nullptr;
    subscribedLife_.reset();
}

void SkeletonUtility::registerBone(SkeletonUtilityBone* b) {
    if (std::find(bones_.begin(), bones_.end(), b) == bones_.end()) bones_.push_back(b);
    b->utility_ = this;
}

// The back pointer is cleared only if it still names this utility; a bone registered elsewhere
// since then keeps its new link.
void SkeletonUtility::unregisterBone(SkeletonUtilityBone* b) {
    std::erase(bones_, b);
    if (b->utility_ == this) b->utility_ = nullptr;
}

void SkeletonUtility::registerConstraint(SkeletonUtilityConstraint* c) {
    if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
    c->utility_ = this;
}

void SkeletonUtility::unregisterConstraint(SkeletonUtilityConstraint* c) {
    std::erase(constraints_, c);
    if (c->utility_ == this) c->utility_ = nullptr;
}

Object* SkeletonUtility::root() {
    if (Object* r = object().findChild(kRootName)) return r;
    return engine().create(kRootName, &object());
}

Object* SkeletonUtility::boneObject(std::string_view boneName) const {
    for (auto* b : bones_)
        if (b->boneName == boneName) return &b->object();
    return nullptr;
}

Object* SkeletonUtility::spawnBone(std::string_view boneName, BoneMode mode) {
    SkeletonAnimation* sa = skeletonAnimation();
    Bone* bone = sa ? sa->findBone(boneName) : nullptr;
    if (!bone) {
        engine().log().warning(describe() + ": no bone named \"" + std::string(boneName) + "\"");
        return nullptr;
    }
    if (Object* o = boneObject(boneName)) {
        o->get<SkeletonUtilityBone>()->mode = mode;
        return o;
    }
    Object* parent = root();
    // Missing parents are made first, by recursion up to a bone without a parent. With bones hip >
    // arm > hand and no objects yet, asking for hand as Override makes hip and arm as Follow, then
    // hand as Override.
    if (bone->parentIndex() >= 0) {
        const std::string& pn = sa->skeleton().bones()[size_t(bone->parentIndex())].name();
        parent = boneObject(pn);
        if (!parent) parent = spawnBone(pn, BoneMode::Follow);
    }
    Object* o = engine().create(std::string(boneName), parent);
    // Starting from the bone's current local pose keeps a new Override object from pulling the
    // bone to the origin.
    o->setLocalPosition({bone->x, bone->y, 0});
    o->setLocalEuler({0, 0, bone->rotation});
    o->setLocalScale({bone->scaleX, bone->scaleY, 1});
    auto* ub = o->add<SkeletonUtilityBone>();
    ub->boneName = std::string(boneName);
    ub->mode = mode;
    // Registering twice is harmless, so this holds whether or not add has already run onEnable.
    registerBone(ub);
    return o;
}

void SkeletonUtility::spawnHierarchy(BoneMode mode) {
    SkeletonAnimation* sa = skeletonAnimation();
    if (!sa) return;
    for (auto& b : sa->skeleton().bones()) spawnBone(b.name(), mode);
}

void SkeletonUtility::onPose(SkeletonAnimation&) {
    // Following objects first, so that constraints see the animated pose.
    for (auto* ub : bones_) {
        if (ub->mode != BoneMode::Follow || !ub->isActiveAndEnabled()) continue;
        Bone* b = ub->bone();
        if (!b) continue;
        Object& o = ub->object();
        if (ub->position) o.setLocalPosition({b->x, b->y, o.localPosition().z});
        if (ub->rotation) o.setLocalEuler({0, 0, b->rotation});
        if (ub->scale) o.setLocalScale({b->scaleX, b->scaleY, 1});
    }
    // A constraint may unregister itself (or others) while running.
    auto list = constraints_;
    // Membership in the live list is tested before c is touched, since an earlier constraint may
    // have removed it and left the copied pointer dangling.
    for (auto* c : list)
        if (std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end() && c->isActiveAndEnabled())
            engine().guarded(c, "doUpdate", [&] { c->doUpdate(); });
    // Runs after the constraints, so an object they have just moved reaches its bone in the same
    // pose.
    for (auto* ub : bones_) {
        if (ub->mode != BoneMode::Override || !ub->isActiveAndEnabled()) continue;
        Bone* b = ub->bone();
        if (!b) continue;
        Object& o = ub->object();
        float w = clamp01(ub->overrideAlpha);
        if (ub->position) {
            Vec3 p = o.localPosition();
            b->x = lerp(b->x, p.x, w);
            b->y = lerp(b->y, p.y, w);
        }
        // Goes through deltaAngle because a plain blend from 350 to 10 degrees would swing back
        // through 180 instead of crossing zero.
        if (ub->rotation) b->rotation += deltaAngle(b->rotation, o.localEuler().z) * w;
        if (ub->scale) {
            Vec3 s = o.localScale();
            b->scaleX = lerp(b->scaleX, s.x, w);
            b->scaleY = lerp(b->scaleY, s.y, w);
        }
    }
}

}  // namespace eng
