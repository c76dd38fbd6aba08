#include "computer/paint/paint_scene.h"

#include <nlohmann/json.hpp>

#include "computer/paint/game_controller_paint.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/press_target.h"
#include "shell/minigame_scene.h"

namespace paint {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

const char* const kCrayons[] = {"yellow", "green", "blue", "pink", "red", "white"};

// The page and the picture on it (world units).
constexpr float PAGE_X0 = -4.0f, PAGE_X1 = 7.1f, PAGE_Y0 = -4.65f, PAGE_Y1 = 4.65f;

struct Picture {
    std::string name;
    std::vector<std::vector<Vec2>> regions;  // picture pixels, y down
};

// The regions file: {"size": [w, h], "pictures": [{"name", "regions": [[[x, y], ...], ...]}]}.
// A broken file is logged; the pictures then paint only on the page around them.
std::vector<Picture> readRegions(eng::Engine& e, Vec2& size) {
    std::vector<Picture> out;
    auto text = e.resources().loadText(REGIONS);
    if (!text) {
        e.log().error(std::string("Paint regions missing: ") + REGIONS);
        return out;
    }
    try {
        auto j = nlohmann::json::parse(*text);
        size = {j.at("size").at(0).get<float>(), j.at("size").at(1).get<float>()};
        for (const auto& p : j.at("pictures")) {
            Picture pic;
            pic.name = p.at("name").get<std::string>();
            for (const auto& r : p.at("regions")) {
                std::vector<Vec2> poly;
                for (const auto& pt : r) poly.push_back({pt.at(0).get<float>(), pt.at(1).get<float>()});
                if (poly.size() >= 3) pic.regions.push_back(std::move(poly));
            }
            out.push_back(std::move(pic));
        }
    } catch (const std::exception& ex) {
        e.log().error(std::string("Paint regions unreadable (") + ex.what() + ")");
        out.clear();
    }
    return out;
}

// Loads its object's picture the first time the object is shown: ten large line pictures would
// take most of a second to decode when the scene is built, and a child sees one at a time.
class PictureOnShow : public eng::Component {
public:
    std::string path;
    void onEnable() override {
        auto* sr = object().get<eng::SpriteRenderer>();
        if (!sr || sr->sprite().valid() || path.empty()) return;
        sr->setSprite(eng::Sprite::load(engine(), path));
        path.clear();
    }
};

const char* const kFallbackNames[] = {"house", "fish", "flower", "sun", "car", "cat", "tree", "butterfly", "rocket", "boat"};

}  // namespace

void buildPaintScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(255, 226, 196));
    auto& audio = e.system<eng::Audio>();
    Vec2 pageCentre{(PAGE_X0 + PAGE_X1) * 0.5f, (PAGE_Y0 + PAGE_Y1) * 0.5f};
    Vec2 pageSize{PAGE_X1 - PAGE_X0, PAGE_Y1 - PAGE_Y0};

    // The white page under everything painted.
    eng::Object* page = e.create("Page");
    page->setPosition({pageCentre.x, pageCentre.y, 1});
    auto* pageSr = page->add<eng::SpriteRenderer>();
    // A small rounded rectangle stretched with its corners kept: cheap to make.
    pageSr->setSprite(eng::shapes::roundedRectSprite(120, 120, 40, Color::white(), 0, Color::black(), 14));
    pageSr->setDrawMode(eng::SpriteDrawMode::Sliced);
    // Its stretched middle is plain white: nearest sampling draws it the same, much faster.
    if (pageSr->sprite().texture) pageSr->sprite().texture->setFilter(eng::FilterMode::Point);
    pageSr->setSize(pageSize);
    pageSr->setSortingLayerName("Background");
    pageSr->setSortingOrder(0);

    eng::Object* game = e.create("GameControllerPaint");
    game->add<eng::AudioSource>()->playOnAwake = false;
    eng::Object* canvases = e.create("PaintCanvases");
    eng::Object* pictures = e.create("Pictures");

    Vec2 size{1000, 860};
    std::vector<Picture> list = readRegions(e, size);
    if (list.empty())
        for (const char* n : kFallbackNames) list.push_back({n, {}});
    std::vector<eng::Ref<eng::Object>> pictureObjects;
    for (const Picture& pic : list) {
        eng::Object* po = e.create("Picture-" + pic.name, pictures);
        po->setPosition({pageCentre.x, pageCentre.y, 0});
        auto* sr = po->add<eng::SpriteRenderer>();
        po->add<PictureOnShow>()->path = "Pictures/Paint/" + pic.name;
        sr->setSortingLayerName("Background");
        sr->setSortingOrder(PICTURE_ORDER);
        // Every closed area of the drawing, then the page around it, so that nearly every touch on
        // the page paints.
        int k = 0;
        for (const auto& poly : pic.regions) {
            eng::Object* ro = e.create("Region-" + std::to_string(k++), po);
            std::vector<Vec2> local;
            for (Vec2 p : poly) local.push_back({(p.x - size.x * 0.5f) / 100, (size.y * 0.5f - p.y) / 100});
            ro->add<eng::PolygonCollider2D>()->setPoints(std::move(local));
        }
        eng::Object* around = e.create("Page", po);
        around->add<eng::BoxCollider2D>()->setSize(pageSize - Vec2{0.3f, 0.3f});
        po->setActive(false);
        pictureObjects.emplace_back(po);
    }

    auto* controller = game->add<GameControllerPaint>();
    eng::Ref<GameControllerPaint> target(controller);

    // The crayon holder on the left, crayons lying with their tips to the right.
    eng::Object* holder = e.create("CrayonHolder");
    holder->setPosition({-5.9f, -0.25f, -0.5f});
    auto* holderSr = holder->add<eng::SpriteRenderer>();
    holderSr->setSprite(eng::shapes::roundedRectSprite(130, 130, 50, Color::rgba8(255, 255, 255, 230), 5,
                                                       Color::rgba8(230, 200, 170), 10));
    holderSr->setDrawMode(eng::SpriteDrawMode::Sliced);
    if (holderSr->sprite().texture) holderSr->sprite().texture->setFilter(eng::FilterMode::Point);
    holderSr->setSize({3.3f, 7.4f});
    holderSr->setSortingOrder(4);
    for (int i = 0; i < 6; ++i) {
        eng::Object* c = e.create(std::string("Crayon-") + kCrayons[i], holder);
        c->setLocalPosition({0, 2.75f - 1.1f * float(i), -0.1f});
        c->layer = GameControllerPaint::BUTTON_LAYER;
        eng::Object* pictureObj = e.create("picture", c);
        pictureObj->setLocalEuler({0, 0, -90});
        pictureObj->setLocalScale(0.8f);
        auto* sr = pictureObj->add<eng::SpriteRenderer>();
        sr->setSprite(eng::Sprite::load(e, std::string("Pictures/Crayons/") + kCrayons[i]));
        sr->setSortingOrder(6);
        c->add<eng::BoxCollider2D>()->setSize({3.1f, 1.1f});
        auto* press = c->add<PressTarget>();
        press->pop = false;  // the chosen crayon grows instead
        press->onPress = [target, i] {
            if (target) target->changeColor(i);
        };
        controller->crayons.emplace_back(c);
    }

    // The next-picture button, bottom right.
    eng::Object* next = e.create("NextPicture");
    next->setPosition({8.05f, -3.75f, -0.5f});
    next->setLocalScale(0.72f);
    next->layer = GameControllerPaint::BUTTON_LAYER;
    auto* nextSr = next->add<eng::SpriteRenderer>();
    nextSr->setSprite(eng::Sprite::load(e, "Pictures/Paint/next"));
    nextSr->setSortingOrder(8);
    next->add<eng::CircleCollider2D>()->setRadius(1.0f);
    auto* nextSource = next->add<eng::AudioSource>();
    nextSource->playOnAwake = false;
    nextSource->clip = audio.load("Sounds/swish");
    eng::Ref<eng::AudioSource> nextSound(nextSource);
    next->add<PressTarget>()->onPress = [target, nextSound] {
        if (nextSound) nextSound->play();
        if (target) target->nextImage();
    };

    // The painting area leaves the home button's corner to the left of the crayon holder.
    controller->minPosition = {-7.9f, -5.0f};
    controller->maxPosition = {9.0f, 5.0f};
    controller->pageArea = {PAGE_X0, PAGE_Y0, PAGE_X1 - PAGE_X0, PAGE_Y1 - PAGE_Y0};
    controller->paintCanvas = pictureObjects;
    controller->colorPalette = holder;
    controller->canvasParent = canvases;
    controller->whiteClip = audio.load("Sounds/tap");

    makeMinigameInterface(e);
}

}  // namespace paint
