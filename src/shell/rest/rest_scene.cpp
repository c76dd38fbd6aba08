#include "shell/rest/rest_scene.h"

#include <algorithm>

#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/input/pointer2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "shell/game_data.h"
#include "shell/gate/gate_panel.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/settings_panel.h"
#include "shell/menu/ui_parts.h"
#include "shell/rest/play_time.h"

void RestScreen::start() {
    startRoutine(greet(), "greet");
}

eng::Routine RestScreen::greet() {
    co_await eng::nextFrame();
    if (Model::MusicManager* m = Model::MusicManager::instance.get(); m && music) {
        m->tracks = {music};
        if (m->isEnabled()) m->playTrack(0, 1.0f);
    }
    co_await eng::seconds(voiceDelay);
    speak();
}

void RestScreen::speak() {
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    if (lang < 0 || lang > 2 || !voices[lang] || !voice) return;
    voice->stop();
    voice->clip = voices[lang];
    voice->play();
}

void RestScreen::update() {
    if (!replacesMenu) return;
    double t = engine().time().unscaledTime;
    if (t < nextCheck_) return;
    nextCheck_ = t + 0.5;
    // A grown-up raised the limit or allowed more play: the menu comes back (once the settings
    // are closed, so that the change is seen first).
    if (shell::PlayTime::restDue(engine())) return;
    for (GrownUpsSettings* s : engine().findComponents<GrownUpsSettings>())
        if (s->object().activeInHierarchy()) return;
    if (Model::ParentalControl* gate = shell::parentalGate(engine()); gate && gate->modalIsOpen) return;
    engine().log().info("Play time: play is allowed again; back to the menu");
    engine().loadScene(GameLoadingScreen::MENU_SCENE);
}

namespace shell {

namespace {

using eng::Color;

eng::Object* sprite(eng::Engine& e, const char* name, const std::string& picture, eng::Vec3 at, float height, int order) {
    eng::Object* o = e.create(name);
    o->setPosition(at);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture));
    sr->setSortingOrder(order);
    if (sr->sprite().valid()) {
        eng::Vec2 size = sr->drawnSize();
        o->setLocalScale(height / std::max(size.y, 0.01f));
    }
    return o;
}

// Touches on the teddy: a wobble and the line again.
class TeddyTouch : public eng::Component, public eng::PointerListener2D {
public:
    eng::Ref<RestScreen> screen;
    void onPointerDown2D(const eng::PointerEvent2D&) override {
        double t = engine().time().time;
        if (t >= wobbleEnds_) {
            wobbleEnds_ = t + 0.72;
            object().setLocalEuler({0, 0, -6});
            eng::tween::localRotateTo(&object(), {0, 0, 6}, 0.18f).setLoops(4, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine)
                .onComplete([self = eng::Ref<eng::Object>(&object())] {
                    if (self) self->setLocalEuler({0, 0, 0});
                });
        }
        if (screen) screen->speak();
    }

private:
    double wobbleEnds_ = 0;
};

