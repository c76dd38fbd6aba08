#include "engine/input/pointer2d.h"

#include <algorithm>
#include <optional>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderable.h"

namespace eng {

namespace {

struct SortKey {
    int layer = sorting::Default;
    int order = 0;
};

// The front-most renderer on an object or below it.
std::optional<SortKey> sortKeyOf(const Object& o) {
    std::optional<SortKey> best;
    auto consider = [&](const Renderable* r) {
        SortKey k{r->sortingLayer(), r->sortingOrder()};
        if (!best || k.layer > best->layer || (k.layer == best->layer && k.order > best->order)) best = k;
    };
    for (auto* r : o.getAll<Renderable>()) consider(r);
    if (!best)
        for (auto* r : o.getAllInChildren<Renderable>()) consider(r);
    return best;
}

}  // namespace

Vec2 PointerEvents2D::screenToWorld(Vec2 screen) const {
    if (toWorld_) return toWorld_(screen);
    if (Camera* cam = Camera::main(engine_)) return cam->screenToWorld(screen).xy();
    float h = float(std::max(1, engine_.screenHeight()));
    float w = float(std::max(1, engine_.screenWidth()));
    float ppu = h / 10.0f;
    return {(screen.x - w * 0.5f) / ppu, (screen.y - h * 0.5f) / ppu};
}

Collider2D* PointerEvents2D::pick(Vec2 world) {
    Physics2D* phys = engine_.findSystem<Physics2D>();
    if (!phys) return nullptr;
    std::vector<Collider2D*> found = phys->overlapPointAll(world, mask_);
    std::erase_if(found, [](Collider2D* c) { return c->object().destroying() || !c->isActiveAndEnabled(); });
    if (found.empty()) return nullptr;
    struct Entry {
        Collider2D* c;
        SortKey key;
        float z;
    };
    std::vector<Entry> list;
    for (Collider2D* c : found) list.push_back({c, sortKeyOf(c->object()).value_or(SortKey{}), c->object().position().z});
    // overlapPointAll already orders by z then recency; keep that among equal sort keys.
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.key.layer != b.key.layer) return a.key.layer > b.key.layer;
        return a.key.order > b.key.order;
    });
    return list.front().c;
}

Collider2D* PointerEvents2D::pressedBy(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.pressed.get();
}

void PointerEvents2D::send(Kind kind, Collider2D* c, const PointerEvent2D& base) {
    if (!c) return;
    PointerEvent2D e = base;
    e.collider = c;
    std::vector<std::pair<Ref<Component>, PointerListener2D*>> targets;
    auto gather = [&](Object& o) {
        for (auto& comp : o.components())
            if (auto* l = dynamic_cast<PointerListener2D*>(comp.get())) targets.emplace_back(comp.get(), l);
    };
    gather(c->object());
    if (Rigidbody2D* rb = c->attachedRigidbody(); rb && &rb->object() != &c->object()) gather(rb->object());
    for (auto& target : targets) {
        Component* comp = target.first.get();
        PointerListener2D* l = target.second;  // a named variable: clang 14 cannot capture a structured binding
        if (!comp || !comp->isActiveAndEnabled()) continue;
        switch (kind) {
            case Kind::Down: engine_.guarded(comp, "onPointerDown2D", [&] { l->onPointerDown2D(e); }); break;
            case Kind::Up: engine_.guarded(comp, "onPointerUp2D", [&] { l->onPointerUp2D(e); }); break;
            case Kind::UpAsButton: engine_.guarded(comp, "onPointerUpAsButton2D", [&] { l->onPointerUpAsButton2D(e); }); break;
            case Kind::Drag: engine_.guarded(comp, "onPointerDrag2D", [&] { l->onPointerDrag2D(e); }); break;
            case Kind::Enter: engine_.guarded(comp, "onPointerEnter2D", [&] { l->onPointerEnter2D(e); }); break;
            case Kind::Exit: engine_.guarded(comp, "onPointerExit2D", [&] { l->onPointerExit2D(e); }); break;
            case Kind::Over: engine_.guarded(comp, "onPointerOver2D", [&] { l->onPointerOver2D(e); }); break;
        }
    }
}

void PointerEvents2D::handle(int id, Vec2 screen, bool down, bool held, bool up, bool cancel) {
    // Listeners may destroy objects or reload the scene: look the pointer up again after each send.
    auto ptr = [&]() -> Pointer& { return pointers_[id]; };
    Vec2 world = screenToWorld(screen);
    PointerEvent2D e{id, screen, world, ptr().known ? world - ptr().lastWorld : Vec2{}, {}};
    ptr().lastWorld = world;
    ptr().known = true;
    bool leaving = (up || cancel) && id >= 0;  // a lifted finger is nowhere
    Ref<Collider2D> hit = pick(world);

    // A lifted finger leaves its object after the release.
    Ref<Collider2D> before = ptr().hover;
    if (!leaving && before.get() != hit.get()) {
        ptr().hover = hit;
        send(Kind::Exit, before.get(), e);
        send(Kind::Enter, hit.get(), e);
    }
    if (down) {
        if (hit) {
            ptr().pressed = hit;
            send(Kind::Down, hit.get(), e);
        }
    } else if (held && !up && !cancel) {
        send(Kind::Drag, ptr().pressed.get(), e);
    }
    if (up || cancel) {
        Ref<Collider2D> pressed = ptr().pressed;
        ptr().pressed = nullptr;
        if (pressed) {
            send(Kind::Up, pressed.get(), e);
            if (!cancel && pressed && hit.get() == pressed.get()) send(Kind::UpAsButton, pressed.get(), e);
        }
    }
    if (leaving) {
        Ref<Collider2D> last = ptr().hover;
        pointers_.erase(id);
        send(Kind::Exit, last.get(), e);
        return;
    }
    if (Collider2D* h = ptr().hover.get()) send(Kind::Over, h, e);
}

void PointerEvents2D::phase(Phase ph) {
    if (ph != Phase::Pointer || !enabled_) return;
    Input* input = engine_.findSystem<Input>();
    if (!input) return;
    std::vector<Touch> touches = input->touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began: handle(t.fingerId, t.position, true, false, false, false); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: handle(t.fingerId, t.position, false, true, false, false); break;
            case TouchPhase::Ended: handle(t.fingerId, t.position, false, false, true, false); break;
            case TouchPhase::Canceled: handle(t.fingerId, t.position, false, false, false, true); break;
        }
    }
    Vec2 m = input->mousePosition();
    bool pressed = input->mousePressed(0), held = input->mouseHeld(0), released = input->mouseReleased(0);
    if (!mouseSeen_ && (pressed || held || released || m != Vec2{0, 0})) mouseSeen_ = true;
    if (mouseSeen_) handle(-1, m, pressed, held, released, false);
}

}  // namespace eng
