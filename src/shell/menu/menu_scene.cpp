#include "shell/menu/menu_scene.h"

#include <algorithm>
#include <cmath>

#include "ads/admob.h"
#include "ads/new_tarvelo_ads.h"
#include "analytics/tarvelo_analytics.h"
#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "shell/gate/gate_panel.h"
#include "shell/game_data.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/main_menu.h"
#include "shell/menu/menu_icons.h"
#include "shell/menu/settings_panel.h"
#include "shell/menu/ui_parts.h"
#include "shell/rest/play_time.h"
#include "shell/rest/rest_scene.h"

namespace shell {

namespace {

using eng::Color;
using eng::Vec2;

const Color kSky = Color::rgba8(150, 210, 245);
const Color kTitle = Color::rgba8(43, 58, 103);

// Canvas units of a 1080-high screen; one world unit is 108 of them (camera size 5).
constexpr float kUnitsPerWorld = 108;
constexpr float kCanvasHeight = 1080;
constexpr float kTop = 200, kBottom = 215;  // room for the title, and for the corner buttons
constexpr float kEdge = 0.05f;              // nothing important this close to an edge
constexpr float kGearZone = 170;            // the title keeps clear of the gear in its corner
constexpr float kIconPerPitch = 290.0f / 324.0f;
constexpr float kSingleRowIcon = 340, kSingleRowPitch = 380;

const char* kVoiceFolders[3] = {"ENG", "SPA", "POR"};

// A sparkle where a finger touches the menu: every touch answers at once.
class TouchSparkle : public eng::Component, public eng::PointerDownHandler {
public:
    eng::Ref<eng::Object> layer;
    eng::Ref<eng::AudioSource> source;
    std::shared_ptr<eng::AudioClip> clip;
    void onPointerDown(const eng::PointerEvent& e) override {
        // A scroll view also hears of presses on its icons; those answer for themselves.
        if (e.pressed && e.pressed != &object()) return;
        if (source && clip) source->playOneShot(clip, 0.6f);
        eng::Object* parent = layer.get();
        if (!parent) return;
        eng::Object* s = engine().create("Sparkle", parent);
        auto* rt = s->add<eng::RectTransform>();
        rt->setSizeDelta({90, 90});
        s->setPosition(e.worldPosition);
        auto* img = s->add<eng::Image>();
        // Painted once: a star is half a millisecond of pixels, and a child taps fast.
        if (!star_.valid()) star_ = eng::Sprite::fromTexture(eng::shapes::star(96, Color::rgba8(255, 214, 64)));
        img->setSprite(star_);
        img->setRaycastTarget(false);
        s->setLocalScale(0.2f);
        eng::tween::scaleTo(s, 1.3f, 0.35f).setEase(eng::Ease::OutBack);
        eng::tween::rotateTo(s, {0, 0, 120}, 0.5f);
        eng::tween::fadeTo(img, 0, 0.5f).setEase(eng::Ease::InQuad);
        engine().destroy(s, 0.55f);
    }

private:
    eng::Sprite star_;
};

// Where everything of the menu goes on a screen `canvasWidth` units wide (1080 high): whole icons
// inside the scroll view, which is a whole number of columns wide, between the arrows, under the
// title and above the corner buttons, on any shape from a tall phone to 21:9.
struct MenuLayout {
    float arrowSize = 180, arrowInset = 0;  // arrow centres from the side edges
    float viewWidth = 0, viewHeight = 0;
    float titleWidth = 1200;
    int rows = 1;
    float iconSize = 0, pitch = 0;
    float contentWidth = 0;
    float sweep = 0;     // canvas units of the welcome sweep (0: nothing to see beyond)
    float pageStep = 0;  // world units per page move
    std::vector<Vec2> positions;  // icon centres from the content's left middle
};

MenuLayout layoutMenu(int count, float canvasWidth) {
    MenuLayout g;
    const float W = canvasWidth, edge = kEdge * W;
    g.arrowSize = W < 1100 ? 130.0f : 180.0f;
    // Their nudge (12 units each way) keeps them clear of the edge too.
    g.arrowInset = edge + g.arrowSize * 0.5f + 14;
    g.titleWidth = std::clamp(W - 2 * kGearZone, 200.0f, 1200.0f);
    float room = std::max(100.0f, W - 2 * (edge + g.arrowSize + 30));
    g.viewHeight = kCanvasHeight - kTop - kBottom;
    count = std::max(count, 0);
    int cols = 0;
    if (count > 0 && float(count) * kSingleRowPitch <= room) {
        // Few games: one row of bigger icons.
        g.rows = 1;
        g.pitch = kSingleRowPitch;
        g.iconSize = kSingleRowIcon;
        cols = count;
        g.viewWidth = room;
    } else {
        // Tall screens take three rows of smaller icons, the others two.
        int maxRows = W < kCanvasHeight ? 3 : 2;
        float maxPitch = maxRows == 2 ? 324.0f : std::floor(g.viewHeight / 3);
        float minPitch = 0.925f * maxPitch;
        int inView = std::max(1, int(room / minPitch));
        g.pitch = std::min(maxPitch, room / float(inView));
        g.iconSize = std::floor(g.pitch * kIconPerPitch);
        g.rows = std::clamp(count, 1, maxRows);
        cols = (count + g.rows - 1) / g.rows;
        g.viewWidth = float(inView) * g.pitch;
    }
    float gridWidth = float(cols) * g.pitch;
    g.contentWidth = std::max(g.viewWidth, gridWidth);
    float beyond = g.contentWidth - g.viewWidth;
    int stepCols = std::max(1, std::min(int(g.viewWidth / g.pitch + 0.01f),
                                        int(WelcomeMenu::distanceMove * kUnitsPerWorld / g.pitch + 0.01f)));
    g.pageStep = float(stepCols) * g.pitch / kUnitsPerWorld;
    g.sweep = std::min(beyond, float(stepCols) * g.pitch);
    float offset = (g.contentWidth - gridWidth) * 0.5f;
    float rowGap = g.rows == 1 ? 0 : std::min(g.viewHeight / float(g.rows), g.pitch);
    for (int i = 0; i < count; ++i) {
        int col = i / g.rows, row = i % g.rows;
        float y = (float(g.rows - 1) * 0.5f - float(row)) * rowGap;
        g.positions.push_back({offset + g.pitch * (float(col) + 0.5f), y});
    }
    return g;
}

std::shared_ptr<eng::AudioClip> clip(eng::Engine& e, const std::string& path) { return e.system<eng::Audio>().load(path); }

void background(eng::Engine& e) {
    eng::Object* bg = e.create("Background");
    bg->setPosition({0, 0, 5});
    auto* sr = bg->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/hills"));
    sr->setSortingLayerName("Background");
    if (sr->sprite().valid()) {
        Vec2 size = sr->drawnSize();
        // Covers the widest screens the camera fitting allows.
        bg->setLocalScale(std::max(24.0f / std::max(size.x, 0.01f), 10.8f / std::max(size.y, 0.01f)));
    }
}

void music(eng::Engine& e) {
    if (Model::MusicManager* m = Model::MusicManager::instance.get()) {
        // Back from the rest screen's soft track.
        if (m->sound && m->defaultTrack && m->sound->clip != m->defaultTrack && m->isEnabled()) m->playDefaultTrack(0.5f);
        return;
    }
    eng::Object* o = e.create("[Music]");
    auto* s = o->add<eng::AudioSource>();
    s->clip = clip(e, "Music/menu");
    s->loop = true;
    s->volume = 0.45f;
    o->add<Model::MusicManager>();
}

eng::Object* arrow(eng::Engine& e, eng::Object* canvas, const char* name, bool right, WelcomeMenu* welcome,
                   eng::AudioSource* touch, const MenuLayout& layout) {
    float y = (kBottom - kTop) * 0.5f;  // beside the middle of the grid
    eng::Object* o = &ui::rect(e, canvas, name, {right ? 1.0f : 0.0f, 0.5f},
                               {right ? -layout.arrowInset : layout.arrowInset, y}, {layout.arrowSize, layout.arrowSize})
                          ->object();
    ui::image(o, right ? "Pictures/UI/arrow-right" : "Pictures/UI/arrow-left");
    eng::Ref<WelcomeMenu> self(welcome);
    // The right arrow shows what is further right: the grid moves left.
    int step = right ? -1 : 1;
    ui::button(o, 0.86f)->onClick().add([self, step] {
        if (self) self->MoveGrid(step);
    });
    auto* s = o->add<ui::PressSound>();
    s->clip = clip(e, "Sounds/tap");
    s->source = eng::Ref<eng::AudioSource>(touch);
    // A gentle nudge in its direction now and then says "this way".
    eng::tween::anchorPosTo(o->get<eng::RectTransform>(), {right ? 12.0f : -12.0f, 0}, 0.6f)
        .setRelative()
        .setEase(eng::Ease::InOutSine)
        .setLoops(-1, eng::LoopType::Yoyo);
    return o;
}

}  // namespace

void buildMainMenu(eng::Engine& e) {
    // The day's play time is over: the menu is the rest screen until play is allowed again.
    if (PlayTime::restDue(e)) {
        e.log().info("Play time: the day's limit is reached; the rest screen shows instead of the menu");
        buildRestInsteadOfMenu(e);
        return;
    }
    GameData::loadConfig(e);
    Model::MultilanguageManager::Init(e);
    Model::MultilanguageStrings::Init(e);
    makeParentalGate(e);
    gateAdsLeaving(e);
    makeLoadingScreen(e);
    PlayTimeGuard::Init(e);
    AdmobAds::Init(e);
    music(e);

    eng::Camera* camera = nullptr;
    {
        eng::Object* cam = e.create("Main Camera");
        cam->tag = "MainCamera";
        cam->setPosition({0, 0, -10});
        camera = cam->add<eng::Camera>();
        camera->setOrthographicSize(5);
        camera->setBackgroundColor(kSky);
    }
    background(e);

    eng::Object* canvasObj = e.create("MenuCanvas");
    canvasObj->add<eng::RectTransform>();
    auto* canvas = canvasObj->add<eng::Canvas>();
    canvas->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(camera);
    canvas->setPlaneDistance(5);
    canvas->setScaleMode(eng::ScaleMode::ScaleWithScreenSize);
    canvas->setReferenceResolution({1920, 1080});
    canvas->setMatchWidthOrHeight(1);
    canvas->setSortingLayerName("Default");
    auto* touch = canvasObj->add<eng::AudioSource>();
    touch->playOnAwake = false;
    auto* menuUI = canvasObj->add<MainMenuUI>();

    // Touches anywhere answer with a sparkle (the elements in front take their own).
    eng::Object* backdrop = &ui::fill(e, canvasObj, "Backdrop")->object();
    ui::image(backdrop, "", Color::white().withAlpha(0));
    auto* sparkle = backdrop->add<TouchSparkle>();
    sparkle->layer = eng::Ref<eng::Object>(canvasObj);
    sparkle->source = eng::Ref<eng::AudioSource>(touch);
    sparkle->clip = clip(e, "Sounds/tap-soft");

    std::vector<MenuIcon> icons = menuIcons(e.buildList());
    float canvasWidth = kCanvasHeight * float(e.screenWidth()) / float(std::max(1, e.screenHeight()));
    MenuLayout layout = layoutMenu(int(icons.size()), canvasWidth);

    ui::localized(&ui::rect(e, canvasObj, "Title", {0.5f, 1}, {0, -100}, {layout.titleWidth, 150})->object(), "menu_title",
                  110, kTitle, eng::TextAnchor::MiddleCenter, true);

    // The scroll view with the grid: a whole number of columns wide, in the middle.
    eng::Object* scrollObj = e.create("Scroll", canvasObj);
    auto* scrollRt = scrollObj->add<eng::RectTransform>();
    scrollRt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    scrollRt->setPivot({0.5f, 0.5f});
    scrollRt->setSize({layout.viewWidth, layout.viewHeight});
    scrollRt->setAnchoredPosition({0, (kBottom - kTop) * 0.5f});
    ui::image(scrollObj, "", Color::white().withAlpha(0));
    scrollObj->add<eng::RectMask>();
    auto* scrollSparkle = scrollObj->add<TouchSparkle>();
    scrollSparkle->layer = eng::Ref<eng::Object>(canvasObj);
    scrollSparkle->source = eng::Ref<eng::AudioSource>(touch);
    scrollSparkle->clip = sparkle->clip;
    auto* scroll = scrollObj->add<eng::ScrollRect>();
    scroll->setHorizontal(true);
    scroll->setVertical(false);
    scroll->setMovementType(eng::MovementType::Clamped);

    eng::Object* grid = e.create(MainMenuUI::GRID_NAME, scrollObj);
    auto* gridRt = grid->add<eng::RectTransform>();
    gridRt->setAnchors({0, 0}, {0, 1});
    gridRt->setPivot({0, 0.5f});
    gridRt->setSizeDelta({layout.contentWidth, 0});
    gridRt->setAnchoredPosition({0, 0});
    scroll->setContent(gridRt);

    eng::Object* end = &ui::rect(e, scrollObj, "PosAnimEnd", {0, 0.5f}, {-layout.sweep, 0}, {1, 1})->object();

    eng::Object* welcomeObj = e.create("WelcomeMenu");
    auto* voice = welcomeObj->add<eng::AudioSource>();
    voice->playOnAwake = false;
    auto* welcome = welcomeObj->add<WelcomeMenu>();
    welcome->IconsGrid = eng::Ref<eng::Object>(grid);
    welcome->PosAnimEnd = eng::Ref<eng::Object>(end);
    welcome->scroll = eng::Ref<eng::ScrollRect>(scroll);
    welcome->pageStep = layout.pageStep;
    for (const char* folder : kVoiceFolders) {
        std::string base = std::string("Game/MultilangSounds/") + folder + "/";
        welcome->Welcomes.push_back(clip(e, base + "inst_welcome"));
        welcome->Instru.push_back(clip(e, base + "inst_choose_game"));
    }
    welcome->Magic = clip(e, "Sounds/magic");
    welcome->Scroll = clip(e, "Sounds/swish");

    auto press = clip(e, "Sounds/pop");
    for (size_t i = 0; i < icons.size(); ++i) {
        const MenuIcon& icon = icons[i];
        eng::Object* o = &ui::rect(e, grid, icon.name, {0, 0.5f}, layout.positions[i], {layout.iconSize, layout.iconSize})->object();
        std::string picture = e.resources().exists(icon.picture, {".png"}) ? icon.picture : "Pictures/UI/play";
        ui::image(o, picture);
        ui::button(o, 0.9f);
        o->add<GameIconUI>();
        auto* s = o->add<ui::PressSound>();
        s->clip = press;
        s->source = eng::Ref<eng::AudioSource>(touch);
        // Each icon sways a little, out of step with its neighbours.
        o->setLocalEuler({0, 0, -2});
        eng::tween::localRotateTo(o, {0, 0, 2}, 1.4f + 0.13f * float(i % 5))
            .setEase(eng::Ease::InOutSine)
            .setLoops(-1, eng::LoopType::Yoyo)
            .setDelay(0.17f * float(i % 7));
        // Before the first welcome of a run the icons wait at nothing for their pop-in, whoever
        // started the analytics component.
        if (!WelcomeMenu::InGame(e)) o->setLocalScale(0.0f);
        welcome->Icons.push_back(eng::Ref<eng::Object>(o));
    }

    arrow(e, canvasObj, "ArrowLeft", false, welcome, touch, layout);
    arrow(e, canvasObj, "ArrowRight", true, welcome, touch, layout);

    // The grown-ups' control: small, pale, in a corner; it asks through the gate.
    GrownUpsSettings* settings = makeSettingsPanel(e);
    welcomeObj->add<GrownUpsBackKey>()->settings = eng::Ref<GrownUpsSettings>(settings);
    eng::Object* gear = &ui::rect(e, canvasObj, "GrownUps", {1, 1}, {-64, -64}, {84, 84})->object();
    ui::image(gear, "Pictures/UI/settings", Color::white().withAlpha(0.55f));
    eng::Ref<GrownUpsSettings> settingsRef(settings);
    eng::Engine* ep = &e;
    ui::button(gear, 0.9f)->onClick().add([ep, settingsRef] {
        askGrownUp(*ep, [settingsRef] {
            if (settingsRef) settingsRef->open();
        });
    });
    auto* gearSound = gear->add<ui::PressSound>();
    gearSound->clip = clip(e, "Sounds/button-config");
    gearSound->source = eng::Ref<eng::AudioSource>(touch);

    // The more-apps button in its corner: leaving the app asks a grown-up first.
    NewTarveloAds* more = makeMoreAppsButton(e, canvasObj);
    more->beforeLeaving = [ep](std::function<void()> leave) { askGrownUp(*ep, std::move(leave)); };
    if (more->buttonMoreApps) {
        // A little smaller and further into the corner than its default, clear of the icons.
        if (auto* rt = more->buttonMoreApps->get<eng::RectTransform>()) {
            rt->setSize({170, 170});
            rt->setAnchoredPosition({-34, 34});
        }
        auto* s = more->buttonMoreApps->add<ui::PressSound>();
        s->clip = clip(e, "Sounds/button");
        s->source = eng::Ref<eng::AudioSource>(touch);
    }

    menuUI->iconGrid = eng::Ref<eng::Object>(grid);
    // After the grid: at the first start of a run it shrinks the icons for their pop-in.
    TarveloAnalytics::Init(e);
}

}  // namespace shell
