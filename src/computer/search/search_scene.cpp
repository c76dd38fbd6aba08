#include "computer/search/search_scene.h"

#include "computer/computer_builder.h"
#include "computer/computer_layout.h"
#include "computer/search/game_controller_search.h"
#include "computer/tap_target.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "shell/helpers/tools.h"
#include "shell/menu/ui_parts.h"
#include "shell/minigame_scene.h"

namespace search {

namespace {

// On the tablet's screen (10.2 x 6.36 units): the places on the left, the clock and score on the right.
constexpr float PITCH_X = 1.85f, PITCH_Y = 1.95f;
constexpr float GRID_X = -1.15f;
constexpr float PLACE_SIZE = 1.65f;
constexpr float SIDE_X = 3.85f;
constexpr float TABLET_SCALE = 1.1f;

eng::Color hex(const char* h) { return Helpers::Tools::hexToColor(h); }

eng::SpriteRenderer* screenPicture(eng::Engine& e, eng::Object* parent, const std::string& name,
                                   const std::string& path, eng::Vec2 at, float height, float pixels, int order) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition({at.x, at.y, 0});
    o->setLocalScale(height / (pixels / 100));
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(eng::Sprite::load(e, path));
    r->setSortingOrder(order);
    return r;
}

eng::TextLabel* sideLabel(eng::Engine& e, eng::Object* screen, const std::string& name, eng::Vec2 at, float size) {
    eng::Object* o = e.create(name, screen);
    o->setLocalPosition({at.x, at.y, 0});
    auto* t = o->add<eng::TextLabel>();
    t->setFontSize(size);
    t->setBoxSize({2.3f, 1.0f});
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->style().bestFit = true;
    t->style().maxSize = int(size);
    t->style().minSize = int(size / 3);
    t->style().wrap = false;
    t->setColor(eng::Color::white());
    t->setSortingOrder(computer::order::ScreenFront);
    return t;
}

}  // namespace

void buildSearchScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& tablet = pc.device(GameUI::Device::Tablet);
    // No keyboard here: the tablet takes the whole desk.
    tablet.object->setLocalScale(TABLET_SCALE);
    tablet.object->setLocalPosition({0, 4.85f - 8.2f * TABLET_SCALE * 0.5f, 0});
    if (auto* layout = pc.root->get<ComputerLayout>()) layout->deviceWidth = 12.0f * TABLET_SCALE;
    eng::Object* screen = tablet.screen;

    eng::Object* game = engine.create("GameControllerSearch");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerSearch>();
    controller->gameUI = pc.gameUI;

    // Space on the screen.
    eng::Object* sky = engine.create("Sky", screen);
    // Mirrored: the moon on the left, behind the places, and the clock on clear sky.
    sky->setLocalScale(eng::Vec3{-tablet.screenSize.x / 19.2f, tablet.screenSize.y / 10.8f, 1});
    auto* skyPicture = sky->add<eng::SpriteRenderer>();
    skyPicture->setSprite(eng::Sprite::load(engine, "Pictures/Backgrounds/night"));
    skyPicture->setSortingOrder(computer::order::ScreenBack);

    // The places: each a holder sized for a 360-pixel picture, the picture itself (popped in by the
    // game) with its collider and its press.
    auto* clickSource = screen->add<eng::AudioSource>();
    clickSource->playOnAwake = false;
    auto click = engine.system<eng::Audio>().load("Sounds/pop");
    for (int row = 0; row < ROWS; ++row)
        for (int col = 0; col < COLUMNS; ++col) {
            int i = row * COLUMNS + col;
            eng::Object* holder = engine.create("Place" + std::to_string(i), screen);
            holder->setLocalPosition(
                {GRID_X + (float(col) - (COLUMNS - 1) * 0.5f) * PITCH_X, (float(ROWS - 1) * 0.5f - float(row)) * PITCH_Y, 0});
            holder->setLocalScale(PLACE_SIZE / 3.6f);
            eng::Object* place = engine.create("Picture", holder);
            auto* r = place->add<eng::SpriteRenderer>();
            r->setSortingOrder(computer::order::ScreenFront);
            place->add<eng::BoxCollider2D>()->setSize({3.6f, 3.6f});
            auto* tap = place->add<TapTarget>();
            tap->clickSound = click;
            tap->source = clickSource;
            eng::Ref<eng::Component> alive(controller);
            tap->onPressed.add([alive, controller, i] {
                if (alive) controller->pressImageGameSearch(i);
            });
            place->setActive(false);
            controller->tilesImageGameSearch.push_back(r);
        }

    // The countdown under a ticking stopwatch, the score under a star.
    eng::SpriteRenderer* watch =
        screenPicture(engine, screen, "Stopwatch", "Pictures/Search/stopwatch", {SIDE_X, 1.75f}, 1.2f, 240,
                      computer::order::ScreenFront);
    watch->object().setLocalEuler({0, 0, -6});
    eng::tween::localRotateTo(&watch->object(), {0, 0, 6}, 0.5f).setEase(eng::Ease::InOutSine).setLoops(-1, eng::LoopType::Yoyo);
    controller->textCountdownGameSearch = sideLabel(engine, screen, "Countdown", {SIDE_X, 0.6f}, 190);
    screenPicture(engine, screen, "ScoreStar", "Pictures/Things/star", {SIDE_X, -0.95f}, 1.1f, 240,
                  computer::order::ScreenFront);
    controller->textScoreGameSearch = sideLabel(engine, screen, "Score", {SIDE_X, -1.95f}, 110);

    eng::Object* layer = makeMinigameInterface(engine);

    // The end panel: over everything but the home button, it also keeps taps off the places.
    namespace ui = shell::ui;
    eng::RectTransform* panel = ui::rect(engine, layer, "GameOverPanel", {0.5f, 0.5f}, {0, 60}, {1900, 1500});
    eng::Image* card = ui::image(&panel->object(), "Pictures/UI/panel", hex("FFFFFFF5"));
    eng::Sprite tile = card->sprite();
    if (tile.valid()) {
        // Rounded corners stay round when stretched.
        tile.border = {48, 48, 48, 48};
        card->setSprite(tile);
        card->setType(eng::ImageType::Sliced);
        card->setPreserveAspect(false);
        card->setPixelsPerUnitMultiplier(0.4f);
    }
    eng::RectTransform* title = ui::rect(engine, &panel->object(), "Title", {0.5f, 1}, {0, -210}, {1700, 260});
    ui::localized(&title->object(), "game_over", 170, hex("3D4A7A"), eng::TextAnchor::MiddleCenter, true);
    eng::RectTransform* score = ui::rect(engine, &panel->object(), "ScorePoints", {0.5f, 1}, {0, -470}, {1600, 190});
    controller->textScorePointsGameSearch = ui::label(&score->object(), "", 130, hex("E55240"));
    eng::RectTransform* best = ui::rect(engine, &panel->object(), "RecordPoints", {0.5f, 1}, {0, -670}, {1600, 190});
    controller->textRecordPointsGameSearch = ui::label(&best->object(), "", 130, hex("3949AB"));
    eng::RectTransform* again = ui::rect(engine, &panel->object(), "PlayAgain", {0.5f, 0}, {0, 390}, {520, 520});
    ui::image(&again->object(), "Pictures/UI/play");
    eng::Button* button = ui::button(&again->object(), 0.9f);
    // The click sounds as the finger goes down; the new game starts when it lifts.
    auto* press = again->object().add<ui::PressSound>();
    press->clip = pc.gameUI->touchButtonSound;
    press->source = pc.root->get<eng::AudioSource>();  // GameUI's own channel
    eng::Ref<eng::Component> alive(controller);
    button->onClick().add([alive, controller] {
        if (alive) controller->initGameSearch();
    });
    eng::RectTransform* againText = ui::rect(engine, &panel->object(), "PlayAgainText", {0.5f, 0}, {0, 90}, {1600, 150});
    ui::localized(&againText->object(), "play_again", 100, hex("3D4A7A"));
    panel->object().setActive(false);
    controller->gameOverModalGameSearch = &panel->object();
}

}  // namespace search
