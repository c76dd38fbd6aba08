#include "engine/render/mask.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {

bool sameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-4f) return false;
    return true;
}

bool inScope(const MaskMark& mark, const Object& target) {
    Object* scope = mark.scope().get();
    if (!mark.scope().raw()) return true;  // no scope set: every masked renderer
    if (!scope) return false;              // its scope is gone
    return &target == scope || target.isChildOf(scope);
}

}  // namespace

void MaskMark::update() {
    if (!stampOnce_) return;
    // Gone once kept, or after a few frames when no picture took it (outside every picture).
    if (stamped_ || ++frames_ > 3) engine().destroy(&object());
}

const Sprite& MaskedPicture::update(const Sprite& original, bool inside) {
    if (!(original == source_) || !original.texture || inside != inside_) {
        source_ = original;
        masked_ = {};
        seen_.clear();
        kept_.clear();
        inside_ = inside;
    }
    if (!original.valid()) return original;

    Object& self = owner_.object();
    Bounds mine = owner_.bounds();
    Mat4 toLocal = self.worldToLocal();
    std::vector<MaskMark*> marks, once;
    for (MaskMark* m : owner_.engine().findComponents<MaskMark>()) {
        if (!m->enabled() || !inScope(*m, self)) continue;
        (m->stampOnce() ? once : marks).push_back(m);
    }
    std::erase_if(kept_, [](const auto& k) { return !k.second->alive; });
    std::erase_if(once, [&](const MaskMark* m) {
        for (const auto& k : kept_)
            if (k.first == m) return true;
        return false;
    });

    bool rebuildAll = false;
    std::vector<std::pair<MaskMark*, Mat4>> fresh;
    std::vector<bool> stillThere(seen_.size(), false);
    std::unordered_map<const MaskMark*, size_t> index;
    index.reserve(seen_.size());
    for (size_t i = 0; i < seen_.size(); ++i)
        if (seen_[i].life->alive) index[seen_[i].mark] = i;
    for (MaskMark* m : marks) {
        Mat4 rel = toLocal * m->object().localToWorld();
        bool found = false;
        if (auto it = index.find(m); it != index.end()) {
            size_t i = it->second;
            found = true;
            stillThere[i] = true;
            if (!sameMatrix(seen_[i].relative, rel) || seen_[i].version != m->version()) rebuildAll = true;
        }
        if (!found) {
            // Marks far from the picture leave it alone.
            Vec3 p = m->object().position();
            float reach = std::max(m->radius(), m->sprite().valid() ? std::max(m->sprite().size().x, m->sprite().size().y) : 0.0f) *
                          std::max(std::fabs(m->object().lossyScale().x), std::fabs(m->object().lossyScale().y));
            if (p.x + reach < mine.min.x || p.x - reach > mine.max.x || p.y + reach < mine.min.y || p.y - reach > mine.max.y)
                continue;
            fresh.emplace_back(m, rel);
        }
    }
    for (size_t i = 0; i < seen_.size(); ++i)
        if (!stillThere[i]) rebuildAll = true;

    if (!masked_.valid()) {
        if (marks.empty() && once.empty() && !inside) return original;
        // A private copy of the sprite's pixels, whose alpha the marks change.
        int w = int(original.rect.w), h = int(original.rect.h);
        auto copy = Texture::create(w, h);
        copy->setFilter(original.texture->filter());
        const auto& src = original.texture->rgba();
        auto& dst = copy->rgba();
        int W = original.texture->width(), H = original.texture->height();
        int x0 = int(original.rect.x), yTop = H - int(original.rect.y + original.rect.h);
        baseAlpha_.assign(size_t(w) * size_t(h), 0);
        if (src.size() == size_t(W) * size_t(H) * 4)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sx = x0 + x, sy = yTop + y;
                    if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                    const uint8_t* s = &src[(size_t(sy) * size_t(W) + size_t(sx)) * 4];
                    uint8_t* d = &dst[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    std::copy_n(s, 4, d);
                    baseAlpha_[size_t(y) * size_t(w) + size_t(x)] = s[3];
                    if (inside) d[3] = 0;
                }
        keptAlpha_.assign(baseAlpha_.size(), 0);
        if (!inside) keptAlpha_ = baseAlpha_;
        copy->markDirty();
        masked_ = Sprite::create(copy, {0, 0, float(w), float(h)}, original.pivot, original.pixelsPerUnit, original.border);
        seen_.clear();
        rebuildAll = false;
        fresh.clear();
        for (MaskMark* m : marks) fresh.emplace_back(m, toLocal * m->object().localToWorld());
    }
    // Marks for good first: a rebuild starts from them.
    for (MaskMark* m : once) {
        stamp(*m, toLocal * m->object().localToWorld(), inside, true);
        kept_.emplace_back(m, m->lifetime());
        m->markStamped();
    }
    if (rebuildAll) {
        rebuild(original, inside);
        return masked_;
    }
    for (auto& [m, rel] : fresh) {
        stamp(*m, rel, inside);
        seen_.push_back({m, m->lifetime(), rel, m->version()});
    }
    return masked_;
}

