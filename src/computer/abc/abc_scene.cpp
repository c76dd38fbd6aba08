#include "computer/abc/abc_scene.h"

#include <memory>

#include "computer/abc/game_controller_abc.h"
#include "computer/computer_builder.h"
#include "engine/anim/animator.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace abc {

namespace {

using eng::AnimProperty;
using eng::KeyCurve;

// The things' lively loop: a bounce with a little sway.
std::shared_ptr<eng::AnimatorController> thingAnimation() {
    eng::AnimationClip clip("normal", 1.2f, true);
    clip.track("", AnimProperty::UniformScale,
               {{0, 1.0f, KeyCurve::Smooth}, {0.3f, 1.12f, KeyCurve::Smooth}, {0.6f, 1.0f, KeyCurve::Smooth},
                {0.9f, 1.12f, KeyCurve::Smooth}, {1.2f, 1.0f, KeyCurve::Smooth}});
    clip.track("", AnimProperty::Rotation,
               {{0, 0.0f, KeyCurve::Smooth}, {0.3f, -7.0f, KeyCurve::Smooth}, {0.6f, 0.0f, KeyCurve::Smooth},
                {0.9f, 7.0f, KeyCurve::Smooth}, {1.2f, 0.0f, KeyCurve::Smooth}});
    auto c = std::make_shared<eng::AnimatorController>();
    c->state("normal", clip);
    return c;
}

// A looping keyframe animation of one property on the object itself.
std::shared_ptr<eng::AnimatorController> loop(AnimProperty property, std::vector<eng::AnimKey> keys, float length) {
    eng::AnimationClip clip("normal", length, true);
    clip.track("", property, std::move(keys));
    auto c = std::make_shared<eng::AnimatorController>();
    c->state("normal", clip);
    return c;
}

eng::SpriteRenderer* picture(eng::Engine& e, eng::Object* o, const std::string& path, int order) {
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(eng::Sprite::load(e, path));
    r->setSortingOrder(order);
    return r;
}

}  // namespace

void buildABCScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& screen = pc.device(GameUI::Device::OldScreen);
    GameUI& ui = *pc.gameUI;

    eng::Object* game = engine.create("GameControllerABC");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerABC>();
    controller->gameUI = pc.gameUI;

    // The things stand in the upper part of the screen; a 360-pixel picture is 2.9 units high.
    eng::Object* things = engine.create("Things", screen.screen);
    things->setLocalPosition({0, 0.6f, 0});
    things->setLocalScale(2.9f / 3.6f);
    auto animation = thingAnimation();
    const char* folders[] = {"ENG", "SPA", "POR"};
    std::vector<eng::Ref<eng::Object>>* sets[] = {&ui.AnimationObjectABC, &ui.AnimationObjectABC_ESP,
                                                   &ui.AnimationObjectABC_POR};
    for (int lang = 0; lang < 3; ++lang)
        for (int k = 0; k < GameUI::ABC_KEYS; ++k) {
            std::string letter(1, char('A' + k));
            eng::Object* thing = engine.create(std::string("Thing") + folders[lang] + letter, things);
            thing->add<eng::SpriteRenderer>()->setSortingOrder(computer::order::ScreenFront);
            thing->add<LazyPicture>()->picture = PictureSlot(std::string("Pictures/Words/") + folders[lang] + "/" + letter);
            thing->add<eng::Animator>()->controller = animation;
            thing->setActive(false);
            sets[lang]->push_back(thing);
        }

    // Before the first key the screen shows letters, so that it is never empty.
    eng::Object* welcome = engine.create("Welcome", things);
    picture(engine, welcome, "Pictures/ABC/letters", computer::order::ScreenFront);
    welcome->add<eng::Animator>()->controller = thingAnimation();

    eng::TextLabel* word = computer::addScreenLabel(engine, screen, "WordText", {0, -1.75f}, {8.0f, 1.5f}, 210);
    word->setColor(Helpers::Tools::hexToColor("787878"));
    controller->textSampleGameABC = word;

    // The prompt: a hand pointing down at the H key, bobbing (a child of the key, so that it follows
    // the keyboard's layout on every screen).
    ComputerKey* h = pc.keyboard(GameUI::Keyboard::ABC).keys.at(7);
    eng::Object* hand = engine.create("PressKeyAnimation", &h->object());
    hand->setLocalScale(1.6f);
    hand->setLocalEuler({0, 0, 200});
    picture(engine, hand, "Pictures/Things/hand", 20);
    hand->add<eng::Animator>()->controller =
        loop(AnimProperty::Position,
             {{0, eng::Vec3{0.6f, 2.9f, 0}, KeyCurve::Smooth}, {0.45f, eng::Vec3{0.6f, 2.2f, 0}, KeyCurve::Smooth},
              {0.9f, eng::Vec3{0.6f, 2.9f, 0}, KeyCurve::Smooth}},
             0.9f);
    controller->pressKeyAnimation = hand;

    // The hint: a small hand tapping in the lower right corner of the screen.
    eng::Object* tuto = engine.create("PressTutoAnimation", screen.screen);
    tuto->setLocalPosition({3.5f, -1.7f, 0});
    tuto->setLocalEuler({0, 0, 20});
    picture(engine, tuto, "Pictures/Things/hand", computer::order::ScreenFront + 1);
    tuto->add<eng::Animator>()->controller =
        loop(AnimProperty::UniformScale,
             {{0, 0.55f, KeyCurve::Smooth}, {0.3f, 0.45f, KeyCurve::Smooth}, {0.6f, 0.55f, KeyCurve::Smooth}}, 0.6f);
    tuto->setActive(false);
    controller->pressTutoAnimationGameABC = tuto;

    makeMinigameInterface(engine);

    eng::Ref<eng::Object> welcomeRef(welcome);
    computer::bindKeys(pc.keyboard(GameUI::Keyboard::ABC), controller, [controller, welcomeRef](int key) {
        if (welcomeRef) welcomeRef->setActive(false);
        controller->selectKeyGameABC(key);
    });
}

}  // namespace abc
