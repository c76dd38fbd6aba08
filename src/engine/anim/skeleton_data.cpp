/*
 * Turns skeleton JSON into the data that skeletons and animations run on, and samples keyframes by
 * time. Names are resolved to list indices while reading, so the order is fixed: bones first, then
 * the slots that refer to them, then skins, events and animations. A fault in the bones or a slot
 * list of the wrong type rejects the whole file, while smaller problems are mostly logged and just
 * the faulty item is dropped. Attachment names from slots, skins and animations share one id table
 * that grows as they are met.
 */
#include "engine/anim/skeleton_data.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

// The JSON format of a skeletal character (lengths in world units, angles in degrees):
//
// {
//   "name": "hamster", "pixelsPerUnit": 100,
//   "bones": [ {"name": "root"},
//              {"name": "body", "parent": "root", "x": 0, "y": 0.9, "rotation": 0, "scaleX": 1, "scaleY": 1} ],
//   "slots": [ {"name": "body", "bone": "body", "attachment": "body", "color": "#ffffffff"} ],   back to front
//   "skins": { "default": { "body": { "body": {"image": "Characters/Hamster/body", "x": 0, "y": 0,
//                                              "rotation": 0, "scaleX": 1, "scaleY": 1, "width": 2.4,
//                                              "height": 2, "pivot": [0.5, 0.5], "color": "#ffffff"} } },
//              "gold": { ... } },                    slot -> attachment name -> attachment
//   "events": { "step": {"int": 0, "float": 0, "string": ""} },
//   "animations": {
//     "idle": {
//       "duration": 1.2,                             optional; else the last key
//       "bones": { "head": { "rotate":    [ {"time": 0, "angle": 0, "curve": "smooth"}, ... ],
//                            "translate": [ {"time": 0, "x": 0, "y": 0} ],
//                            "scale":     [ {"time": 0, "x": 1, "y": 1, "curve": "stepped"} ] } },
//       "slots": { "eye": { "attachment": [ {"time": 0, "name": "eye"}, {"time": 1, "name": null} ],
//                           "color":      [ {"time": 0, "color": "#ffffffff"} ],
//                           "visible":    [ {"time": 0, "visible": true} ] } },
//       "events": [ {"time": 0.5, "name": "step", "int": 1, "float": 0.5, "string": "left"} ]
//     } } }
//
// Bone keys are offsets from the setup pose (rotate and translate add to it, scale multiplies it);
// slot colours are absolute. A key's "curve" (linear, stepped or smooth) shapes the way to the next key.

namespace eng {

// File order is kept, so lists of names come in the order their authors wrote them.
using json = nlohmann::ordered_json;

// Accepts six or eight hex digits in either case, with or without the leading '#'. "#ff8000" gives
// 255, 128, 0 and, as no alpha is written, 255. `out` is written at the very end, so after a
// failure the caller still has its earlier colour.
bool parseHexColor(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    uint8_t c[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = text[i * 2 + k];
            int d = ch >= '0' && ch <= '9' ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return false;
            // The first digit is the high one: "80" becomes 8, then 8 * 16 + 0 = 128.
            v = v * 16 + d;
        }
        c[i] = uint8_t(v);
    }
    out = Color::rgba8(c[0], c[1], c[2], c[3]);
    return true;
}

// Finds the key to start from and how far to blend towards the next one. With keys at 0, 1 and 3
// and t = 2, it returns key 1 and 0.5. Keys must be sorted by time, which the reader ensures.
KeySample sampleKeys(const std::vector<Keyframe>& keys, float t) {
    // Before the first key its value holds, and a single key holds for all times. The blend is 0,
    // so the caller has no need of a second key.
    if (keys.size() < 2 || t <= keys.front().time) return {0, 0};
    // The last key has none after it, so the blend must be 0 here. This also ensures that key i +
    // 1 exists in the code below.
    if (t >= keys.back().time) return {int(keys.size()) - 1, 0};
    // Last key at or before t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    // When several keys share a time, the last of them wins: with times 0, 0.5, 0.5 and 1, t = 0.5
    // gives index 2. That allows a sudden jump between two values.
    int i = int(it - keys.begin()) - 1;
    const Keyframe& a = keys[size_t(i)];
    const Keyframe& b = keys[size_t(i) + 1];
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // The curve belongs to the key being left, not the one being approached.
    switch (a.curve) {
        case KeyCurve::Stepped: u = 0; break;
        // Half a cosine wave, slow at both ends: 0.25 becomes about 0.146, while 0, 0.5 and 1 stay
        // as they are.
        case KeyCurve::Smooth: u = 0.5f - 0.5f * std::cos(u * kPi); break;
        case KeyCurve::Linear: break;
    }
    return {i, u};
}