void MaskedPicture::rebuild(const Sprite& original, bool inside) {
    auto& px = masked_.texture->rgba();
    for (size_t i = 0; i < keptAlpha_.size(); ++i) px[i * 4 + 3] = keptAlpha_[i];
    masked_.texture->markDirty();
    seen_.clear();
    Object& self = owner_.object();
    Mat4 toLocal = self.worldToLocal();
    for (MaskMark* m : owner_.engine().findComponents<MaskMark>()) {
        if (!m->enabled() || m->stampOnce() || !inScope(*m, self)) continue;
        Mat4 rel = toLocal * m->object().localToWorld();
        stamp(*m, rel, inside);
        seen_.push_back({m, m->lifetime(), rel, m->version()});
    }
    (void)original;
}

void MaskedPicture::stamp(const MaskMark& mark, const Mat4& markToLocal, bool inside, bool keep) {
    Texture& tex = *masked_.texture;
    int w = tex.width(), h = tex.height();
    float ppu = masked_.pixelsPerUnit;
    Vec2 piv{masked_.pivot.x * float(w), masked_.pivot.y * float(h)};
    // Sprite-local units to pixel coordinates (x right, y up from the bottom row).
    auto toPixel = [&](Vec3 l) { return Vec2{l.x * ppu + piv.x, l.y * ppu + piv.y}; };
    Mat4 localToMark = markToLocal.inverse();
    auto& px = tex.rgba();

    // The mark's extent in its own space.
    float ex, ey;
    const Sprite& ms = mark.sprite();
    if (ms.valid()) {
        Rect r = ms.localRect();
        ex = std::max(std::fabs(r.x), std::fabs(r.xMax()));
        ey = std::max(std::fabs(r.y), std::fabs(r.yMax()));
    } else {
        ex = ey = mark.radius();
    }
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    for (Vec3 c : {Vec3{-ex, -ey, 0}, Vec3{ex, -ey, 0}, Vec3{ex, ey, 0}, Vec3{-ex, ey, 0}}) {
        Vec2 p = toPixel(markToLocal.point(c));
        bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y), bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
    }
    int x0 = std::max(0, int(std::floor(bx0))), x1 = std::min(w - 1, int(std::ceil(bx1)));
    int y0 = std::max(0, int(std::floor(by0))), y1 = std::min(h - 1, int(std::ceil(by1)));
    if (x0 > x1 || y0 > y1) return;
    float soft = clamp01(mark.softness());
    float ms_u0 = 0, ms_v0 = 0, ms_u1 = 1, ms_v1 = 1;
    if (ms.valid()) ms.uv(ms_u0, ms_v0, ms_u1, ms_v1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vec3 local{(float(x) + 0.5f - piv.x) / ppu, (float(y) + 0.5f - piv.y) / ppu, 0};
            Vec3 mp = localToMark.point(local);
            float cover;
            if (ms.valid()) {
                Rect r = ms.localRect();
                if (!r.contains(mp.xy())) continue;
                float fu = (mp.x - r.x) / r.w, fv = (mp.y - r.y) / r.h;
                float u = lerp(ms_u0, ms_u1, fu), v = 1.0f - lerp(ms_v1, ms_v0, fv);
                float a = ms.texture->sample(u, v).a;
                cover = a > mark.alphaCutoff() ? 1.0f : 0.0f;
            } else {
                float d = mp.xy().length() / std::max(1e-6f, mark.radius());
                if (d >= 1) continue;
                cover = soft <= 0 || d <= 1 - soft ? 1.0f : (1 - d) / soft;
            }
            if (cover <= 0) continue;
            int row = h - 1 - y;
            size_t i = size_t(row) * size_t(w) + size_t(x);
            uint8_t& a = px[i * 4 + 3];
            if (inside) a = std::max<uint8_t>(a, uint8_t(std::lround(baseAlpha_[i] * cover)));
            else a = uint8_t(std::lround(a * (1 - cover)));
            if (keep && i < keptAlpha_.size()) {
                uint8_t& k = keptAlpha_[i];
                if (inside) k = std::max<uint8_t>(k, uint8_t(std::lround(baseAlpha_[i] * cover)));
                else k = uint8_t(std::lround(k * (1 - cover)));
            }
        }
    tex.markDirty(x0, h - 1 - y1, x1 - x0 + 1, y1 - y0 + 1);
}

float MaskedPicture::maskedFraction() const {
    if (!masked_.valid()) return inside_ ? 0.0f : 0.0f;
    const auto& px = masked_.texture->rgba();
    size_t opaque = 0, masked = 0;
    for (size_t i = 0; i < baseAlpha_.size(); ++i) {
        if (baseAlpha_[i] == 0) continue;
        ++opaque;
        bool hidden = px[i * 4 + 3] * 2 < baseAlpha_[i];
        if (inside_ ? !hidden : hidden) ++masked;
    }
    return opaque ? float(masked) / float(opaque) : 0.0f;
}

}  // namespace eng
