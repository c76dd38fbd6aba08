#include "shell/home_button.h"

#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

std::optional<HomeButtonLayout> homeButtonLayout(std::string_view scene, HomeButtonCorner corner) {
    if (corner == HomeButtonCorner::Custom) return std::nullopt;
    bool right = corner == HomeButtonCorner::Right;
    if (scene.find("Portrait") != std::string_view::npos)
        return HomeButtonLayout{{right ? 1.0f : 0.0f, 1}, 1.3671f, {right ? -138.0f : 134.0f, -340}};
    if (scene.find("Landscape") != std::string_view::npos)
        return HomeButtonLayout{{right ? 1.0f : 0.0f, 1}, 2.4f, {right ? -277.0f : 277.0f, -531}};
    return std::nullopt;
}

eng::Object* makeHomeButton(eng::Engine& engine, eng::Object* layer) {
    eng::Object* b = engine.create("scene-home-btn", layer);
    if (layer) b->setSiblingIndex(0);
    auto* rt = b->add<eng::RectTransform>();
    rt->setAnchor({0, 1});
    rt->setSizeDelta({HOME_BUTTON_SIZE, HOME_BUTTON_SIZE});
    auto* img = b->add<eng::Image>();
    img->setSprite(eng::Sprite::load(engine, "Pictures/UI/home"));
    img->setPreserveAspect(true);
    auto* button = b->add<eng::Button>();
    button->setPressedScale(0.92f);
    return b;
}
