#include "computer/clock/clock_scene.h"

#include "computer/clock/alarm_clock.h"
#include "computer/clock/clock.h"
#include "computer/clock/game_controller_clock.h"
#include "computer/computer_builder.h"
#include "computer/screen_camera.h"
#include "computer/tap_target.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "input/touch_handler.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace clockgame {

namespace {

using eng::Vec3;

eng::Color hex(const char* h) { return Helpers::Tools::hexToColor(h); }

eng::SpriteRenderer* picture(eng::Engine& e, eng::Object* parent, const std::string& name, const std::string& path,
                             Vec3 at, float scale, int order, float ppu = 100) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(at);
    o->setLocalScale(scale);
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(eng::Sprite::load(e, path, {0.5f, 0.5f}, ppu));
    r->setSortingOrder(order);
    return r;
}

// The window's world: 4.6 units across; the sun and moon move in coordinates whose window centre is
// at (0.4, 1.8).
constexpr float WINDOW_WIDTH = 4.6f, WINDOW_HEIGHT = WINDOW_WIDTH * 480 / 600;
const Vec3 WINDOW_CENTRE{0.4f, 1.8f, 0};

}  // namespace

void buildClockScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f);
    eng::Audio& audio = e.system<eng::Audio>();
    computer::Computer pc = computer::buildComputer(e);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);
    const int front = computer::order::ScreenFront;

    eng::Object* game = e.create("GameControllerClock");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerClock>();
    controller->gameUI = pc.gameUI;
    eng::Object* chimes = e.create("Chimes", game);
    controller->audioSource = chimes->add<eng::AudioSource>();
    controller->audioSource->playOnAwake = false;
    controller->ringSound = audio.load("Sounds/alarm");
    const char* langs[3] = {"ENG", "SPA", "POR"};
    for (int l = 0; l < 3; ++l) controller->hourTwo[l] = audio.load(std::string("Game/MultilangSounds/") + langs[l] + "/hour_2");
    // Dawn turns blue quickly: halfway mixes of orange and blue look grey.
    controller->Gradient1 = eng::Gradient({{hex("#FFC9A3"), 0}, {hex("#9FDCFF"), 0.25f}, {hex("#6EC6FF"), 1}}, {{1, 0}, {1, 1}});
    controller->Gradient2 = eng::Gradient::even({hex("#7CCBFF"), hex("#FF9E6B"), hex("#2B3A67")});
    controller->Gradient3 = eng::Gradient::even({hex("#1B2447"), hex("#3A3F7A"), hex("#FFB88C")});

    // The window, its own world inside its frame.
    eng::Object* windowArea = e.create("WindowArea", screen.screen);
    windowArea->setLocalPosition({-2.45f, 0.05f, 0});
    computer::Device windowDevice{windowArea, windowArea, {5.0f, 4.0f}};
    computer::ScreenWorld world = computer::makeScreenWorld(e, windowDevice, WINDOW_WIDTH, eng::Color::clear());
    world.screenCamera->camera->setClearFlags(eng::ClearFlags::Nothing);
    eng::Object* root = world.root;
    eng::SpriteRenderer* sky = picture(e, root, "Sky", "Pictures/Clock/sky", {0, 0, 0}, 1, 0);
    sky->object().setLocalScale(Vec3{(WINDOW_WIDTH - 0.2f) / 2, (WINDOW_HEIGHT - 0.2f) / 2, 1});
    sky->setColor(controller->Gradient1.evaluate(0));
    controller->sky = sky;
    eng::Object* space = e.create("WindowSpace", root);
    space->setLocalPosition({-WINDOW_CENTRE.x, -WINDOW_CENTRE.y, 0});
    controller->sun = &picture(e, space, "Sun", "Pictures/Clock/sun", GameControllerClock::originSun, 0.6f, 2)->object();
    controller->moon = &picture(e, space, "Moon", "Pictures/Clock/moon", {-0.6f, 4.902f, 0}, 0.55f, 2)->object();
    eng::Object* starsObject = e.create("Stars", space);
    starsObject->setLocalPosition({0.4f, 2.9f, 0});
    auto* stars = starsObject->add<eng::ParticleSystem>();
    eng::particles::sparkles(*stars);
    stars->sprite = eng::Sprite::load(e, "Pictures/Clock/star", {0.5f, 0.5f}, 100);
    stars->main.startSpeed = {0, 0.05f};
    stars->main.startLifetime = {1.5f, 2.5f};
    stars->main.startSize = {0.15f, 0.3f};
    stars->emission.rateOverTime = 8;
    stars->shape.shape = eng::EmitShape::Box;
    stars->shape.boxSize = {WINDOW_WIDTH, 1.6f, 0};
    stars->setSortingOrder(1);
    starsObject->setActive(false);
    controller->stars = starsObject;
    picture(e, root, "Frame", "Pictures/Clock/window", {0, 0, 0}, WINDOW_WIDTH / 6, 5);
    computer::setLayerTree(root);

    // The alarm clock and the digital clock.
    eng::Object* alarm = e.create("AlarmClock", screen.screen);
    alarm->setLocalPosition({2.65f, 0.75f, 0});
    alarm->setLocalScale(2.5f);
    auto* ring = alarm->add<AlarmClock>();
    eng::SpriteRenderer* alarmPicture = picture(e, alarm, "Body", "Pictures/Clock/alarm", {0, 0, 0}, 1, front, 300);
    ring->body = &alarmPicture->object();
    controller->ring = ring;
    eng::Object* display = e.create("DigitalClock", screen.screen);
    display->setLocalPosition({2.65f, -1.75f, 0});
    eng::SpriteRenderer* panel = picture(e, display, "Panel", "Pictures/UI/panel", {0, 0, 0}, 1, front);
    panel->object().setLocalScale(Vec3{4.0f / 2, 1.1f / 2, 1});
    panel->setColor(hex("#2B3A67"));
    auto* digits = display->add<eng::TextLabel>();
    digits->setFontSize(64);
    digits->style().fontStyle = eng::FontStyle::Bold;
    digits->setColor(hex("#7CFFB2"));
    digits->setAlignment(eng::TextAnchor::MiddleCenter);
    digits->setSortingOrder(front + 1);
    controller->digitalClock = digits;
    eng::Object* sparkleObject = e.create("ClockSparkles", alarm);
    auto* sparkles = sparkleObject->add<eng::ParticleSystem>();
    eng::particles::sparkles(*sparkles);
    sparkles->shape.radius = 0.5f;
    sparkles->setSortingOrder(front + 2);
    sparkleObject->setActive(false);
    controller->particleSystemClock = sparkles;

    // The analogue clock, not used by the game: hidden, touches off.
    eng::Object* analogue = e.create("Clock", screen.screen);
    analogue->setLocalScale(0.6f);
    picture(e, analogue, "Face", "Pictures/Clock/face", {0, 0, 0}, 1, front);
    auto* clock = analogue->add<Clock>();
    analogue->add<TouchHandler>()->active = false;
    clock->shortArrow = &picture(e, analogue, "HourHand", "Pictures/Clock/hour-hand", {0, 0, 0}, 1, front + 1)->object();
    clock->longArrow = &picture(e, analogue, "MinuteHand", "Pictures/Clock/minute-hand", {0, 0, 0}, 1, front + 2)->object();
    clock->origin = &picture(e, analogue, "Center", "Pictures/Clock/center", {0, 0, 0}, 1, front + 3)->object();
    analogue->setActive(false);

    // The button below the screen, its arrow and the hint hand.
    eng::Object* btn = e.create("Button");
    btn->setPosition({0.6f, -3.4f, 0});
    auto* btnPicture = btn->add<eng::SpriteRenderer>();
    btnPicture->setSprite(eng::Sprite::load(e, "Pictures/Clock/button"));
    btnPicture->setSortingOrder(20);
    btn->add<eng::CircleCollider2D>()->setRadius(1.1f);
    auto* tap = btn->add<TapTarget>();
    tap->source = chimes->get<eng::AudioSource>();
    tap->clickSound = audio.load("Sounds/button");
    eng::Ref<GameControllerClock> ctl(controller);
    tap->onPressed.add([ctl] {
        if (ctl) ctl->addOneHour();
    });
    controller->button = btn;
    eng::Object* arrow = e.create("ArrowButton");
    arrow->setPosition({-1.6f, -3.4f, 0});
    arrow->setLocalEuler({0, 0, 90});
    auto* arrowPicture = arrow->add<eng::SpriteRenderer>();
    arrowPicture->setSprite(eng::Sprite::load(e, "Pictures/Clock/arrow"));
    arrowPicture->setSortingOrder(20);
    eng::tween::moveX(arrow, -1.3f, 0.5f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine);
    controller->ArrowButton = arrow;
    eng::Object* hand = e.create("LittleHand");
    hand->setPosition({1.45f, -4.0f, 0});
    auto* handPicture = hand->add<eng::SpriteRenderer>();
    handPicture->setSprite(eng::Sprite::load(e, "Pictures/Things/hand"));
    handPicture->setSortingLayerName("FrontUI");
    hand->setActive(false);
    eng::tween::moveY(hand, -3.8f, 0.45f).setLoops(-1, eng::LoopType::Yoyo).setEase(eng::Ease::InOutSine);
    controller->littleHandGameClock = hand;

    makeMinigameInterface(e);
}

}  // namespace clockgame
