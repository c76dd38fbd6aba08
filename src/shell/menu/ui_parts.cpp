#include "shell/menu/ui_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_text.h"

namespace shell::ui {

eng::RectTransform* rect(eng::Engine& e, eng::Object* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 position, eng::Vec2 size) {
    eng::Object* o = e.create(name, parent);
    auto* rt = o->add<eng::RectTransform>();
    rt->setAnchor(anchor);
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return rt;
}

eng::RectTransform* fill(eng::Engine& e, eng::Object* parent, const std::string& name) {
    eng::Object* o = e.create(name, parent);
    auto* rt = o->add<eng::RectTransform>();
    rt->fillParent();
    return rt;
}

eng::Image* image(eng::Object* o, const std::string& picture, eng::Color color) {
    auto* img = o->add<eng::Image>();
    if (!picture.empty()) {
        img->setSprite(eng::Sprite::load(o->engine(), picture));
        img->setPreserveAspect(true);
    }
    img->setColor(color);
    return img;
}

eng::Text* label(eng::Object* o, const std::string& text, float size, eng::Color color, eng::TextAnchor align,
                 bool bold) {
    auto* t = o->add<eng::Text>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(color);
    t->setAlignment(align);
    t->setBestFit(true, int(size * 0.5f), int(size));
    t->setRaycastTarget(false);
    if (bold) t->style().fontStyle = eng::FontStyle::Bold;
    return t;
}

eng::Text* localized(eng::Object* o, const std::string& nameID, float size, eng::Color color, eng::TextAnchor align,
                     bool bold) {
    eng::Text* t = label(o, "", size, color, align, bold);
    o->add<Model::MultilanguageText>()->nameID = nameID;
    return t;
}

eng::Button* button(eng::Object* o, float pressedScale) {
    auto* b = o->add<eng::Button>();
    b->setPressedScale(pressedScale);
    return b;
}

eng::Canvas* overlay(eng::Engine& e, const std::string& name, int sortingOrder) {
    eng::Object* o = e.create(name);
    o->add<eng::RectTransform>();
    auto* c = o->add<eng::Canvas>();
    c->setRenderMode(eng::RenderMode::ScreenSpaceOverlay);
    c->setScaleMode(eng::ScaleMode::ScaleWithScreenSize);
    c->setReferenceResolution({1920, 1080});
    c->setMatchWidthOrHeight(1);
    c->setSortingLayerName("FrontUI");
    c->setSortingOrder(sortingOrder);
    return c;
}

std::string textOr(eng::Engine& e, const std::string& id, const std::string& fallback) {
    auto* m = Model::MultilanguageManager::instance.get();
    if (!m) return fallback;
    try {
        return m->getText(id);
    } catch (const std::exception&) {
        e.log().error("No text \"" + id + "\"");
        return fallback;
    }
}

void FitInParent::update() {
    auto* rt = object().get<eng::RectTransform>();
    if (!rt) return;
    auto* parent = rt->parentRect();
    if (!parent) return;
    eng::Vec2 room = parent->size() * (1 - 2 * margin);
    eng::Vec2 size = rt->size();
    if (size.x <= 0 || size.y <= 0 || room.x <= 0 || room.y <= 0) return;
    float s = std::min({1.0f, room.x / size.x, room.y / size.y});
    // Set only on a change: a still screen is not drawn again.
    if (std::fabs(object().localScale().x - s) > 1e-4f) object().setLocalScale(s);
}

void PressSound::onPointerDown(const eng::PointerEvent&) {
    if (source && clip) source->playOneShot(clip, volume);
}

}  // namespace shell::ui
