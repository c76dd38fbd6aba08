#include "computer/frog_jumps/frog_jumps_scene.h"

#include "computer/computer_builder.h"
#include "computer/frog_jumps/frog.h"
#include "computer/frog_jumps/game_controller_frog.h"
#include "computer/game_parts.h"
#include "computer/screen_camera.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace frogjumps {

namespace {

using eng::Vec3;

eng::Color hex(const char* h) { return Helpers::Tools::hexToColor(h); }

eng::SpriteRenderer* picture(eng::Engine& e, eng::Object* parent, const std::string& name, const eng::Sprite& s,
                             Vec3 at, int order) {
    eng::Object* o = e.create(name, parent);
    o->setLocalPosition(at);
    auto* r = o->add<eng::SpriteRenderer>();
    r->setSprite(s);
    r->setSortingOrder(order);
    return r;
}

// A flat colour band, `size` units.
eng::SpriteRenderer* band(eng::Engine& e, eng::Object* parent, const std::string& name, eng::Color c, Vec3 at,
                          eng::Vec2 size, int order) {
    eng::Sprite s = eng::Sprite::fromTexture(eng::Texture::create(4, 4, c), {0.5f, 0.5f}, 4);
    eng::SpriteRenderer* r = picture(e, parent, name, s, at, order);
    r->object().setLocalScale(Vec3{size.x, size.y, 1});
    return r;
}

// A glint: tiles of one 4.16-unit pattern in a row long enough that its jumps back (whole numbers of
// tiles) never show.
eng::Object* glint(eng::Engine& e, eng::Object* parent, const std::string& name, const std::string& pic, float y,
                   int order) {
    eng::Object* strip = e.create(name, parent);
    strip->setLocalPosition({0, y, 0});
    eng::Sprite s = eng::Sprite::load(e, pic);
    for (int i = -8; i <= 10; ++i) picture(e, strip, name + "Tile" + std::to_string(i), s, {Frog::TILE * float(i), 0, 0}, order);
    return strip;
}

}  // namespace

void buildFrogJumpsScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f);
    eng::Audio& audio = e.system<eng::Audio>();

    // The pond behind the computer (the room is hidden by the game).
    eng::Object* backdrop = e.create("PondBackdrop");
    auto* bd = backdrop->add<eng::SpriteRenderer>();
    bd->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/pond"));
    bd->setSortingLayerName("Background");
    bd->setSortingOrder(-1);
    backdrop->setLocalScale(1.4f);

    computer::Computer pc = computer::buildComputer(e);
    const computer::Device& screen = pc.device(GameUI::Device::Screen);
    computer::ScreenWorld world = computer::makeScreenWorld(e, screen, VISIBLE_WIDTH, hex("#BDE8FF"));

    eng::Object* game = e.create("GameControllerFrog");
    game->add<eng::AudioSource>()->playOnAwake = false;
    auto* controller = game->add<GameControllerFrog>();
    controller->gameUI = pc.gameUI;
    eng::Object* cheer = e.create("Cheer", game);
    controller->audio = cheer->add<eng::AudioSource>();
    controller->audio->playOnAwake = false;
    controller->yay = audio.load("Sounds/yay");

    // The landscape, in the screen's world.
    eng::Object* pond = world.root;
    controller->frogGame = pond;
    auto* frog = pond->add<Frog>();
    auto* frogAudio = pond->add<eng::AudioSource>();
    frogAudio->playOnAwake = false;
    frog->audio = frogAudio;
    frog->frogSound = audio.load("Sounds/croak");
    frog->completeSound = audio.load("Sounds/land");
    controller->frog = frog;

    band(e, pond, "FarBank", hex("#8BD67A"), {0, 2.25f, 0}, {16, 0.6f}, 1);
    band(e, pond, "Water", hex("#4FB8E8"), {0, 0.4f, 0}, {16, 3.4f}, 0);
    eng::Sprite cloud = eng::Sprite::load(e, "Pictures/Things/cloud");
    const Vec3 cloudsAt[] = {{-4.6f, 2.8f, 0}, {0.6f, 3.0f, 0}, {5.2f, 2.7f, 0}};
    for (int i = 0; i < 3; ++i) {
        eng::SpriteRenderer* c = picture(e, pond, "Cloud" + std::to_string(i), cloud, cloudsAt[i], 2);
        c->object().setLocalScale(i == 1 ? 0.75f : 0.6f);
        frog->clouds.push_back(&c->object());
    }
    frog->lightWater = glint(e, pond, "LightWater", "Pictures/FrogJumps/glint-1", 0.87f, 3);
    frog->lightWater2 = glint(e, pond, "LightWater2", "Pictures/FrogJumps/glint-2", 1.666f, 3);
    eng::Sprite ground = eng::Sprite::load(e, "Pictures/FrogJumps/ground");
    for (int k = 0; k < 4; ++k) {
        eng::SpriteRenderer* t =
            picture(e, pond, "Ground" + std::to_string(k), ground, {Frog::TILE * float(k - 1), -2.3f, 0}, 4);
        frog->frogGround[size_t(k)] = &t->object();
    }

    eng::Object* anchor = e.create("FrogAnchor", pond);
    anchor->setLocalPosition({-1.4f, -1.35f, 0});
    frog->frogNormal = eng::Sprite::load(e, "Pictures/FrogJumps/frog-normal", {0.5f, 0.35f});
    frog->frogJump = eng::Sprite::load(e, "Pictures/FrogJumps/frog-jump", {0.5f, 0.35f});
    frog->picture = picture(e, anchor, "FrogPicture", frog->frogNormal, {0, 0.3f, 0}, 6);
    frog->picture->object().setLocalScale(1.0f);
    frog->picture->object().add<eng::BoxCollider2D>()->setSize({2.0f, 1.8f});

    eng::Object* splash = e.create("Splash", anchor);
    splash->setLocalPosition({0, -0.3f, 0});
    auto* drops = splash->add<eng::ParticleSystem>();
    eng::particles::splash(*drops);
    drops->main.playOnAwake = false;
    drops->setSortingOrder(5);
    frog->water = drops;

    controller->confeti = computer::makeConfetti(e, pond, {0, -3.2f, 0}, 8, 0.8f);
    computer::setLayerTree(pond);

    eng::Ref<Frog> frogRef(frog);
    eng::Ref<eng::Object> frogPicture(&frog->picture->object());
    world.touches->onPress = [frogRef, frogPicture](const computer::ScreenTouches::Touch& t) {
        if (frogRef && t.collider && &t.collider->object() == frogPicture.get()) frogRef->tapped();
    };

    makeMinigameInterface(e);

    computer::bindKeys(pc.keyboard(GameUI::Keyboard::Numbers), controller,
                       [controller](int key) { controller->pressKeyGameJumpFrog(key); });
}

}  // namespace frogjumps