int SkeletonData::findBone(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}
int SkeletonData::findSlot(std::string_view n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}
int SkeletonData::findEvent(std::string_view n) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == n) return int(i);
    return -1;
}
const Skin* SkeletonData::findSkin(std::string_view n) const {
    for (auto& s : skins)
        if (s.name == n) return &s;
    return nullptr;
}
const Animation* SkeletonData::findAnimation(std::string_view n) const {
    for (auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}
// A linear search giving the index in attachmentNames, or -1. Slots and keys store this number, so
// names must not be removed or reordered once ids are handed out.
int SkeletonData::attachmentId(std::string_view n) const {
    for (size_t i = 0; i < attachmentNames.size(); ++i)
        if (attachmentNames[i] == n) return int(i);
    return -1;
}
// Returns the existing id or appends the name, so equal names share an id wherever they appear.
// Appending leaves the ids given out earlier unchanged.
int SkeletonData::internAttachment(std::string_view n) {
    int id = attachmentId(n);
    if (id >= 0) return id;
    attachmentNames.emplace_back(n);
    return int(attachmentNames.size()) - 1;
}
std::vector<std::string> SkeletonData::animationNames() const {
    std::vector<std::string> out;
    for (auto& a : animations) out.push_back(a.name);
    return out;
}
std::vector<std::string> SkeletonData::skinNames() const {
    std::vector<std::string> out;
    for (auto& s : skins) out.push_back(s.name);
    return out;
}

namespace {

// Reads one skeleton file; problems become log lines prefixed with the source name.
class Reader {
public:
    Reader(std::string_view source, Log& log) : source_(source), log_(log) {}

    std::shared_ptr<SkeletonData> read(std::string_view text) {
        // The last argument turns exceptions off, so bad text gives a discarded value to test
        // instead of a throw.
        json root = json::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded()) return fail("not valid JSON");
        if (!root.is_object()) return fail("the top level is not an object");
        auto d = std::make_shared<SkeletonData>();
        d->name = str(root, "name", std::string(source_));
        d->pixelsPerUnit = num(root, "pixelsPerUnit", 100);
        // Written as a negation so that zero, negative numbers and NaN all fall back to 100;
        // picture sizes in pixels are later divided by this value.
        if (!(d->pixelsPerUnit > 0)) d->pixelsPerUnit = 100;
        // Bones come first because slots and bone timelines store bone indices, and parents are
        // looked up among the bones already read.
        if (!readBones(root, *d)) return nullptr;
        if (!readSlots(root, *d)) return nullptr;
        readSkins(root, *d);
        // Setup attachments are names; intern them after the skins so that ids are shared.
        readEvents(root, *d);
        readAnimations(root, *d);
        return d;
    }

private:
    // Logs the reason and returns null, so a caller can report and leave in one statement.
    std::shared_ptr<SkeletonData> fail(const std::string& why) {
        log_.error("skeleton " + std::string(source_) + ": " + why);
        return nullptr;
    }
    void warn(const std::string& why) { log_.warning("skeleton " + std::string(source_) + ": " + why); }

    // A missing key and a value of the wrong type both give the default, without a log line: "x":
    // "2" reads as if x were absent.
    static float num(const json& o, const char* key, float def) {
        auto it = o.find(key);
        return it != o.end() && it->is_number() ? it->get<float>() : def;
    }
    static std::string str(const json& o, const char* key, std::string def = {}) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : def;
    }
    // True means that `out` can be used, which includes an absent key that leaves it as it was.
    // Strings are read as hex; arrays hold three or four numbers that go into the colour without
    // the division by 255, with alpha 1 when left out. On a bad value `out` is unchanged and a
    // warning is logged.
    bool color(const json& o, const char* key, Color& out, const std::string& where) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (it->is_string() && parseHexColor(it->get<std::string>(), out)) return true;
        if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
            float c[4] = {1, 1, 1, 1};
            for (size_t i = 0; i < it->size(); ++i) {
                // Leaves the loop and the array branch at once, so that a bad element and a bad
                // string share one warning.
                if (!(*it)[i].is_number()) goto bad;
                c[i] = (*it)[i].get<float>();
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
    bad:
        warn(where + ": bad colour " + it->dump());
        return false;
    }

    // Any problem here rejects the file instead of skipping a bone, since children, slots and
    // timelines all depend on the bones. At least one bone is required.
    bool readBones(const json& root, SkeletonData& d) {
        auto it = root.find("bones");
        if (it == root.end() || !it->is_array() || it->empty()) {
            fail("needs a list of bones");
            return false;
        }
        for (auto& b : *it) {
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
                fail("a bone without a name");
                return false;
            }
            BoneData bd;
            bd.name = b["name"].get<std::string>();
            if (d.findBone(bd.name) >= 0) {
                fail("bone \"" + bd.name + "\" listed twice");
                return false;
            }
            std::string parent = str(b, "parent");
            if (!parent.empty()) {
                // The search covers just the bones already added, so a parent must come earlier in
                // the list. This rules out cycles and self-parenting, and lets Skeleton compute
                // all world transforms in a single forward pass.
                bd.parent = d.findBone(parent);
                if (bd.parent < 0) {
                    fail("bone \"" + bd.name + "\": parent \"" + parent + "\" must be listed before it");
                    return false;
                }
            }
            bd.x = num(b, "x", 0);
            bd.y = num(b, "y", 0);
            bd.rotation = num(b, "rotation", 0);
            // Scale defaults to 1 and the other values to 0, so a bone with just a name sits
            // exactly on its parent.
            bd.scaleX = num(b, "scaleX", 1);
            bd.scaleY = num(b, "scaleY", 1);
            d.bones.push_back(std::move(bd));
        }
        return true;
    }

    // A missing list is fine and gives a character without slots. Single bad entries are left out
    // with a warning, and the indices of later slots close up, so other code must look slots up by
    // name and not by position in the file.
    bool readSlots(const json& root, SkeletonData& d) {
        auto it = root.find("slots");
        if (it == root.end()) return true;
        if (!it->is_array()) {
            fail("\"slots\" is not a list");
            return false;
        }
        for (auto& s : *it) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                warn("a slot without a name is left out");
                continue;
            }
            SlotData sd;
            sd.name = s["name"].get<std::string>();
            std::string bone = str(s, "bone");
            sd.bone = d.findBone(bone);
            // Leaving the slot out here means that each stored slot has a usable bone index, which
            // drawing relies on to index the bone list without a check.
            if (sd.bone < 0) {
                warn("slot \"" + sd.name + "\": unknown bone \"" + bone + "\"; left out");
                continue;
            }
            if (d.findSlot(sd.name) >= 0) {
                warn("slot \"" + sd.name + "\" listed twice; the second is left out");
                continue;
            }
            std::string att = str(s, "attachment");
            // The name gets an id even though no skin has been read yet, so a name that no skin
            // defines is not reported; such a slot simply finds no attachment.
            sd.attachment = att.empty() ? -1 : d.internAttachment(att);
            // The result is ignored on purpose: a bad colour is logged and the slot keeps its
            // default one.
            color(s, "color", sd.color, "slot \"" + sd.name + "\"");
            d.slots.push_back(std::move(sd));
        }
        return true;
    }

    void readSkins(const json& root, SkeletonData& d) {
        // Added before anything else so that it is at index 0 even when the file has no skins or
        // lists it later. Skeleton starts with that entry and falls back to it for attachments
        // that another skin lacks.
        d.skins.push_back(Skin{"default", {}});
        auto it = root.find("skins");
        if (it == root.end()) return;
        if (!it->is_object()) {
            warn("\"skins\" is not an object");
            return;
        }
        for (auto& [skinName, slots] : it->items()) {
            Skin* skin = nullptr;
            if (skinName == "default") {
                skin = &d.skins[0];
            } else {
                d.skins.push_back(Skin{skinName, {}});
                // Fetched after the push, because growing the vector may move the skins. The
                // pointer is used just until the next skin is added.
                skin = &d.skins.back();
            }
            if (!slots.is_object()) {
                warn("skin \"" + skinName + "\" is not an object");
                continue;
            }
            for (auto& [slotName, atts] : slots.items()) {
                int slot = d.findSlot(slotName);
                if (slot < 0 || !atts.is_object()) {
                    warn("skin \"" + skinName + "\": unknown slot \"" + slotName + "\"");
                    continue;
                }
                for (auto& [attName, a] : atts.items()) {
                    if (!a.is_object()) {
                        warn("skin \"" + skinName + "\": attachment \"" + attName + "\" is not an object");
                        continue;
                    }
                    AttachmentData ad;
                    ad.name = attName;
                    // Without an image path, the attachment's own name is used as the path.
                    ad.image = str(a, "image", attName);
                    ad.x = num(a, "x", 0);
                    ad.y = num(a, "y", 0);
                    ad.rotation = num(a, "rotation", 0);
                    ad.scaleX = num(a, "scaleX", 1);
                    ad.scaleY = num(a, "scaleY", 1);
                    // A size of 0 means that it is taken from the picture when drawing; negative
                    // sizes are treated the same way.
                    ad.width = std::max(0.0f, num(a, "width", 0));
                    ad.height = std::max(0.0f, num(a, "height", 0));
                    // The pivot is a fraction of the size. Anything but exactly two numbers is
                    // ignored without a warning, and the default stays.
                    if (auto p = a.find("pivot"); p != a.end() && p->is_array() && p->size() == 2 &&
                                                  (*p)[0].is_number() && (*p)[1].is_number())
                        ad.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
                    color(a, "color", ad.color, "attachment \"" + attName + "\"");
                    // Slots and keys that use the same name get this same id, so a slot's current
                    // id can be looked up in whichever skin is active. The map key joins slot and
                    // id, so one name can stand for different pictures on different slots.
                    int id = d.internAttachment(attName);
                    skin->attachments[Skin::key(slot, id)] = std::move(ad);
                }
            }
        }
    }

    // Declares events with their default values; an entry that is not an object still declares the
    // name, with the defaults of EventData. A section of the wrong type is skipped without a
    // warning.
    void readEvents(const json& root, SkeletonData& d) {
        auto it = root.find("events");
        if (it == root.end() || !it->is_object()) return;
        for (auto& [name, e] : it->items()) {
            EventData ed;
            ed.name = name;
            if (e.is_object()) {
                ed.intValue = int(num(e, "int", 0));
                ed.floatValue = num(e, "float", 0);
                ed.stringValue = str(e, "string");
            }
            d.events.push_back(std::move(ed));
        }
    }

    // An unknown curve name is treated as linear, without a warning.
    static KeyCurve curve(const json& k) {
        std::string c = str(k, "curve", "linear");
        if (c == "stepped") return KeyCurve::Stepped;
        if (c == "smooth") return KeyCurve::Smooth;
        return KeyCurve::Linear;
    }

    // Reads a list of keys; `fill` reads the values of one key and returns false if it is bad.
    template <class F>
    bool keys(const json& list, const std::string& where, Timeline& tl, F&& fill) {
        // An empty list is refused, so a timeline that is kept has at least one key; the callers
        // rely on this when they read the last key for the duration.
        if (!list.is_array() || list.empty()) {
            warn(where + ": needs a list of keys");
            return false;
        }
        for (auto& k : list) {
            if (!k.is_object()) {
                warn(where + ": a key is not an object");
                return false;
            }
            Keyframe kf;
            // Negative times are moved to 0, so keys at -1 and 0 end up sharing a time and the one
            // listed later takes effect.
            kf.time = std::max(0.0f, num(k, "time", 0));
            kf.curve = curve(k);
            // One bad key drops its whole timeline, not just that key; the animation's other
            // timelines are kept.
            if (!fill(k, kf)) return false;
            tl.keys.push_back(kf);
        }
        // Keys may be listed in any order, but sampling needs them sorted. The stable sort keeps
        // the file order among equal times, which decides which of them wins.
        std::stable_sort(tl.keys.begin(), tl.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        return true;
    }

    // Builds each animation from its bone timelines, slot timelines and events, all storing
    // indices instead of names. Unknown targets and kinds are logged and skipped, so an animation
    // can load with just part of its movement.
    void readAnimations(const json& root, SkeletonData& d) {
        auto it = root.find("animations");
        if (it == root.end()) return;
        if (!it->is_object()) {
            warn("\"animations\" is not an object");
            return;
        }
        for (auto& [name, a] : it->items()) {
            Animation anim;
            anim.name = name;
            std::string where = "animation \"" + name + "\"";
            if (!a.is_object()) {
                warn(where + " is not an object");
                continue;
            }
            // Collects the latest time over all kept timelines and events, which becomes the
            // duration when the file gives none.
            float last = 0;
            if (auto bones = a.find("bones"); bones != a.end() && bones->is_object()) {
                for (auto& [boneName, tls] : bones->items()) {
                    int bone = d.findBone(boneName);
                    if (bone < 0 || !tls.is_object()) {
                        warn(where + ": unknown bone \"" + boneName + "\"");
                        continue;
                    }
                    for (auto& [kind, list] : tls.items()) {
                        Timeline tl;
                        tl.target = bone;
                        std::string w = where + " bone \"" + boneName + "\" " + kind;
                        bool ok = false;
                        if (kind == "rotate") {
                            tl.kind = TimelineKind::Rotate;
                            ok = keys(list, w, tl, [](const json& k, Keyframe& kf) {
                                // "angle" is preferred and "value" is accepted in its place; with
                                // neither, the key means no turn from the setup pose.
                                kf.v[0] = num(k, "angle", num(k, "value", 0));
                                return true;
                            });
                        } else if (kind == "translate" || kind == "scale") {
                            tl.kind = kind == "scale" ? TimelineKind::Scale : TimelineKind::Translate;
                            // A missing axis must change nothing. Scale keys multiply, so their
                            // neutral value is 1, while translate keys add, so theirs is 0: a
                            // scale key with just "x": 2 gives (2, 1).
                            float def = kind == "scale" ? 1.0f : 0.0f;
                            ok = keys(list, w, tl, [def](const json& k, Keyframe& kf) {
                                kf.v[0] = num(k, "x", def);
                                kf.v[1] = num(k, "y", def);
                                return true;
                            });
                        } else {
                            warn(where + ": unknown bone timeline \"" + kind + "\"");
                        }
                        if (ok) {
                            // The keys are sorted by now, so the last one has the greatest time.
                            last = std::max(last, tl.keys.back().time);
                            anim.timelines.push_back(std::move(tl));
                        }
                    }
                }
            }
            if (auto slots = a.find("slots"); slots != a.end() && slots->is_object()) {
                for (auto& [slotName, tls] : slots->items()) {
                    int slot = d.findSlot(slotName);
                    if (slot < 0 || !tls.is_object()) {
                        warn(where + ": unknown slot \"" + slotName + "\"");
                        continue;
                    }
                    for (auto& [kind, list] : tls.items()) {
                        Timeline tl;
                        tl.target = slot;
                        std::string w = where + " slot \"" + slotName + "\" " + kind;
                        bool ok = false;
                        if (kind == "color") {
                            tl.kind = TimelineKind::Color;
                            ok = keys(list, w, tl, [&](const json& k, Keyframe& kf) {
                                Color c;
                                // A colour that cannot be read makes the key bad, and with it this
                                // colour timeline; a slot's setup colour is treated more gently
                                // and falls back to its default.
                                if (!color(k, "color", c, w)) return false;
                                // The four channels go into the key's general value array in the
                                // order r, g, b, a, which whoever applies colour keys has to
                                // follow.
                                kf.v[0] = c.r, kf.v[1] = c.g, kf.v[2] = c.b, kf.v[3] = c.a;
                                return true;
                            });
                        } else if (kind == "attachment") {
                            tl.kind = TimelineKind::Attachment;
                            ok = keys(list, w, tl, [&](const json& k, Keyframe& kf) {
                                // Names cannot be blended, so whatever curve the file gives is
                                // replaced and each name holds until the next key.
                                kf.curve = KeyCurve::Stepped;
                                auto n = k.find("name");
                                // A null, empty or missing name leaves the key's default, which is
                                // how a key takes the picture away. Other names get an id here
                                // even when no skin has defined them.
                                if (n != k.end() && n->is_string() && !n->get<std::string>().empty())
                                    kf.name = d.internAttachment(n->get<std::string>());
                                return true;
                            });
                        } else if (kind == "visible") {
                            tl.kind = TimelineKind::Visible;
                            ok = keys(list, w, tl, [](const json& k, Keyframe& kf) {
                                // Visibility is on or off, so in-between values must not arise.
                                kf.curve = KeyCurve::Stepped;
                                auto v = k.find("visible");
                                // Just an explicit false hides the slot; a missing or non-boolean
                                // value counts as visible.
                                kf.v[0] = v == k.end() || !v->is_boolean() || v->get<bool>() ? 1.0f : 0.0f;
                                return true;
                            });
                        } else {
                            warn(where + ": unknown slot timeline \"" + kind + "\"");
                        }
                        if (ok) {
                            last = std::max(last, tl.keys.back().time);
                            anim.timelines.push_back(std::move(tl));
                        }
                    }
                }
            }
            if (auto evs = a.find("events"); evs != a.end() && evs->is_array()) {
                for (auto& e : *evs) {
                    std::string en = e.is_object() ? str(e, "name") : "";
                    // An entry that is not an object is given an empty name, so it normally ends
                    // in the warning below.
                    int idx = d.findEvent(en);
                    if (idx < 0) {
                        // An event used but not declared is declared with empty values.
                        if (en.empty()) {
                            warn(where + ": an event key without a name");
                            continue;
                        }
                        // It joins the skeleton's shared list, so later keys with this name, in
                        // this or another animation, find the same index.
                        d.events.push_back(EventData{en, 0, 0, {}});
                        idx = int(d.events.size()) - 1;
                    }
                    // Taken after the possible push above, which may move the list and would leave
                    // an earlier reference dangling.
                    const EventData& ed = d.events[size_t(idx)];
                    EventKey k;
                    k.time = std::max(0.0f, num(e, "time", 0));
                    k.event = idx;
                    // Values not given by the key come from the declaration: an event declared
                    // with int 3 passes 3 on, unless the key has its own "int".
                    k.intValue = int(num(e, "int", float(ed.intValue)));
                    k.floatValue = num(e, "float", ed.floatValue);
                    k.stringValue = str(e, "string", ed.stringValue);
                    last = std::max(last, k.time);
                    anim.events.push_back(std::move(k));
                }
                // Events at the same time stay in file order.
                std::stable_sort(anim.events.begin(), anim.events.end(),
                                 [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
            }
            // A given duration wins even when it is shorter or longer than the keys, for example
            // to hold the last pose before a loop. With a last key at 1.2, a duration of 2 is
            // kept, while -1 falls back to 1.2.
            anim.duration = num(a, "duration", last);
            if (!(anim.duration >= 0)) anim.duration = last;
            if (d.findAnimation(name)) {
                warn(where + " listed twice; the second is left out");
                continue;
            }
            d.animations.push_back(std::move(anim));
        }
    }

    // A view and a reference, so the reader must not outlive the caller's source text and log;
    // fromJson uses it within a single call.
    std::string_view source_;
    Log& log_;
};

}  // namespace

// Gives null when the text is not a JSON object or when its bones or slot list are refused, with
// the reason logged under `source`. That name also becomes the skeleton's name when the file has
// none.
std::shared_ptr<SkeletonData> SkeletonData::fromJson(std::string_view text, std::string_view source, Log& log) {
    return Reader(source, log).read(text);
}

}  // namespace eng
