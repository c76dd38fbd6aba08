#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng {

std::vector<RaycastResult> EventSystem::raycastAll(Vec2 screen) {
    // Canvases in drawing order: through cameras (by camera depth) first, then screen space.
    struct C {
        Canvas* canvas;
        int pass;
        float camDepth;
        int layer, order, creation;
    };
    std::vector<C> canvases;
    for (Canvas* c : engine_.findComponents<Canvas>()) {
        if (!c->enabled() || !c->isRootCanvas()) continue;
        Camera* cam = c->worldCamera();
        bool screenSpace = c->drawsInScreenSpace();
        if (!screenSpace && c->renderMode() == RenderMode::WorldSpace && !cam) cam = Camera::main(engine_);
        if (!screenSpace && (!cam || !cam->isActiveAndEnabled())) continue;
        canvases.push_back({c, screenSpace ? 1 : 0, cam && !screenSpace ? cam->depth() : 0, c->sortingLayer(),
                            c->sortingOrder(), c->object().creationIndex()});
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const C& a, const C& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.camDepth != b.camDepth) return a.camDepth < b.camDepth;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.creation < b.creation;
    });
    std::vector<RaycastResult> hits;
    std::vector<Canvas::Item> items;
    int seq = 0;
    for (auto& c : canvases) {
        items.clear();
        c.canvas->collect(items);
        for (auto& it : items) {
            ++seq;
            Graphic* g = it.graphic;
            if (!it.raycastable || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
            if (it.clipped && !it.clip.contains(screen)) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            Vec2 local;
            if (!rt->screenToLocal(screen, local) || !rt->rect().contains(local)) continue;
            hits.push_back({g, &g->object(), c.canvas, seq, g->object().transformPoint({local.x, local.y, 0})});
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    return hits;
}

bool EventSystem::isPointerOverUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.hovered.get() != nullptr;
}

PointerEvent EventSystem::makeEvent(int id, Pointer& p, Vec2 pos, const RaycastResult* hit) {
    PointerEvent e;
    e.pointerId = id;
    e.position = pos;
    e.delta = pos - p.lastPosition;
    e.pressPosition = p.pressPosition;
    e.pressed = p.pressed.get();
    e.current = hit ? hit->object : nullptr;
    e.worldPosition = hit ? hit->worldPosition : Vec3{};
    e.dragging = p.dragging;
    e.camera = hit && hit->graphic->rectTransform() ? hit->graphic->rectTransform()->eventCamera() : p.camera;
    return e;
}

namespace {

// The nearest handler object from `start` up, or null.
template <class H>
Object* handlerObject(Object* start) {
    Object* owner = nullptr;
    EventSystem::findHandler<H>(start, &owner);
    return owner;
}

template <class H, class F>
void send(Object* target, F&& call) {
    if (!target || !target->activeInHierarchy()) return;
    for (auto& c : target->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) {
                Component* comp = c.get();
                comp->engine().guarded(comp, "pointer event", [&] { call(*h); });
            }
}

}  // namespace

void EventSystem::hover(int, Pointer& p, Object* target, PointerEvent& e) {
    Object* old = p.hovered.get();
    if (old == target) return;
    // Exit what is no longer under the pointer, then enter the new chain (shared ancestors stay).
    auto chain = [](Object* o) {
        std::vector<Object*> v;
        for (; o; o = o->parent()) v.push_back(o);
        return v;
    };
    std::vector<Object*> oldChain = chain(old), newChain = chain(target);
    for (Object* o : oldChain)
        if (std::find(newChain.begin(), newChain.end(), o) == newChain.end())
            send<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.onPointerExit(e); });
    for (Object* o : newChain)
        if (std::find(oldChain.begin(), oldChain.end(), o) == oldChain.end())
            send<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.onPointerEnter(e); });
    p.hovered = Ref<Object>(target);
}

