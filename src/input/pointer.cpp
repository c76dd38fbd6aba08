#include "input/pointer.h"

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
    // Until a camera component exists: the design camera, 5.4 units half height, at "Main Camera".
    eng::Vec3 at{};
    if (eng::Object* cam = engine.find("Main Camera")) at = cam->position();
    return orthographicScreenToWorld(screen, engine.screenWidth(), engine.screenHeight(), at, 5.4f, {0, 0, 1, 1});
}

eng::Vec2 pointerScreenPosition(eng::Engine& engine) {
    auto& in = engine.system<eng::Input>();
    if (!in.touches().empty()) return in.touches().back().position;
    return in.mousePosition();
}

bool interfaceElementAt(eng::Engine&, eng::Vec2) { return false; }

eng::Object* colliderObjectAt(eng::Engine&, eng::Vec2) { return nullptr; }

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
    // A copy: a handler may feed input or load scenes while we walk.
    std::vector<eng::Touch> touches = engine.system<eng::Input>().touches();
    for (const eng::Touch& t : touches) fn(t, screenToWorld(engine, t.position));
}

}  // namespace touchinput
