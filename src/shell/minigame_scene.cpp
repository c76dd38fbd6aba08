#include "shell/minigame_scene.h"

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "shell/leaving/global_back_button.h"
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
    // The shared back button (after the home button, which stays the first child): hidden while the
    // scene has its own home button, it also takes the device's back key.
    eng::Object* back = engine.create("GlobalBackButton", layer);
    auto* rt = back->add<eng::RectTransform>();
    rt->setAnchor({0, 1});
    rt->setSizeDelta({HOME_BUTTON_SIZE, HOME_BUTTON_SIZE});
    rt->setAnchoredPosition({277, -531});
    auto* img = back->add<eng::Image>();
    img->setSprite(eng::Sprite::load(engine, "Pictures/UI/arrow-left"));
    img->setPreserveAspect(true);
    back->setLocalScale(2.4f);
    back->add<eng::Button>()->setPressedScale(0.92f);
    back->add<GlobalBackButton>();
    layer->add<CanvasBaseMinigames>()->position = corner;
    return layer;
}
