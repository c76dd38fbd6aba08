#include "computer/sums/sums_scene.h"

#include <array>
#include <string>
#include <vector>

#include "computer/computer_builder.h"
#include "computer/game_parts.h"
#include "computer/sums/game_controller_additions.h"
#include "computer/sums/math_item.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace sums {

namespace {

using eng::Vec2;
using eng::Vec3;

// Group layouts for 1 to 5 things, in group units (a thing is 2.16 units across at its 0.6 scale).
const std::vector<std::vector<Vec2>> kLayouts = {
    {{0, 0}},
    {{-1.2f, 0}, {1.2f, 0}},
    {{0, 1.15f}, {-1.2f, -1.15f}, {1.2f, -1.15f}},
    {{-1.2f, 1.15f}, {1.2f, 1.15f}, {-1.2f, -1.15f}, {1.2f, -1.15f}},
    {{-2.3f, 1.15f}, {0, 1.15f}, {2.3f, 1.15f}, {-1.15f, -1.15f}, {1.15f, -1.15f}},
};
constexpr float GROUP_SCALE = 0.72f;
constexpr float GROUP_X = 2.9f;
// Cards and slot in the room, below the screen.
constexpr float ROW_Y = -3.5f;
const std::array<float, 3> kHomeX = {-6.2f, -3.6f, -1.0f};
constexpr float SLOT_X = 4.4f;
constexpr int CARD_ORDER = 20;

const char* const kCardColors[] = {"E53935", "1E88E5", "43A047"};

eng::TextLabel* label(eng::Object* o, const std::string& text, float size, eng::Color color, int order) {
    auto* t = o->add<eng::TextLabel>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(color);
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->setSortingOrder(order);
    return t;
}

}  // namespace

void buildSumsScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f);
    computer::Computer pc = computer::buildComputer(e);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);
    eng::Audio& audio = e.system<eng::Audio>();

    eng::Object* game = e.create("GameControllerAdditions");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* touch = game->add<TouchHandler>();
    // A resting palm must not block a drag.
    touch->multitouch = true;
    auto* controller = game->add<GameControllerAdditions>();
    controller->gameUI = pc.gameUI;
    controller->touchHandler = touch;
    controller->audioReturnCard = audio.load("Sounds/swish");
    const char* langs[3] = {"ENG", "SPA", "POR"};
    for (int l = 0; l < 3; ++l) {
        std::string base = std::string("Game/MultilangSounds/") + langs[l] + "/";
        for (int s = 0; s < GameControllerAdditions::KINDS; ++s)
            controller->singulars[size_t(l)][size_t(s)] = audio.load(base + "singular_" + std::to_string(s));
        controller->oneBefore[size_t(l)] = {audio.load(base + "one_before_m"), audio.load(base + "one_before_f")};
    }

    // The picture area: child 0 holds the two groups, each with its five layouts.
    eng::Object* area = e.create("ScreenAdditions", screen.screen);
    controller->screenAdditions = area;
    eng::Object* groups = e.create("Groups", area);
    eng::Object* sparkleObject = e.create("CountSparkles", area);
    auto* sparkles = sparkleObject->add<eng::ParticleSystem>();
    eng::particles::sparkles(*sparkles);
    sparkles->main.playOnAwake = false;
    sparkles->main.looping = false;
    sparkles->main.duration = 0.3f;
    sparkles->emission.rateOverTime = 0;
    sparkles->emission.bursts = {eng::Burst{0, 12, 1, 0.5f}};
    sparkles->setSortingOrder(computer::order::ScreenFront + 3);
    for (int part = 0; part < 2; ++part) {
        eng::Object* group = e.create(part == 0 ? "PartA" : "PartB", groups);
        group->setLocalPosition({part == 0 ? -GROUP_X : GROUP_X, 0, 0});
        group->setLocalScale(GROUP_SCALE);
        // Each group's things count aloud through one source (a new number cuts off the one before).
        auto* voice = group->add<eng::AudioSource>();
        voice->playOnAwake = false;
        for (int k = 0; k < GameControllerAdditions::LAYOUTS; ++k) {
            eng::Object* layout = e.create("Layout" + std::to_string(k + 1), group);
            for (size_t j = 0; j < kLayouts[size_t(k)].size(); ++j) {
                Vec2 at = kLayouts[size_t(k)][j];
                eng::Object* thing = e.create("Thing" + std::to_string(j), layout);
                thing->setLocalPosition({at.x, at.y, 0});
                thing->setLocalScale(0.6f);
                auto* sr = thing->add<eng::SpriteRenderer>();
                sr->setSortingOrder(computer::order::ScreenFront);
                thing->add<eng::BoxCollider2D>()->setSize({3.0f, 3.0f});
                eng::Object* count = e.create("CountNumber", thing);
                eng::TextLabel* t = label(count, "", 60, Helpers::Tools::hexToColor("3D4A7A"), computer::order::ScreenFront + 2);
                t->style().fontStyle = eng::FontStyle::Bold;
                auto* item = thing->add<MathItem>();
                item->audioSource = voice;
                item->particles = sparkles;
                item->countLabel = t;
            }
            layout->setActive(false);
        }
    }
    eng::Object* plus = e.create("Plus", area);
    label(plus, "+", 200, Helpers::Tools::hexToColor("FF6B6B"), computer::order::ScreenFront);

    // The answer slot and the cards below the screen.
    eng::Object* slot = e.create("PanelAnswer");
    slot->setPosition({SLOT_X, ROW_Y, 0});
    auto* slotPicture = slot->add<eng::SpriteRenderer>();
    slotPicture->setSprite(eng::Sprite::load(e, "Pictures/Sums/slot", {0.5f, 0.5f}, 100));
    slotPicture->setSortingOrder(CARD_ORDER - 2);
    slot->setLocalScale(0.95f);
    controller->panelAnswer = slot;
    eng::Sprite face = eng::Sprite::load(e, "Pictures/Keys/number", {0.5f, 0.5f}, 75);
    for (int i = 0; i < 3; ++i) {
        eng::Object* home = e.create("Position" + std::to_string(i));
        home->setPosition({kHomeX[size_t(i)], ROW_Y, 0});
        controller->positions[size_t(i)] = home;
        eng::Object* card = e.create("Card" + std::to_string(i));
        card->tag = "CardNumbers";
        card->setPosition(home->position());
        auto* sr = card->add<eng::SpriteRenderer>();
        sr->setSprite(face);
        sr->setSortingOrder(CARD_ORDER);
        card->add<eng::BoxCollider2D>()->setSize({2.0f, 2.0f});
        eng::Object* text = e.create("Label", card);
        text->setLocalPosition({0, 0.14f, 0});
        controller->texts[size_t(i)] = label(text, "", 150, Helpers::Tools::hexToColor(kCardColors[i]), CARD_ORDER + 1);
        controller->cards[size_t(i)] = card;
    }

    // Effects: sparkles under a dragged card, confetti on a right answer.
    eng::Object* dragFx = e.create("ParticlesMoveCard");
    auto* drag = dragFx->add<eng::ParticleSystem>();
    eng::particles::sparkles(*drag);
    drag->main.playOnAwake = false;
    drag->main.simulationSpace = eng::SimulationSpace::World;
    drag->setSortingOrder(CARD_ORDER + 6);
    dragFx->setActive(false);
    controller->particlesMoveCard = drag;
    controller->particlesCorrectAnswer = computer::makeConfetti(e, nullptr, {SLOT_X, ROW_Y, 0}, CARD_ORDER + 7);

    // The hint: a hand that carries a see-through copy of the right card to the slot.
    eng::Object* tuto = e.create("Tuto");
    eng::Object* hand = e.create("TutoHand", tuto);
    auto* handPicture = hand->add<eng::SpriteRenderer>();
    handPicture->setSprite(eng::Sprite::load(e, "Pictures/Things/hand", {0.5f, 0.5f}, 100));
    handPicture->setSortingLayerName("FrontUI");
    handPicture->setSortingOrder(42);
    hand->setActive(false);
    tuto->setActive(false);
    controller->tuto = tuto;
    controller->tutoHand = hand;

    makeMinigameInterface(e);
}

}  // namespace sums
