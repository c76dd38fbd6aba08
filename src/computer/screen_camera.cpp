#include "computer/screen_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"

namespace computer {

namespace {

// Where screen worlds are built: far from the room, so that no collider of one meets the other.
constexpr eng::Vec3 WORLD_ORIGIN{0, 200, 0};

}  // namespace

void ScreenCamera::awake() {
    camera = object().get<eng::Camera>();
    if (!camera) camera = object().add<eng::Camera>();
}

void ScreenCamera::onDestroy() {
    if (auto* pointers = engine().findSystem<eng::PointerEvents2D>())
        pointers->setLayerMask(pointers->layerMask() | (1u << layer));
}

eng::Camera* ScreenCamera::room() const {
    if (eng::Camera* c = mainCamera.get()) return c;
    return eng::Camera::main(engine());
}

eng::Rect ScreenCamera::litPixels() const {
    eng::Camera* r = room();
    eng::Object* s = screen.get();
    if (!r || !s || !s->activeInHierarchy()) return {};
    float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            eng::Vec3 w = s->transformPoint({screenSize.x * sx, screenSize.y * sy, 0});
            eng::Vec3 p = r->worldToScreen(w);
            lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
            lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
        }
    // Only what lies on the screen can be shown.
    float W = float(engine().screenWidth()), H = float(engine().screenHeight());
    lo_x = std::clamp(lo_x, 0.0f, W), hi_x = std::clamp(hi_x, 0.0f, W);
    lo_y = std::clamp(lo_y, 0.0f, H), hi_y = std::clamp(hi_y, 0.0f, H);
    if (hi_x - lo_x < 1 || hi_y - lo_y < 1) return {};
    return {lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

void ScreenCamera::follow() {
    eng::Camera* cam = camera.get();
    if (!cam) return;
    eng::Rect px = litPixels();
    float W = float(std::max(1, engine().screenWidth())), H = float(std::max(1, engine().screenHeight()));
    eng::Rect vp = px.w > 0 ? eng::Rect{px.x / W, px.y / H, px.w / W, px.h / H} : eng::Rect{};
    // Written only when it moved: nothing changes on screen while the computer stands still.
    if (!(cam->viewport() == vp)) cam->setViewport(vp);
    if (px.w > 0) {
        float size = visibleWidth * 0.5f * px.h / px.w;
        if (std::fabs(cam->orthographicSize() - size) > 1e-5f) cam->setOrthographicSize(size);
    }
}

std::optional<eng::Vec2> ScreenCamera::toScreenWorld(eng::Vec2 roomWorld) const {
    eng::Camera* r = room();
    eng::Camera* cam = camera.get();
    if (!r || !cam) return std::nullopt;
    eng::Rect px = litPixels();
    if (px.w <= 0) return std::nullopt;
    eng::Vec3 p = r->worldToScreen(eng::Vec3{roomWorld.x, roomWorld.y, 0});
    if (!px.contains({p.x, p.y})) return std::nullopt;
    // The viewport may lag the lit screen by a frame while the layout refits: map through the lit
    // screen itself.
    eng::Vec3 centre = cam->object().position();
    float ppu = px.w / visibleWidth;
    return eng::Vec2{centre.x + (p.x - px.center().x) / ppu, centre.y + (p.y - px.center().y) / ppu};
}

eng::Collider2D* ScreenCamera::pick(eng::Vec2 roomWorld) const {
    auto p = toScreenWorld(roomWorld);
    if (!p) return nullptr;
    eng::Physics2D* phys = engine().findSystem<eng::Physics2D>();
    if (!phys) return nullptr;
    for (eng::Collider2D* c : phys->overlapPointAll(*p, eng::LayerMask(1u << layer)))
        if (!c->object().destroying() && c->isActiveAndEnabled()) return c;
    return nullptr;
}

ScreenTouches::Touch ScreenTouches::touchAt(const eng::PointerEvent2D& e, bool withPick) const {
    Touch t;
    t.pointerId = e.pointerId;
    ScreenCamera* sc = screenCamera.get();
    if (!sc) return t;
    if (auto p = sc->toScreenWorld(e.worldPosition)) {
        t.world = *p;
    } else if (auto it = last_.find(e.pointerId); it != last_.end()) {
        t.world = it->second;
    }
    if (withPick) t.collider = sc->pick(e.worldPosition);
    return t;
}

void ScreenTouches::onPointerDown2D(const eng::PointerEvent2D& e) {
    Touch t = touchAt(e, true);
    last_[e.pointerId] = t.world;
    if (onPress) onPress(t);
}

void ScreenTouches::onPointerDrag2D(const eng::PointerEvent2D& e) {
    Touch t = touchAt(e, false);
    last_[e.pointerId] = t.world;
    if (onDrag) onDrag(t);
}

void ScreenTouches::onPointerUp2D(const eng::PointerEvent2D& e) {
    Touch t = touchAt(e, false);
    last_.erase(e.pointerId);
    if (onRelease) onRelease(t);
}

ScreenWorld makeScreenWorld(eng::Engine& e, const Device& device, float visibleWidth, eng::Color background,
                            int layer) {
    ScreenWorld w;
    w.root = e.create("ScreenWorld");
    w.root->setPosition(WORLD_ORIGIN);
    w.root->layer = layer;

    eng::Object* camObject = e.create("ScreenCamera");
    camObject->setPosition({WORLD_ORIGIN.x, WORLD_ORIGIN.y, -10});
    auto* cam = camObject->add<eng::Camera>();
    cam->setCullingMask(1u << layer);
    cam->setBackgroundColor(background);
    cam->setViewport({});
    eng::Camera* room = eng::Camera::main(e);
    cam->setDepth((room ? room->depth() : 0) + 1);
    if (room) room->setCullingMask(room->cullingMask() & ~(1u << layer));

    w.screenCamera = camObject->add<ScreenCamera>();
    w.screenCamera->camera = cam;
    w.screenCamera->screen = device.screen;
    w.screenCamera->screenSize = device.screenSize;
    w.screenCamera->visibleWidth = visibleWidth;
    w.screenCamera->layer = layer;

    // The room's taps never pick the screen's world; the lit screen hands them over instead.
    auto& pointers = e.system<eng::PointerEvents2D>();
    pointers.setLayerMask(pointers.layerMask() & ~(1u << layer));
    if (auto* phys = e.findSystem<eng::Physics2D>()) phys->setLayerName(layer, ScreenCamera::LAYER_NAME);
    auto* area = device.screen->add<eng::BoxCollider2D>();
    area->setSize(device.screenSize);
    w.touches = device.screen->add<ScreenTouches>();
    w.touches->screenCamera = w.screenCamera;
    return w;
}

void setLayerTree(eng::Object* o, int layer) {
    if (!o) return;
    o->layer = layer;
    for (eng::Object* c : o->children()) setLayerTree(c, layer);
}

}  // namespace computer