void build(eng::Engine& e, bool replacesMenu) {
    GameData::loadConfig(e);
    Model::MultilanguageManager::Init(e);
    Model::MultilanguageStrings::Init(e);
    makeParentalGate(e);
    makeLoadingScreen(e);
    PlayTimeGuard::Init(e);

    eng::Object* cam = e.create("Main Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 0, -10});
    auto* camera = cam->add<eng::Camera>();
    camera->setOrthographicSize(5);
    camera->setBackgroundColor(Color::rgba8(58, 52, 110));

    eng::Object* bg = sprite(e, "Background", "Pictures/Rest/background", {0, 0, 5}, 10.8f, 0);
    if (auto* sr = bg->get<eng::SpriteRenderer>(); sr && sr->sprite().valid()) {
        // Covers the widest screens.
        eng::Vec2 size = sr->drawnSize();
        bg->setLocalScale(std::max(24.0f / std::max(size.x, 0.01f), 10.8f / std::max(size.y, 0.01f)));
        sr->setSortingLayerName("Background");
    }
    // Narrow screens show less of the world: the moon stays in the picture.
    float aspect = float(e.screenWidth()) / float(std::max(1, e.screenHeight()));
    float halfWidth = 5.0f * aspect;
    eng::Object* moon = sprite(e, "Moon", "Pictures/Rest/moon", {-std::min(4.2f, halfWidth - 1.3f), aspect < 1 ? 1.6f : 2.6f, 0}, 1.8f, 1);
    eng::tween::localRotateTo(moon, {0, 0, 8}, 3.0f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine);
    eng::Object* teddy = sprite(e, "Teddy", "Pictures/Rest/teddy", {0, -1.5f, 0}, 3.8f, 3);
    // Slow breathing.
    float s = teddy->localScale().x;
    eng::tween::scaleTo(teddy, s * 1.04f, 2.2f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine);
    teddy->add<eng::BoxCollider2D>();
    e.system<eng::PointerEvents2D>();
    eng::Object* zzz = sprite(e, "Zzz", "Pictures/Rest/zzz", {1.9f, 0.8f, 0}, 1.0f, 4);
    eng::tween::moveY(zzz, 1.3f, 2.6f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine);
    auto* zzzSprite = zzz->get<eng::SpriteRenderer>();
    eng::tween::fadeTo(zzzSprite, 0.35f, 2.6f).setLoops(-1, eng::LoopType::Yoyo);

    eng::Canvas* layer = ui::overlay(e, "RestCanvas", 10);
    eng::Object* canvas = &layer->object();
    float titleWidth = std::clamp(1080.0f * aspect - 2 * 170.0f, 300.0f, 1300.0f);
    ui::localized(&ui::rect(e, canvas, "Title", {0.5f, 1}, {0, -120}, {titleWidth, 150})->object(), "rest_title", 100,
                  Color::rgba8(255, 244, 214), eng::TextAnchor::MiddleCenter, true);

    eng::Object* holder = e.create("RestScreen");
    auto* voice = holder->add<eng::AudioSource>();
    voice->playOnAwake = false;
    auto* screen = holder->add<RestScreen>();
    screen->replacesMenu = replacesMenu;
    screen->voice = eng::Ref<eng::AudioSource>(voice);
    const char* folders[3] = {"ENG", "SPA", "POR"};
    for (int i = 0; i < 3; ++i)
        screen->voices[i] = e.system<eng::Audio>().load(std::string("Game/MultilangSounds/") + folders[i] + "/" + RestScreen::VOICE);
    teddy->add<TeddyTouch>()->screen = eng::Ref<RestScreen>(screen);

    // Soft music instead of the menu's, from the first frame (its clip decodes when it starts).
    screen->music = e.system<eng::Audio>().load("Music/calm");
    if (!Model::MusicManager::instance) {
        eng::Object* o = e.create("[Music]");
        auto* src = o->add<eng::AudioSource>();
        src->clip = e.system<eng::Audio>().load("Music/menu");
        src->loop = true;
        src->volume = 0.45f;
        src->playOnAwake = false;
        o->add<Model::MusicManager>();
    }

    // Only the grown-ups' gate leads on.
    GrownUpsSettings* settings = makeSettingsPanel(e);
    holder->add<GrownUpsBackKey>()->settings = eng::Ref<GrownUpsSettings>(settings);
    eng::Object* gear = &ui::rect(e, canvas, "GrownUps", {1, 1}, {-64, -64}, {84, 84})->object();
    ui::image(gear, "Pictures/UI/settings", Color::white().withAlpha(0.55f));
    eng::Ref<GrownUpsSettings> settingsRef(settings);
    eng::Engine* ep = &e;
    ui::button(gear, 0.9f)->onClick().add([ep, settingsRef] {
        askGrownUp(*ep, [settingsRef] {
            if (settingsRef) settingsRef->open();
        });
    });
}

}  // namespace

void buildRestScene(eng::Engine& engine) { build(engine, false); }
void buildRestInsteadOfMenu(eng::Engine& engine) { build(engine, true); }

}  // namespace shell
