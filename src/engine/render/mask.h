#pragma once
// Masks that work in every renderer: marks are written into the alpha of a streaming copy of each
// masked sprite's picture (no custom blend modes). A sprite renderer with maskInteraction
// VisibleOutsideMask is hidden under marks (dust wiped away); VisibleInsideMask is shown only there.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace eng {

class SpriteRenderer;

// A mark: a soft-edged circle, or the alpha of a sprite, on its object's transform.
class MaskMark : public Copyable<MaskMark> {
public:
    // Circle radius in world units (before the object's scale), used when no sprite is set.
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; ++version_; }
    // 0: hard edge; 1: fades from the centre.
    float softness() const { return softness_; }
    void setSoftness(float s) { softness_ = s; ++version_; }
    // Marks with a sprite use its alpha (above `alphaCutoff`) as the shape.
    const Sprite& sprite() const { return sprite_; }
    void setSprite(Sprite s) { sprite_ = std::move(s); ++version_; }
    float alphaCutoff() const { return cutoff_; }
    void setAlphaCutoff(float c) { cutoff_ = c; ++version_; }
    // When set, only masked renderers inside this object's hierarchy are marked; otherwise all.
    const Ref<Object>& scope() const { return scope_; }
    void setScope(Object* o) { scope_ = Ref<Object>(o); ++version_; }
    void remapRefs(const CopyMap& m) override { m.remap(scope_); }

    // Bumped on any change that needs a redraw of the masks.
    uint64_t version() const { return version_; }

    // Stamped once for good: the masked pictures keep its mark after it has gone, and the mark's
    // object goes by itself once it has been stamped (or after a few frames if no picture took it),
    // so that rubbing for minutes costs no more a frame than rubbing for a second.
    bool stampOnce() const { return stampOnce_; }
    void setStampOnce(bool s) { stampOnce_ = s; }
    // Set by a masked picture that kept it.
    void markStamped() const { stamped_ = true; }
    bool stamped() const { return stamped_; }
    void update() override;

private:
    float radius_ = 0.5f, softness_ = 0.2f, cutoff_ = 0.1f;
    bool stampOnce_ = false;
    mutable bool stamped_ = false;
    int frames_ = 0;
    Sprite sprite_;
    Ref<Object> scope_;
    uint64_t version_ = 1;
};

// The masked copy of one sprite renderer's picture (owned by the renderer).
class MaskedPicture {
public:
    explicit MaskedPicture(SpriteRenderer& owner) : owner_(owner) {}
    // Brings the copy up to date with the marks now present; the sprite to draw (the original when
    // nothing is masked yet).
    const Sprite& update(const Sprite& original, bool inside);
    // The sprite last brought up to date (the original when nothing is masked yet).
    const Sprite& current(const Sprite& original) const { return masked_.valid() ? masked_ : original; }
    // Fraction 0..1 of the picture's opaque pixels now hidden (outside mode) or shown (inside).
    float maskedFraction() const;

private:
    struct Seen {
        const MaskMark* mark;
        std::shared_ptr<Lifetime> life;
        Mat4 relative;  // mark to the renderer's local space when stamped
        uint64_t version;
    };
    void rebuild(const Sprite& original, bool inside);
    // `keep` also folds the mark into keptAlpha_ (a mark stamped for good).
    void stamp(const MaskMark& m, const Mat4& markToLocal, bool inside, bool keep = false);
    SpriteRenderer& owner_;
    Sprite source_;
    Sprite masked_;
    std::vector<uint8_t> baseAlpha_;
    // What a rebuild starts from: the picture's alpha with the marks stamped for good.
    std::vector<uint8_t> keptAlpha_;
    bool inside_ = false;
    std::vector<Seen> seen_;
    // Marks stamped for good that are still alive (so that they are kept only once).
    std::vector<std::pair<const MaskMark*, std::shared_ptr<Lifetime>>> kept_;
};

}  // namespace eng