void EventSystem::press(int id, Vec2 pos) {
    Pointer& p = pointers_[id];
    auto hits = raycastAll(pos);
    const RaycastResult* hit = hits.empty() ? nullptr : &hits.front();
    Object* current = hit ? hit->object : nullptr;
    p.lastPosition = pos;
    p.pressPosition = pos;
    p.down = true;
    p.dragging = false;
    p.eligibleForClick = true;
    p.camera = hit && hit->graphic->rectTransform() ? hit->graphic->rectTransform()->eventCamera() : nullptr;
    PointerEvent e = makeEvent(id, p, pos, hit);
    hover(id, p, current, e);
    Object* downObj = handlerObject<PointerDownHandler>(current);
    Object* clickObj = handlerObject<PointerClickHandler>(current);
    p.clickTarget = Ref<Object>(clickObj);
    p.pressed = Ref<Object>(downObj ? downObj : clickObj);
    p.dragTarget = Ref<Object>(handlerObject<DragHandler>(current));
    e.pressed = p.pressed.get();
    if (downObj) send<PointerDownHandler>(downObj, [&](PointerDownHandler& h) { h.onPointerDown(e); });
    // A drag handler that is not the pressed element hears of the press too (scroll views stop).
    if (Object* d = p.dragTarget.get(); d && d != downObj)
        send<PointerDownHandler>(d, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void EventSystem::move(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    bool fresh = false;
    if (it == pointers_.end()) {
        if (id != -1) return;
        it = pointers_.emplace(id, Pointer{}).first;
        it->second.lastPosition = pos;
        fresh = true;
    }
    Pointer& p = it->second;
    if (pos == p.lastPosition && !p.down && !fresh) return;
    auto hits = raycastAll(pos);
    const RaycastResult* hit = hits.empty() ? nullptr : &hits.front();
    PointerEvent e = makeEvent(id, p, pos, hit);
    hover(id, p, hit ? hit->object : nullptr, e);
    if (p.down) {
        Object* d = p.dragTarget.get();
        if (!p.dragging && d && (pos - p.pressPosition).length() >= dragThreshold_) {
            p.dragging = true;
            e.dragging = true;
            send<BeginDragHandler>(d, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
            // Dragging something else cancels the press.
            if (Object* pr = p.pressed.get(); pr && pr != d) {
                send<PointerUpHandler>(pr, [&](PointerUpHandler& h) { h.onPointerUp(e); });
                p.pressed = nullptr;
                p.eligibleForClick = false;
            }
        }
        if (p.dragging && d && pos != p.lastPosition) send<DragHandler>(d, [&](DragHandler& h) { h.onDrag(e); });
    }
    p.lastPosition = pos;
}

void EventSystem::release(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || !it->second.down) return;
    move(id, pos);
    Pointer& p = it->second;
    auto hits = raycastAll(pos);
    const RaycastResult* hit = hits.empty() ? nullptr : &hits.front();
    PointerEvent e = makeEvent(id, p, pos, hit);
    Object* pressed = p.pressed.get();
    if (pressed) send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    Object* clickNow = handlerObject<PointerClickHandler>(hit ? hit->object : nullptr);
    if (p.eligibleForClick && clickNow && clickNow == p.clickTarget.get())
        send<PointerClickHandler>(clickNow, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    if (p.dragging)
        if (Object* d = p.dragTarget.get()) send<EndDragHandler>(d, [&](EndDragHandler& h) { h.onEndDrag(e); });
    p.down = false;
    p.dragging = false;
    p.pressed = nullptr;
    p.clickTarget = nullptr;
    p.dragTarget = nullptr;
    // A lifted finger leaves whatever it was over; the mouse stays where it is.
    if (id != -1) {
        hover(id, p, nullptr, e);
        pointers_.erase(id);
    }
}

void EventSystem::phase(Phase ph) {
    if (ph != Phase::Pointer || !enabled_) return;
    Input* input = engine_.findSystem<Input>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
            case TouchPhase::Began: press(t.fingerId, t.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: move(t.fingerId, t.position); break;
            case TouchPhase::Ended: release(t.fingerId, t.position); break;
            case TouchPhase::Canceled:
                if (auto it = pointers_.find(t.fingerId); it != pointers_.end()) it->second.eligibleForClick = false;
                release(t.fingerId, t.position);
                break;
        }
    }
    Vec2 m = input->mousePosition();
    if (input->mousePressed(0)) press(-1, m);
    else if (pointers_.count(-1) || input->mouseHeld(0)) move(-1, m);
    else if (m != Vec2{0, 0}) move(-1, m);
    if (input->mouseReleased(0)) release(-1, m);
}

}  // namespace eng
