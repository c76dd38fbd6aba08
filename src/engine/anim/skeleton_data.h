#pragma once
// Shared, read-only data of a skeletal character: bones, slots, skins, events and animations,
// read from our own JSON format (the format is described in skeleton_data.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Log;

// How a key moves to the next one.
enum class KeyCurve { Linear, Stepped, Smooth };

struct BoneData {
    std::string name;
    int parent = -1;  // index of a bone listed earlier; -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local setup pose (units, degrees)
};

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1;  // setup attachment (name id), -1 none
    Color color;
};

// A picture placed on a bone.
struct AttachmentData {
    std::string name;
    std::string image;  // resource path of a PNG, without extension
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = 0, height = 0;  // world units; 0: the picture's pixel size / pixelsPerUnit
    Vec2 pivot{0.5f, 0.5f};       // point of the picture on the attachment's origin, 0..1 from bottom left
    Color color;
};

struct Skin {
    std::string name;
    std::unordered_map<uint64_t, AttachmentData> attachments;  // key: slot and attachment name id
    static uint64_t key(int slot, int nameId) { return (uint64_t(uint32_t(slot)) << 32) | uint32_t(nameId); }
    const AttachmentData* find(int slot, int nameId) const {
        auto it = attachments.find(key(slot, nameId));
        return it == attachments.end() ? nullptr : &it->second;
    }
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

enum class TimelineKind { Rotate, Translate, Scale, Color, Attachment, Visible };

struct Keyframe {
    float time = 0;
    float v[4] = {0, 0, 0, 0};  // rotate: v0; translate/scale: v0, v1; colour: rgba; visible: v0 (0/1)
    int name = -1;              // attachment timelines: name id, -1 none
    KeyCurve curve = KeyCurve::Linear;
};

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0;  // bone index, or slot index for slot timelines
    std::vector<Keyframe> keys;  // sorted by time
    bool isSlot() const { return kind == TimelineKind::Color || kind == TimelineKind::Attachment || kind == TimelineKind::Visible; }
};

struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<EventKey> events;  // sorted by time
};

// Value of a timeline at time t: the index of the key at or before t and the blend to the next.
struct KeySample {
    int index = 0;
    float blend = 0;  // 0..1 toward key index+1 (after the curve)
};
KeySample sampleKeys(const std::vector<Keyframe>& keys, float t);

struct SkeletonData {
    std::string name;
    float pixelsPerUnit = 100;
    std::vector<BoneData> bones;   // parents before children
    std::vector<SlotData> slots;   // setup draw order, back to front
    std::vector<Skin> skins;       // skins[0] is "default"
    std::vector<std::string> attachmentNames;  // name ids
    std::vector<EventData> events;
    std::vector<Animation> animations;

    int findBone(std::string_view n) const;
    int findSlot(std::string_view n) const;
    int findEvent(std::string_view n) const;
    const Skin* findSkin(std::string_view n) const;
    const Animation* findAnimation(std::string_view n) const;
    int attachmentId(std::string_view n) const;  // -1 if no attachment has that name
    int internAttachment(std::string_view n);
    std::vector<std::string> animationNames() const;
    std::vector<std::string> skinNames() const;

    // Reads our JSON format. A broken file gives error lines naming `source` and nothing; a
    // broken part (unknown bone in a timeline, bad key) gives a warning and is left out.
    static std::shared_ptr<SkeletonData> fromJson(std::string_view text, std::string_view source, Log& log);
};

// "#rrggbb" or "#rrggbbaa" (the '#' optional); false if malformed.
bool parseHexColor(std::string_view text, Color& out);

}  // namespace eng
