#include "minigames/scene_parts.h"

#include <algorithm>

#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"

namespace minigames {

eng::Object* sprite(eng::Engine& e, const std::string& name, const char* picture, eng::Vec3 pos, float scale,
                    int order, eng::Object* parent) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(pos);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture));
    sr->setSortingOrder(order);
    return o;
}

eng::Object* backdrop(eng::Engine& e, const Backdrop& b) {
    eng::Object* bg = sprite(e, b.name, b.picture, {0, 0, b.z}, 1.0f, 0);
    auto* sr = bg->get<eng::SpriteRenderer>();
    sr->setSortingLayerName("Background");
    if (sr->sprite().valid()) {
        eng::Vec2 size = sr->drawnSize();
        bg->setLocalScale(std::max(b.cover.x / std::max(size.x, 0.01f), b.cover.y / std::max(size.y, 0.01f)));
    }
    eng::Object* ground = e.create(b.groundName);
    ground->setPosition({0, b.groundY, b.z});
    ground->setLocalScale(eng::Vec3{30, b.groundHeight, 1});
    auto* gsr = ground->add<eng::SpriteRenderer>();
    gsr->setSprite(eng::shapes::roundedRectSprite(100, 100, 1, b.ground));
    gsr->setSortingLayerName("Background");
    gsr->setSortingOrder(-1);
    return bg;
}

}  // namespace minigames
