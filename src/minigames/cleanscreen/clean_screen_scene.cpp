#include "minigames/cleanscreen/clean_screen_scene.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/render/mask.h"
#include "engine/render/sprite_renderer.h"
#include "minigames/cleanscreen/game_controller_clean_screen.h"
#include "shell/minigame_scene.h"

namespace cleanscreen {

namespace {

using eng::Color;
using eng::Vec3;

struct PictureSpec {
    const char* background;
    const char* character;
    const char* sound;
    float x, y;
};

const PictureSpec kPictures[] = {
    {"Pictures/Backgrounds/pond", "frog", "Sounds/croak", 2.5f, -3.4f},
    {"Pictures/Backgrounds/hills", "bird", "Sounds/Things/bird", -2.5f, -2.6f},
    {"Pictures/Backgrounds/stage", "fish", "Sounds/bubble", 0, -3.2f},
    {"Pictures/Backgrounds/room", "hamster", "Sounds/squeak", -1.5f, -3.6f},
    {"Pictures/Backgrounds/road", "car", "Sounds/horn", 1.5f, -3.8f},
};

// Loads its picture when the copy it is on comes to life: five full-screen backgrounds decoded at
// build time would take most of a fifth of a second, and one is shown at a time.
class PictureOnShow : public eng::Copyable<PictureOnShow> {
public:
    std::string path;
    bool nearest = false;  // enlarged soft pictures: nearest sampling draws them much faster
    void start() override {
        auto* sr = object().get<eng::SpriteRenderer>();
        if (!sr || path.empty()) return;
        sr->setSprite(eng::Sprite::load(engine(), path));
        if (nearest && sr->sprite().texture) sr->sprite().texture->setFilter(eng::FilterMode::Point);
    }
};

eng::Object* makePicture(eng::Engine& e, const PictureSpec& spec, int index) {
    auto& audio = e.system<eng::Audio>();
    eng::Object* pic = e.createTemplate("Picture-" + std::to_string(index));
    auto* bg = pic->add<eng::SpriteRenderer>();
    pic->add<PictureOnShow>()->path = spec.background;
    bg->setSortingLayerName("Background");
    auto* voice = pic->add<eng::AudioSource>();
    voice->playOnAwake = false;
    voice->clip = audio.load(spec.sound);
    // 0: the character.
    eng::Object* ch = e.create("Character", pic);
    ch->setLocalPosition({spec.x, spec.y, -0.1f});
    auto* sa = ch->add<eng::SkeletonAnimation>();
    sa->dataPath = std::string("Characters/Clean/") + spec.character;
    sa->animationName = "idle";
    sa->setSortingOrder(5);
    // 1: the dust, hidden under the marks.
    eng::Object* dust = e.create("Dust", pic);
    dust->setLocalPosition({0, 0, -0.2f});
    dust->setLocalScale(2.0f);
    auto* ds = dust->add<eng::SpriteRenderer>();
    auto* dl = dust->add<PictureOnShow>();
    dl->path = "Pictures/CleanScreen/dust";
    dl->nearest = true;
    ds->setSortingOrder(10);
    ds->setMaskInteraction(eng::MaskInteraction::VisibleOutsideMask);
    // 2: where the marks go.
    e.create("Marks", pic);
    // 3: the roller blind that opens on a new picture.
    eng::Object* cover = e.create("Cover", pic);
    cover->setLocalPosition({0, 0, -0.3f});
    cover->setLocalScale(2.05f);
    auto* cs = cover->add<eng::SpriteRenderer>();
    auto* cl = cover->add<PictureOnShow>();
    cl->path = "Pictures/CleanScreen/blind";
    cl->nearest = true;
    cs->setSortingOrder(20);
    cover->setActive(false);
    return pic;
}

}  // namespace

void buildCleanScreenScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(120, 110, 95));
    auto& audio = e.system<eng::Audio>();

    eng::Object* game = e.create("GameControllerCleanScreen");
    auto* touch = game->add<TouchHandler>();
    (void)touch;
    auto* controller = game->add<GameControllerCleanScreen>();
    controller->backgroundParent = e.create("Backgrounds");
    for (size_t i = 0; i < std::size(kPictures); ++i) controller->backgrounds.emplace_back(makePicture(e, kPictures[i], int(i)));

    // A mark clears the dust of its own picture only (the one it is placed in).
    eng::Object* mark = e.createTemplate("circleClean");
    auto* mm = mark->add<eng::MaskMark>();
    mm->setRadius(MARK_RADIUS);
    mm->setSoftness(0.2f);
    mm->setStampOnce(true);
    controller->circleClean = mark;

    // The detection cells over the rubbing area, and the cover of the whole area for the wipe.
    eng::Object* cells = e.create("Colliders");
    float cw = 2 * AREA_X / GRID, chh = 2 * AREA_Y / GRID;
    for (int i = 0; i < GRID; ++i)
        for (int j = 0; j < GRID; ++j) {
            eng::Object* c = e.create("cell", cells);
            c->tag = "Finish";
            c->setPosition({-AREA_X + cw * (float(i) + 0.5f), -AREA_Y + chh * (float(j) + 0.5f), 0});
            auto* box = c->add<eng::BoxCollider2D>();
            box->setSize({cw, chh});
            box->setTrigger(true);
        }
    controller->colliders = cells;
    eng::Object* rect = e.create("Rectangle");
    auto* rc = rect->add<eng::BoxCollider2D>();
    rc->setSize({2 * AREA_X + 0.2f, 2 * AREA_Y + 0.2f});
    rc->setTrigger(true);
    rect->setActive(false);
    controller->rectangle = rect;
    eng::Object* top = e.create("TopLimit");
    top->setPosition({AREA_X, AREA_Y, 0});
    eng::Object* bottom = e.create("BottomLimit");
    bottom->setPosition({-AREA_X, -AREA_Y, 0});
    controller->topLimit = top;
    controller->bottomLimit = bottom;

    auto* soil = game->add<eng::AudioSource>();
    soil->playOnAwake = false;
    soil->loop = true;
    soil->clip = audio.load("Sounds/scrub");
    controller->soil = soil;
    eng::Object* voice = e.create("CleanSound");
    auto* cleanSound = voice->add<eng::AudioSource>();
    cleanSound->playOnAwake = false;
    int lang = e.prefs().getInt("LENGUAGE", 0);
    const char* folder = lang == 1 ? "SPA" : lang == 2 ? "POR" : "ENG";
    std::string clip = "Game/MultilangSounds/";
    clip += folder;
    clip += "/clean_all_clean";
    cleanSound->clip = audio.load(clip);
    controller->cleanSound = cleanSound;

    eng::Object* dustFx = e.create("DustParticles");
    auto* dp = dustFx->add<eng::ParticleSystem>();
    eng::particles::dust(*dp);
    dp->main.playOnAwake = false;
    dp->main.simulationSpace = eng::SimulationSpace::World;
    dp->setSortingOrder(15);
    controller->dustParticles = dp;
    eng::Object* shineFx = e.create("ShineParticles");
    shineFx->setPosition({0, 0, -2});
    auto* sp = shineFx->add<eng::ParticleSystem>();
    eng::particles::sparkles(*sp);
    sp->main.playOnAwake = false;
    sp->shape.shape = eng::EmitShape::Box;
    sp->shape.boxSize = {16, 8, 0};
    sp->emission.rateOverTime = 80;
    sp->main.startSize = {0.3f, 0.6f};
    sp->setSortingOrder(16);
    controller->shineParticles = sp;

    makeMinigameInterface(e);
}

}  // namespace cleanscreen
