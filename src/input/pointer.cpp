#include "input/pointer.h"

#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"

namespace touchinput {

eng::Vec2 orthographicScreenToWorld(eng::Vec2 screen, int screenW, int screenH, eng::Vec3 cameraPosition,
                                    float orthographicSize, ViewportRect viewport) {
    float vw = viewport.w * float(screenW), vh = viewport.h * float(screenH);
    if (vw <= 0 || vh <= 0) return cameraPosition.xy();
    float nx = (screen.x - viewport.x * float(screenW)) / vw * 2.0f - 1.0f;
    float ny = (screen.y - viewport.y * float(screenH)) / vh * 2.0f - 1.0f;
    float aspect = vw / vh;
    return {cameraPosition.x + nx * orthographicSize * aspect, cameraPosition.y + ny * orthographicSize};
}

eng::Vec2 screenToWorld(eng::Engine& engine, eng::Vec2 screen) {
    if (eng::Camera* cam = eng::Camera::main(engine)) return cam->screenToWorld(eng::Vec3{screen.x, screen.y, 0}).xy();
    // No camera: the design view, 5.4 units above and below the origin.
    return orthographicScreenToWorld(screen, engine.screenWidth(), engine.screenHeight(), {}, 5.4f, {0, 0, 1, 1});
}

eng::Vec2 pointerScreenPosition(eng::Engine& engine) {
    auto& in = engine.system<eng::Input>();
    if (!in.touches().empty()) return in.touches().back().position;
    return in.mousePosition();
}

eng::Vec2 fingerScreenPosition(eng::Engine& engine, int fingerId) {
    auto& in = engine.system<eng::Input>();
    for (const eng::Touch& t : in.touches())
        if (t.fingerId == fingerId) return t.position;
    if (fingerId == MOUSE_FINGER_ID) return in.mousePosition();
    return pointerScreenPosition(engine);
}

bool interfaceElementAt(eng::Engine& engine, eng::Vec2 screen) {
    return engine.system<eng::EventSystem>().isPointerOverUI(screen);
}

eng::Object* colliderObjectAt(eng::Engine& engine, eng::Vec2 world) {
    eng::RaycastHit2D hit = engine.system<eng::Physics2D>().raycast(world, {0, 0}, 0);
    return hit ? hit.object() : nullptr;
}

void emulateMouseFinger(eng::Engine& engine, eng::Vec3& lastTouchPosition, const TouchSink& sink) {
    auto& in = engine.system<eng::Input>();
    if (!in.mousePressed(0) && !in.mouseHeld(0) && !in.mouseReleased(0)) return;
    eng::Vec2 world = screenToWorld(engine, in.mousePosition());
    if (in.mousePressed(0)) {
        lastTouchPosition = {world.x, world.y, 0};
        sink(MOUSE_FINGER_ID, world, eng::TouchPhase::Began);
    }
    if (in.mouseHeld(0)) {
        eng::Vec3 w{world.x, world.y, 0};
        eng::Vec3 d = lastTouchPosition - w;
        if (eng::Vec3::dot(d, d) >= 1e-10f) {
            lastTouchPosition = w;
            sink(MOUSE_FINGER_ID, world, eng::TouchPhase::Moved);
        } else {
            sink(MOUSE_FINGER_ID, lastTouchPosition.xy(), eng::TouchPhase::Stationary);
        }
    }
    if (in.mouseReleased(0)) sink(MOUSE_FINGER_ID, world, eng::TouchPhase::Ended);
}

void forEachTouch(eng::Engine& engine, const std::function<void(const eng::Touch&, eng::Vec2 world)>& fn) {
    // Touches change only when the next frame starts; handlers may queue input meanwhile.
    const std::vector<eng::Touch>& touches = engine.system<eng::Input>().touches();
    for (size_t i = 0; i < touches.size(); ++i) {
        eng::Touch t = touches[i];
        fn(t, screenToWorld(engine, t.position));
    }
}

}  // namespace touchinput
