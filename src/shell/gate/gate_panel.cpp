#include "shell/gate/gate_panel.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/render/shapes.h"
#include "engine/services/ads.h"
#include "localisation/multilanguage_manager.h"
#include "shell/menu/ui_parts.h"

namespace shell {

namespace {

const eng::Color kDim = eng::Color::rgba8(20, 24, 48, 200);
const eng::Color kCard = eng::Color::rgba8(43, 58, 103);
const eng::Color kSoft = eng::Color::rgba8(205, 215, 245);
const eng::Color kKeyInk = eng::Color::rgba8(43, 43, 60);

constexpr float kKey = 150;
constexpr float kKeyGap = 22;

}  // namespace

Model::ParentalControl* parentalGate(eng::Engine& engine) {
    eng::Object* root = engine.find(GATE_OBJECT);
    return root ? root->getInChildren<Model::ParentalControl>(true) : nullptr;
}

Model::ParentalControl* makeParentalGate(eng::Engine& e) {
    if (Model::ParentalControl* existing = parentalGate(e)) return existing;
    Model::MultilanguageManager::Init(e);
    e.beginBuild();
    eng::Canvas* layer = ui::overlay(e, GATE_OBJECT, GATE_SORTING_ORDER);
    eng::Object* root = &layer->object();
    root->keepAcrossScenes();
    auto* click = root->add<eng::AudioSource>();
    click->playOnAwake = false;
    click->clip = e.system<eng::Audio>().load("Sounds/key-click");

    eng::RectTransform* panelRt = ui::fill(e, root, "GatePanel");
    eng::Object* panel = &panelRt->object();
    ui::image(panel, "", kDim);  // takes every touch away from what is below
    auto* gate = panel->add<Model::ParentalControl>();

    eng::Object* card = &ui::rect(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {1000, 900})->object();
    auto* cardImg = card->add<eng::Image>();
    cardImg->setSprite(eng::shapes::roundedRectSprite(200, 200, 48));
    cardImg->setType(eng::ImageType::Sliced);
    cardImg->setColor(kCard);
    card->add<ui::FitInParent>();

    ui::localized(&ui::rect(e, card, "Title", {0.5f, 1}, {0, -70}, {760, 80})->object(), "parental_title", 60,
                  eng::Color::white(), eng::TextAnchor::MiddleCenter, true);
    ui::localized(&ui::rect(e, card, "Instructions", {0.5f, 1}, {0, -170}, {860, 110})->object(),
                  "parental_instructions", 38, kSoft);

    for (int i = 0; i < Model::ParentalControl::QUESTION_LENGTH; ++i) {
        eng::Object* w = &ui::rect(e, card, "Word" + std::to_string(i), {0.5f, 1}, {float(i - 1) * 290, -265}, {280, 80})->object();
        gate->modalLockPassTexts.push_back(eng::Ref<eng::Text>(ui::label(w, "", 58, eng::Color::white(),
                                                                          eng::TextAnchor::MiddleCenter, true)));
    }

    eng::Object* pad = &ui::rect(e, card, "Keypad", {0.5f, 0}, {0, 290}, {3 * kKey + 2 * kKeyGap, 3 * kKey + 2 * kKeyGap})->object();
    eng::Sprite face = eng::Sprite::load(e, "Pictures/Keys/number");
    eng::Sprite pressed = eng::Sprite::load(e, "Pictures/Keys/number-pressed");
    eng::Ref<Model::ParentalControl> self(gate);
    for (int k = 0; k < Model::ParentalControl::KEYS; ++k) {
        int row = k / 3, col = k % 3;
        eng::Vec2 pos{float(col - 1) * (kKey + kKeyGap), float(1 - row) * (kKey + kKeyGap)};
        eng::Object* key = &ui::rect(e, pad, "Key" + std::to_string(k), {0.5f, 0.5f}, pos, {kKey, kKey})->object();
        auto* img = key->add<eng::Image>();
        img->setSprite(face);
        img->setPreserveAspect(true);
        auto* b = ui::button(key, 0.94f);
        if (pressed.valid()) b->setPressedSprite(pressed);
        b->onClick().add([self, k] {
            if (self) self->pressKeyUnlockPanel(k);
        });
        // Key k shows the digit k + 1: "numbers" position k is its word.
        ui::label(&ui::fill(e, key, "Digit")->object(), std::to_string(k + 1), 72, kKeyInk, eng::TextAnchor::MiddleCenter,
                  true);
    }

    eng::Object* close = &ui::rect(e, card, "Close", {1, 1}, {-56, -56}, {96, 96})->object();
    ui::image(close, "Pictures/UI/close");
    auto* closeSound = close->add<ui::PressSound>();
    closeSound->clip = e.system<eng::Audio>().load("Sounds/button");
    closeSound->source = eng::Ref<eng::AudioSource>(click);
    eng::Ref<eng::Object> panelRef(panel);
    ui::button(close)->onClick().add([self, panelRef] {
        if (self) self->closeUnlockPanel();
        if (panelRef) panelRef->setActive(false);
    });
    panel->setActive(false);
    e.endBuild();
    return gate;
}

void askGrownUp(eng::Engine& engine, std::function<void()> pass, std::function<void()> closed) {
    Model::ParentalControl* gate = parentalGate(engine);
    if (!gate) {
        engine.log().warning("Parental gate: there is no gate in this run; the grown-ups' step is not taken");
        if (closed) closed();
        return;
    }
    gate->addCompleteCallback(std::move(pass));
    gate->addCloseCallback(std::move(closed));
    if (!gate->modalIsOpen) gate->openUnlockPanel();
}

void gateAdsLeaving(eng::Engine& engine) {
    eng::Engine* e = &engine;
    engine.system<eng::MobileAds>().setLeaveGate([e](std::function<void()> leave) {
        askGrownUp(*e, std::move(leave));
    });
}

}  // namespace shell
