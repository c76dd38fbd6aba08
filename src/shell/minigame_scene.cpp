#include "shell/minigame_scene.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "shell/minigame_base.h"

eng::Camera* makeMainCamera(eng::Engine& engine, float orthographicSize, eng::Color background) {
    eng::Object* cam = engine.create("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 0, -10});
    auto* camera = cam->add<eng::Camera>();
    camera->setOrthographicSize(orthographicSize);
    camera->setBackgroundColor(background);
    return camera;
}

eng::Object* makeMinigameInterface(eng::Engine& engine, HomeButtonCorner corner) {
    eng::Object* layer = engine.create("Canvas");
    layer->add<eng::RectTransform>();
    auto* canvas = layer->add<eng::Canvas>();
    canvas->setScaleMode(eng::ScaleMode::ScaleWithScreenSize);
    // The home button's corner layouts (offsets and scale 2.4) are measured on a 4K reference screen.
    canvas->setReferenceResolution({3840, 2160});
    canvas->setMatchWidthOrHeight(1);
    makeHomeButton(engine, layer);
    layer->add<CanvasBaseMinigames>()->position = corner;
    return layer;
}
