/*
 * Poses one character over shared, read-only skeleton data: it restores setup values, finds
 * attachments through skins and turns local bone values into skeleton-space matrices. Bones, slots
 * and the skin hold raw pointers into that data, which the skeleton's shared pointer keeps alive,
 * so copies of a skeleton can share it. Changing or resetting local values leaves the matrices as
 * they were, so updateWorldTransform must run before world values are read again.
 */
#include "engine/anim/skeleton.h"

#include <cmath>

namespace eng {

// Takes off the bone's position, then applies the inverse of its 2x2 matrix. A bone at (1, 0)
// turned by 90 degrees has a=0, b=-1, c=1, d=0, so det is 1 and the point (1, 2) comes back as (2,
// 0). A bone scaled to nothing has no inverse and yields a default Vec2.
Vec2 Bone::skeletonToLocal(Vec2 p) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float x0 = p.x - worldX, y0 = p.y - worldY;
    return {(d * x0 - b * y0) / det, (a * y0 - c * x0) / det};
}

// The result of atan2 lies within -180 to 180, so whole turns are lost: 270 degrees reads as -90.
float Bone::worldRotation() const { return std::atan2(c, a) * kRad2Deg; }
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
}

void Slot::setToSetupPose() {
    color = data_->color;
    attachment = data_->attachment;
    visible = true;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<SkeletonData>();
    bones_.resize(data_->bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data_ = &data_->bones[i];
        bones_[i].index_ = int(i);
    }
    slots_.resize(data_->slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].data_ = &data_->slots[i];
        slots_[i].index_ = int(i);
    }
    skin_ = data_->skins.empty() ? nullptr : &data_->skins[0];
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(std::string_view name) {
    for (auto& b : bones_)
        if (b.name() == name) return &b;
    return nullptr;
}
const Bone* Skeleton::findBone(std::string_view name) const {
    for (auto& b : bones_)
        if (b.name() == name) return &b;
    return nullptr;
}
Slot* Skeleton::findSlot(std::string_view name) {
    for (auto& s : slots_)
        if (s.name() == name) return &s;
    return nullptr;
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* s = data_->findSkin(name);
    if (!s) return false;
    skin_ = s;
    return true;
}

const std::string& Skeleton::skinName() const {
    static const std::string none;
    return skin_ ? skin_->name : none;
}

// Falls back to the first skin, so another skin needs to list just what it changes: if it has a
// body but no eye, the eye comes from the first one.
const AttachmentData* Skeleton::attachment(int slotIndex, int nameId) const {
    if (nameId < 0) return nullptr;
    if (skin_)
        if (auto* a = skin_->find(slotIndex, nameId)) return a;
    if (!data_->skins.empty() && skin_ != &data_->skins[0]) return data_->skins[0].find(slotIndex, nameId);
    return nullptr;
}

const AttachmentData* Skeleton::attachment(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= int(slots_.size())) return nullptr;
    return attachment(slotIndex, slots_[size_t(slotIndex)].attachment);
}

bool Skeleton::setAttachment(std::string_view slot, std::string_view attachmentName) {
    Slot* s = findSlot(slot);
    if (!s) return false;
    if (attachmentName.empty()) {
        s->attachment = -1;
        return true;
    }
    int id = data_->attachmentId(attachmentName);
    // A known name is not enough: the id must also resolve for this slot in the current or first
    // skin, else the slot keeps what it had.
    if (id < 0 || !attachment(s->index(), id)) return false;
    s->attachment = id;
    return true;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].setToSetupPose();
        drawOrder_[i] = int(i);
    }
}

void Skeleton::updateWorldTransform() {
    // One pass is enough because parents stand before their children in the list; in another order
    // a child would use its parent's matrix from the previous call.
    for (auto& bone : bones_) {
        float r = bone.rotation * kDeg2Rad;
        float cs = std::cos(r), sn = std::sin(r);
        // Local matrix: rotation then scale on the bone's own axes.
        float la = cs * bone.scaleX, lb = -sn * bone.scaleY;
        float lc = sn * bone.scaleX, ld = cs * bone.scaleY;
        int p = bone.parentIndex();
        if (p < 0) {
            // Roots take the whole-skeleton scale and children inherit it through them. With
            // scaleX -1, a root at x = 2 lands at -2 and everything below it is mirrored.
            bone.a = la * scaleX;
            bone.b = lb * scaleX;
            bone.c = lc * scaleY;
            bone.d = ld * scaleY;
            bone.worldX = bone.x * scaleX;
            bone.worldY = bone.y * scaleY;
        } else {
            const Bone& pb = bones_[size_t(p)];
            bone.a = pb.a * la + pb.b * lc;
            bone.b = pb.a * lb + pb.b * ld;
            bone.c = pb.c * la + pb.d * lc;
            bone.d = pb.c * lb + pb.d * ld;
            bone.worldX = pb.a * bone.x + pb.b * bone.y + pb.worldX;
            bone.worldY = pb.c * bone.x + pb.d * bone.y + pb.worldY;
        }
    }
}

}  // namespace eng
