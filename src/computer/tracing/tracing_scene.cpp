#include "computer/tracing/tracing_scene.h"

#include "computer/computer_builder.h"
#include "computer/computer_layout.h"
#include "computer/tracing/game_controller_draw_letters.h"
#include "computer/tracing/letter_shapes.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "input/press_target.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace tracing {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Sorting orders on "Default", over the tablet (0) and under the interface.
namespace order {
constexpr int Track = 1;
constexpr int Dots = 2;
// Drawn lines take 2 x stroke + 3.
constexpr int FullLetter = 14;
constexpr int Palette = 28;
constexpr int Sparkles = 29;
constexpr int Brush = 30;
constexpr int Hand = 31;
constexpr int Confetti = 32;
}  // namespace order

const char* const kPaletteNames[GameControllerDrawLetters::COLOR_COUNT] = {"yellow", "green", "blue",
                                                                           "pink",   "red",   "purple"};

eng::SpriteRenderer* addSprite(eng::Engine& e, eng::Object* parent, const std::string& name, const char* picture,
                               Vec3 localPos, float scale, int sortOrder) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(localPos);
    o->setLocalScale(scale);
    auto* sr = o->add<eng::SpriteRenderer>();
    sr->setSprite(eng::Sprite::load(e, picture));
    sr->setSortingOrder(sortOrder);
    return sr;
}

// Lines in the letter's own units (they follow its bounce), drawn with round ends.
void addStrokeLines(eng::Engine& e, eng::Object* parent, const LetterShape& shape, float width, Color color,
                    int sortOrder) {
    for (const StrokeShape& stroke : shape.strokes) {
        eng::Object* o = e.create("stroke", parent);
        auto* lr = o->add<eng::LineRenderer>();
        lr->setUseWorldSpace(false);
        std::vector<Vec3> pts;
        for (Vec2 p : strokePath(stroke, 0.2f)) pts.push_back({p.x / LETTER_SCALE, p.y / LETTER_SCALE, 0});
        lr->setPositions(std::move(pts));
        lr->setWidth(width);
        lr->setColor(color);
        lr->setNumCornerVertices(6);
        lr->setNumCapVertices(8);
        lr->setSortingOrder(sortOrder);
    }
}

// The strokes with their checkpoints and guide dots, then the filled letter, then the track.
void buildLetterContent(eng::Engine& e, LetterCompleteABC& letterRef, const LetterShape& shape) {
    LetterCompleteABC* letter = &letterRef;
    eng::Object* lo = &letter->object();
    const float inv = 1.0f / LETTER_SCALE;
    for (size_t s = 0; s < shape.strokes.size(); ++s) {
        eng::Object* so = e.create("Stroke-" + std::to_string(s), lo);
        auto* area = so->add<LetterAreaCompleteABC>();
        std::vector<Vec2> path = strokePath(shape.strokes[s]);
        int k = 0;
        for (Vec2 p : evenPoints(path, CHECKPOINT_SPACING)) {
            eng::Object* cp = e.create("Checkpoint-" + std::to_string(k++), so);
            cp->setLocalPosition({p.x * inv, p.y * inv, 0});
            auto* c = cp->add<eng::CircleCollider2D>();
            c->setRadius(CHECKPOINT_RADIUS * inv);
            area->colliders.emplace_back(c);
        }
        eng::Object* guide = e.create("Guide", so);
        // Dots drawn about half a unit wide whatever the letter's scale.
        guide->setLocalScale(0.6f);
        k = 0;
        for (Vec2 p : evenPoints(path, GUIDE_DOT_SPACING)) {
            auto* dot = addSprite(e, guide, "Dot-" + std::to_string(k++), "Pictures/Tracing/guide-dot",
                                  {p.x * inv / 0.6f, p.y * inv / 0.6f, -0.1f}, 1, order::Dots);
            dot->object().setActive(false);
        }
        letter->areas.emplace_back(area);
    }
    eng::Object* full = e.create("FullLetter", lo);
    addStrokeLines(e, full, shape, GameControllerDrawLetters::LINE_WIDTH + 0.1f, Color::white(), order::FullLetter);
    full->setActive(false);
    letter->fullLetter = full;
    // The pale track the strokes run along (a soft border, a light middle).
    eng::Object* track = e.create("Track", lo);
    addStrokeLines(e, track, shape, 2.1f, Helpers::Tools::hexToColor("C9D3E6"), order::Track);
    addStrokeLines(e, track, shape, 1.8f, Helpers::Tools::hexToColor("EEF2FA"), order::Track);
}

LetterCompleteABC* buildLetter(eng::Engine& e, eng::Object* container, const LetterShape& shape, Vec2 centre) {
    eng::Object* lo = e.create(std::string("Letter-") + shape.letter, container);
    lo->setPosition({centre.x, centre.y, 0});
    lo->setLocalScale(Vec3{LETTER_SCALE, LETTER_SCALE, 1});
    auto* letter = lo->add<LetterCompleteABC>();
    letter->buildContent = [&e, &shape](LetterCompleteABC& l) { buildLetterContent(e, l, shape); };
    return letter;
}

}  // namespace

void buildTracingScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f);
    auto& audio = e.system<eng::Audio>();

    // The tracing game shows none of the computer's letter, thing or sentence pictures.
    computer::ComputerOptions options;
    options.loadContent = false;
    computer::Computer pc = computer::buildComputer(e, options);
    pc.gameUI->successSound = audio.load("Sounds/success");
    pc.gameUI->correctSound = audio.load("Sounds/correct");
    pc.gameUI->touchButtonSound = audio.load("Sounds/button");
    // No keyboard: the tablet stands larger, in the middle of the screen.
    if (auto* layout = pc.root->get<ComputerLayout>()) layout->setEnabled(false);
    const computer::Device& tablet = pc.device(GameUI::Device::Tablet);
    tablet.object->setLocalPosition({0, -0.15f, 0});
    tablet.object->setLocalScale(1.12f);
    Vec3 screenCentre = tablet.screen->position();
    Vec2 lit = tablet.screenSize * 1.12f;
    Vec2 minPos = screenCentre.xy() - lit * 0.5f, maxPos = screenCentre.xy() + lit * 0.5f;

    eng::Object* game = e.create("GameControllerDrawLetters");
    game->add<eng::AudioSource>()->playOnAwake = false;

    // Child 0: the letters (and, last, a place for a letter selector).
    eng::Object* container = e.create("Letters", game);
    Vec2 letterCentre{screenCentre.x - 1.3f, screenCentre.y};
    for (const LetterShape& shape : letterShapes()) buildLetter(e, container, shape, letterCentre)->object().setActive(false);
    e.create("LetterSelector", container);

    // Brush, its tip on the object's origin.
    eng::Object* brush = e.create("Brush");
    addSprite(e, brush, "picture", "Pictures/Tracing/brush", {0.5f, 0.5f, 0}, 0.75f, order::Brush);
    eng::Object* sparkles = e.create("ShineParticles");
    auto* sp = sparkles->add<eng::ParticleSystem>();
    eng::particles::sparkles(*sp);
    sp->main.simulationSpace = eng::SimulationSpace::World;
    sp->setSortingOrder(order::Sparkles);
    sp->play();

    eng::Object* confettiObj = e.create("Confetti");
    confettiObj->setPosition({letterCentre.x, letterCentre.y + 1, -2});
    auto* confetti = confettiObj->add<eng::ParticleSystem>();
    eng::particles::confetti(*confetti);
    confetti->main.looping = false;
    confetti->main.playOnAwake = false;
    confetti->setSortingOrder(order::Confetti);

    // The guide hand: its fingertip on the object's origin, pointing along x.
    eng::Object* hand = e.create("GuideHand");
    hand->setPosition({letterCentre.x, letterCentre.y, -1.5f});
    addSprite(e, hand, "picture", "Pictures/Tracing/hand", {-0.55f, -0.12f, 0}, 0.7f, order::Hand);
    auto* follow = hand->add<FollowPoints>();
    follow->typeTravel = FollowPoints::TypeTravel::Restart;
    follow->speed = 3.5f;
    hand->setActive(false);

    // The palette: a column of colour buttons on a soft panel.
    eng::Object* palette = e.create("ColorPalette");
    palette->setPosition({10, screenCentre.y, -0.5f});
    auto* panel = palette->add<eng::SpriteRenderer>();
    panel->setSprite(eng::shapes::roundedRectSprite(150, 720, 60, Color::rgba8(255, 255, 255, 235), 4,
                                                    Color::rgba8(200, 210, 230), 8));
    panel->setSortingOrder(order::Palette - 1);
    auto* controller = game->add<GameControllerDrawLetters>();
    for (int i = 0; i < GameControllerDrawLetters::COLOR_COUNT; ++i) {
        auto* b = addSprite(e, palette, std::string("color-") + kPaletteNames[i],
                            (std::string("Pictures/Palette/") + kPaletteNames[i]).c_str(),
                            {0, 2.95f - 1.18f * float(i), -0.1f}, 0.62f, order::Palette);
        b->object().layer = GameControllerDrawLetters::BUTTON_LAYER;
        b->object().add<eng::CircleCollider2D>()->setRadius(0.85f);
        eng::Ref<GameControllerDrawLetters> target(controller);
        b->object().add<PressTarget>()->onPress = [target, i] {
            if (target) target->changeColor(i);
        };
    }

    controller->gameUI = pc.gameUI;
    controller->brush = brush;
    controller->shineParticles = sparkles;
    controller->confettiParticles = confetti;
    controller->audioCorrectSound = audio.load("Sounds/correct");
    controller->audioIncorrectSound = audio.load("Sounds/wrong-stroke");
    controller->audioLetterComplete = audio.load("Sounds/sparkle");
    controller->audioStrayTouch = audio.load("Sounds/tap");
    controller->colorPalette = palette;
    controller->followHand = follow;
    controller->minPosition = minPos;
    controller->maxPosition = maxPos;

    makeMinigameInterface(e);
}

}  // namespace tracing
