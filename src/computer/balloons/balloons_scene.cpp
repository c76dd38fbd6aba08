#include "computer/balloons/balloons_scene.h"

#include "audio/auto_destroy_audio.h"
#include "computer/balloons/balloon.h"
#include "computer/balloons/game_controller_balloons.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace balloons {

namespace {

// Balloon tints, by colour index: yellow, green, blue, pink, red.
const char* const kTints[GameControllerBalloons::COLORS] = {"#FFD23F", "#5FD068", "#3F8CFF", "#FF6FB5", "#FF4B4B"};
constexpr float BALLOON_SCALE = 0.85f;
constexpr float BALLOON_HEIGHT = 3.0f * BALLOON_SCALE;
constexpr int BALLOON_ORDER = 5, SCORE_ORDER = 60;

}  // namespace

void buildBalloonsScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Helpers::Tools::hexToColor("#8FD3FF"));
    eng::Audio& audio = e.system<eng::Audio>();

    eng::Object* sky = e.create("Sky");
    auto* skyPicture = sky->add<eng::SpriteRenderer>();
    skyPicture->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/hills"));
    skyPicture->setSortingLayerName("Background");
    // Covers every screen shape the camera fitting allows.
    sky->setLocalScale(1.4f);

    eng::Object* game = e.create("GameControllerBalloons");
    game->add<eng::AudioSource>()->playOnAwake = false;
    e.create("Balloons", game);  // child 0: the live balloons
    auto* controller = game->add<GameControllerBalloons>();
    controller->beyondView = BALLOON_HEIGHT;
    for (const char* t : kTints) controller->colors.push_back(Helpers::Tools::hexToColor(t));
    controller->audioClipSuccess = audio.load("Sounds/success");

    eng::Object* model = e.createTemplate("Balloon");
    model->setLocalScale(BALLOON_SCALE);
    auto* picture = model->add<eng::SpriteRenderer>();
    picture->setSprite(eng::Sprite::load(e, "Pictures/Balloons/white"));
    picture->setSortingOrder(BALLOON_ORDER);
    auto* collider = model->add<eng::BoxCollider2D>();
    // The round part and a little of the string: easy to hit for small fingers.
    collider->setSize({2.0f, 2.6f});
    collider->setOffset({0, 0.25f});
    auto* pop = model->add<AutoDestroyAudio>();
    pop->audioClip = audio.load("Sounds/balloon-pop");
    auto* balloon = model->add<Balloon>();
    balloon->picture = picture;
    balloon->popSound = pop;
    controller->modelBallon = balloon;

    eng::Object* fx = e.create("BurstParticles");
    auto* burst = fx->add<eng::ParticleSystem>();
    eng::particles::sparkles(*burst);
    burst->main.playOnAwake = false;
    burst->main.looping = false;
    burst->main.simulationSpace = eng::SimulationSpace::World;
    burst->main.startSpeed = {2.5f, 5.0f};
    burst->main.startSize = {0.25f, 0.5f};
    burst->emission.rateOverTime = 0;
    burst->setSortingOrder(BALLOON_ORDER + 1);
    controller->particle = burst;

    // The counter, at the top: an outline of four dark copies keeps it readable in every colour.
    eng::Object* score = e.create("BalloonsScore");
    score->setPosition({0, 4.2f, 0});
    auto makeLabel = [&](eng::Object* o, eng::Color c, int order) {
        auto* t = o->add<eng::TextLabel>();
        t->setText("0/0");
        t->setFontSize(150);
        t->style().fontStyle = eng::FontStyle::Bold;
        t->setColor(c);
        t->setAlignment(eng::TextAnchor::MiddleCenter);
        t->setSortingOrder(order);
        return t;
    };
    const eng::Vec2 offsets[4] = {{0.05f, 0}, {-0.05f, 0}, {0, 0.05f}, {0, -0.05f}};
    for (int i = 0; i < 4; ++i) {
        eng::Object* o = e.create("Outline" + std::to_string(i), score);
        o->setLocalPosition({offsets[i].x, offsets[i].y, 0});
        controller->scoreOutline.push_back(makeLabel(o, Helpers::Tools::hexToColor("#2B3A67"), SCORE_ORDER));
    }
    eng::Object* text = e.create("Text", score);
    controller->balloonsScoreGameBalloons = makeLabel(text, eng::Color::white(), SCORE_ORDER + 1);

    makeMinigameInterface(e);
}

}  // namespace balloons
