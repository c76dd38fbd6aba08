#include "computer/buildsentence/build_sentence_scene.h"

#include "computer/buildsentence/game_controller_build_sentence.h"
#include "computer/computer_builder.h"
#include "computer/tap_target.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace buildsentence {

namespace {

// A tile on the desk is 3.2 by 1.1 units once popped up to its full scale.
constexpr float TILE_W = 3.2f, TILE_H = 1.1f;
constexpr float PITCH_X = 3.45f;
constexpr float ROW_Y[2] = {-2.6f, -3.95f};
constexpr int PER_ROW = 4;

}  // namespace

void buildBuildSentenceScene(eng::Engine& engine) {
    makeMainCamera(engine, 5.4f);

    computer::Computer pc = computer::buildComputer(engine);
    const computer::Device& tablet = pc.device(GameUI::Device::Tablet);

    eng::Object* game = engine.create("GameControllerBuildSentence");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerBuildSentence>();
    controller->gameUI = pc.gameUI;
    controller->audioClipShowWord = engine.system<eng::Audio>().load("Sounds/show-word");
    controller->imageBuildSentence = computer::addScreenPicture(engine, tablet, "SentencePicture", {0, 1.15f}, 3.0f);
    eng::TextLabel* sentence = computer::addScreenLabel(engine, tablet, "SentenceText", {0, -1.85f}, {9.6f, 1.6f}, 150);
    sentence->setColor(Helpers::Tools::hexToColor("3D4A7A"));
    controller->sentenceGameBuildSentence = sentence;

    // The tiles: the answer-key face, stretched with its rounded corners kept.
    // On the computer's root, so that they follow its layout on tall screens as keyboards do.
    eng::Object* tiles = engine.create("Tiles", pc.root);
    auto* clickSource = tiles->add<eng::AudioSource>();
    clickSource->playOnAwake = false;
    auto click = engine.system<eng::Audio>().load("Sounds/key-click");
    eng::Vec3 full = GameControllerBuildSentence::TILE_SCALE;
    eng::Vec2 local{TILE_W / full.x, TILE_H / full.y};
    eng::Sprite face;
    if (eng::TexturePtr t = eng::Texture::load(engine, "Pictures/Keys/answer")) {
        float ppu = float(t->height()) / local.y;
        face = eng::Sprite::create(t, {0, 0, float(t->width()), float(t->height())}, {0.5f, 0.5f}, ppu,
                                   {60, 60, 60, 60});
    }
    for (int i = 0; i < TILES; ++i) {
        eng::Object* tile = engine.create("Tile" + std::to_string(i), tiles);
        int row = i / PER_ROW, col = i % PER_ROW;
        int inRow = std::min(PER_ROW, TILES - row * PER_ROW);
        tile->setLocalPosition({(float(col) - float(inRow - 1) * 0.5f) * PITCH_X, ROW_Y[row], 0});
        tile->setLocalScale(full);
        auto* r = tile->add<eng::SpriteRenderer>();
        r->setSprite(face);
        r->setDrawMode(eng::SpriteDrawMode::Sliced);
        r->setSize(local);
        r->setSortingOrder(computer::order::KeyFace);
        tile->add<eng::BoxCollider2D>()->setSize(local);
        auto* tap = tile->add<TapTarget>();
        tap->restScale = full;
        tap->clickSound = click;
        tap->source = clickSource;

        // The label undoes the tile's stretch, so that the word keeps its shape; long words shrink.
        eng::Object* labelObject = engine.create("Label", tile);
        labelObject->setLocalPosition({0, local.y * 0.06f, 0});
        labelObject->setLocalScale(eng::Vec3{1 / full.x, 1 / full.y, 1});
        auto* label = labelObject->add<eng::TextLabel>();
        label->setFontSize(100);
        label->setColor(Helpers::Tools::hexToColor("3949AB"));
        label->setAlignment(eng::TextAnchor::MiddleCenter);
        label->setBoxSize({TILE_W - 0.4f, TILE_H - 0.25f});
        label->style().bestFit = true;
        label->style().maxSize = 100;
        label->style().minSize = 36;
        label->style().wrap = false;
        label->setSortingOrder(computer::order::KeyLabel);
        controller->wordsBuildSentence.push_back(label);

        eng::Ref<eng::Component> alive(controller);
        tap->onPressed.add([alive, controller, i] {
            if (alive) controller->pressWordGameBuildSentence(i);
        });
    }

    makeMinigameInterface(engine);
}

}  // namespace buildsentence
