#include "minigames/littleblocks/little_blocks_scene.h"

#include "engine/anim/skeleton_utility.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/littleblocks/little_blocks.h"
#include "shell/minigame_scene.h"

namespace littleblocks {

namespace {

using eng::Color;
using eng::Vec3;

const char* const kColors[] = {"red", "yellow", "green", "blue", "purple", "orange"};

void wall(eng::Engine& e, const char* name, eng::Vec2 centre, eng::Vec2 size) {
    eng::Object* o = e.create(name);
    o->setPosition({centre.x, centre.y, 0});
    o->add<eng::BoxCollider2D>()->setSize(size);
}

}  // namespace

void buildLittleBlocksScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(255, 236, 210));
    auto& audio = e.system<eng::Audio>();

    eng::Object* room = e.create("Playroom");
    room->setPosition({0, 0, 5});
    auto* roomSr = room->add<eng::SpriteRenderer>();
    roomSr->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/room"));
    roomSr->setSortingLayerName("Background");
    room->setLocalScale(1.4f);  // covers tall and wide screens

    // Floor, walls and ceiling: a thrown block bounces back into the room.
    wall(e, "Floor", {0, FLOOR_Y - 1}, {40, 2});
    wall(e, "WallLeft", {-10.6f, 2}, {2, 20});
    wall(e, "WallRight", {10.6f, 2}, {2, 20});
    wall(e, "Ceiling", {0, 7.4f}, {40, 2});

    eng::Object* follower = e.create("EyeFollow");
    auto* eyeFollow = follower->add<EyeFollow>();

    eng::Object* game = e.create("GameControllerLittleBlocks");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerLittleBlocks>();
    controller->eyeFollow = eyeFollow;
    const char* voiceLines[] = {"blocks_build_tower", "blocks_whee", "blocks_so_tall", "blocks_hee_hee"};
    // The voice lines of the app's language.
    std::string folder = "Game/MultilangSounds/ENG/";
    int appLang = e.prefs().getInt("LENGUAGE", 0);
    if (appLang == 1) folder = "Game/MultilangSounds/SPA/";
    if (appLang == 2) folder = "Game/MultilangSounds/POR/";
    for (const char* v : voiceLines) controller->clips.push_back(audio.load(folder + v));
    for (const char* s : {"Sounds/yay", "Sounds/boing", "Sounds/magic"}) controller->clips.push_back(audio.load(s));

    auto metal = audio.load("Sounds/Blocks/clink"), grab = audio.load("Sounds/pop"), drop = audio.load("Sounds/swish");
    const float spacing = 2.6f;
    for (int i = 0; i < 6; ++i) {
        eng::Object* b = e.create("Block-" + std::to_string(i));
        b->tag = Block::TAG;
        b->setPosition({(float(i) - 2.5f) * spacing, FLOOR_Y + BLOCK_SIZE * 0.5f + 0.02f, 0});
        auto* rb = b->add<eng::Rigidbody2D>();
        rb->setMass(1);
        rb->setAngularDrag(0.5f);
        b->add<eng::BoxCollider2D>()->setSize({BLOCK_SIZE * 0.94f, BLOCK_SIZE * 0.94f});
        b->add<eng::FixedJoint2D>();
        auto* src = b->add<eng::AudioSource>();
        src->playOnAwake = false;
        auto* sa = b->add<eng::SkeletonAnimation>();
        sa->dataPath = "Characters/Blocks/block";
        sa->initialSkin = kColors[i];
        sa->animationName = "idle";
        sa->setSortingOrder(10 + 8 * i);
        auto* util = b->add<eng::SkeletonUtility>();

        eng::Object* down = e.create("raycast", b);
        down->setLocalPosition({0, -BLOCK_SIZE * 0.5f - 0.08f, 0});
        eng::Object* top = e.create("vertexA", b);
        top->setLocalPosition({0, BLOCK_SIZE * 0.94f, 0});
        eng::Object* rest = e.create("defaultEyeFollow", b);
        rest->setLocalPosition({0, 0.2f, 0});

        auto* block = b->add<Block>();
        block->raycast = down;
        block->vertexA = top;
        block->defaultEyeFollow = rest;
        block->eyeFollow = eyeFollow;
        block->metalClip = metal;
        block->touchBeganClip = grab;
        block->touchEndedClip = drop;
        block->roomMin = {-11, -7};
        block->roomMax = {11, 8};

        (void)util;
        auto* look = b->add<Helpers::FixedSkeletonUtilityEyeConstraint>();
        block->eyeBones = {"eye-l", "eye-r"};
        look->radius = 0.14f;
        look->speed = 2;
        block->eyes = look;
        controller->blocks.emplace_back(block);
    }

    makeMinigameInterface(e);
}

}  // namespace littleblocks
