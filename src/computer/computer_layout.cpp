#include "computer/computer_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace {

int rowsOf(size_t keys, int perRow) { return int((keys + size_t(perRow) - 1) / size_t(std::max(1, perRow))); }

}  // namespace

float ComputerLayout::bottom(const Board& b, const Arrangement& a) const {
    int rows = rowsOf(b.keys.size(), a.perRow);
    return a.centreY - float(rows) * 0.5f * a.pitch.y - (a.keyHeight - a.pitch.y) * 0.5f - b.bodyPadding.y * 0.5f;
}

float ComputerLayout::width(const Board& b, const Arrangement& a) const {
    int cols = std::min(int(b.keys.size()), a.perRow);
    return float(cols - 1) * a.pitch.x + a.keyHeight * b.keyAspect + b.bodyPadding.x;
}

void ComputerLayout::arrange(Board& b, const Arrangement& a) {
    int n = int(b.keys.size());
    int rows = rowsOf(b.keys.size(), a.perRow);
    float widest = 0;
    for (int i = 0; i < n; ++i) {
        eng::Object* key = b.keys[size_t(i)].get();
        if (!key) continue;
        int row = i / a.perRow, col = i % a.perRow;
        int inRow = std::min(a.perRow, n - row * a.perRow);
        float x = (float(col) - float(inRow - 1) * 0.5f) * a.pitch.x;
        float y = a.centreY + (float(rows - 1) * 0.5f - float(row)) * a.pitch.y;
        key->setLocalPosition({x, y, key->localPosition().z});
        float s = a.keyHeight / b.keyUnits;
        key->setLocalScale(eng::Vec3{s, s, 1});
        widest = std::max(widest, std::abs(x));
    }
    if (eng::Object* body = b.body.get())
        if (auto* r = body->get<eng::SpriteRenderer>()) {
            float keyW = a.keyHeight * b.keyAspect;
            r->setSize({2 * widest + keyW + b.bodyPadding.x, float(rows - 1) * a.pitch.y + a.keyHeight + b.bodyPadding.y});
            body->setLocalPosition({0, a.centreY, 0});
        }
}

void ComputerLayout::fit(eng::Vec2 visible) {
    if (visible.x <= 0 || visible.y <= 0) return;
    bool tall = visible.x / visible.y < TALL_BELOW;
    float scale = 1, lift = 0;
    if (tall) {
        float low = 0, wide = deviceWidth;
        for (auto& b : boards) {
            low = std::min(low, bottom(b, b.tall));
            wide = std::max(wide, width(b, b.tall));
        }
        float height = deviceTop - low;
        scale = std::max(1.0f, std::min(FILL * visible.y / height, FILL * visible.x / wide));
        lift = -(deviceTop + low) * 0.5f * scale;
    }
    if (fitted_ && tall == tall_ && std::abs(scale - scale_) < 1e-4f) return;
    for (auto& b : boards) arrange(b, tall ? b.tall : b.wide);
    object().setLocalScale(scale);
    eng::Vec3 p = object().localPosition();
    object().setLocalPosition({p.x, lift, p.z});
    tall_ = tall;
    scale_ = scale;
    fitted_ = true;
}

void ComputerLayout::lateUpdate() {
    eng::Camera* cam = eng::Camera::main(engine());
    if (!cam) return;
    eng::Rect r = cam->visibleWorldRect();
    eng::Vec2 v{r.w, r.h};
    if (fitted_ && std::abs(v.x - lastVisible_.x) < 1e-3f && std::abs(v.y - lastVisible_.y) < 1e-3f) return;
    lastVisible_ = v;
    fit(v);
}
