#pragma once
// The posed instance of a skeletal character: bones with local and world transforms, slots with
// their colour and attachment, the skin, and the tint of the whole skeleton.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data.h"

namespace eng {

class Bone {
public:
    const BoneData& data() const { return *data_; }
    const std::string& name() const { return data_->name; }
    int index() const { return index_; }
    int parentIndex() const { return data_->parent; }

    // Local pose, relative to the parent bone (world units, degrees). Animations write these; code may
    // change them after the animation applies (SkeletonAnimation::updateLocal) or at any time for
    // values no running animation keys.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;

    // Skeleton-space transform, from the last updateWorldTransform: p' = (a*x + b*y + worldX, c*x + d*y + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    Vec2 localToSkeleton(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    Vec2 skeletonToLocal(Vec2 p) const;
    // Direction of the bone's x axis in skeleton space, degrees.
    float worldRotation() const;
    float worldScaleX() const;
    float worldScaleY() const;

    void setToSetupPose();

private:
    friend class Skeleton;
    const BoneData* data_ = nullptr;
    int index_ = 0;
};

class Slot {
public:
    const SlotData& data() const { return *data_; }
    const std::string& name() const { return data_->name; }
    int index() const { return index_; }
    int boneIndex() const { return data_->bone; }

    Color color;          // multiplies the attachment's colour
    int attachment = -1;  // attachment name id in the skeleton data, -1 none
    bool visible = true;

    void setToSetupPose();

private:
    friend class Skeleton;
    const SlotData* data_ = nullptr;
    int index_ = 0;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slot indices back to front.
    std::vector<int>& drawOrder() { return drawOrder_; }
    const std::vector<int>& drawOrder() const { return drawOrder_; }

    Bone* findBone(std::string_view name);
    const Bone* findBone(std::string_view name) const;
    Slot* findSlot(std::string_view name);

    // Skins: a slot's attachment is looked up by name in the current skin, then in "default".
    // Unknown name: false and nothing changes.
    bool setSkin(std::string_view name);
    const Skin* skin() const { return skin_; }
    const std::string& skinName() const;
    // The attachment a slot shows now, or null.
    const AttachmentData* attachment(int slotIndex) const;
    const AttachmentData* attachment(int slotIndex, int nameId) const;
    // Puts an attachment (by name; empty: none) on a slot. False when the slot or attachment is unknown.
    bool setAttachment(std::string_view slot, std::string_view attachmentName);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Computes every bone's skeleton-space transform from the local poses.
    void updateWorldTransform();

    // Tint and alpha of the whole skeleton; multiplies every slot.
    Color color = Color::white();
    // Mirror or stretch the whole skeleton (-1 flips).
    float scaleX = 1, scaleY = 1;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    const Skin* skin_ = nullptr;
};

}  // namespace eng
