#include "minigames/surprisebox/surprisebox_scene.h"

#include <algorithm>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "localisation/multilanguage_manager.h"
#include "minigames/knockknock/knockknock.h"
#include "minigames/scene_parts.h"
#include "minigames/surprisebox/surprisebox.h"
#include "shell/minigame_scene.h"

namespace surprisebox {

namespace {

using minigames::sprite;

using eng::Color;
using eng::Vec2;
using eng::Vec3;

eng::Object* marker(eng::Engine& e, const char* name, Vec3 pos) {
    eng::Object* o = e.create(name);
    o->setPosition(pos);
    return o;
}

eng::AudioSource* addSource(eng::Object* o) {
    auto* s = o->add<eng::AudioSource>();
    s->playOnAwake = false;
    return s;
}

// The onlookers speak the app's language.
std::string voiceFolder(eng::Engine& e) {
    Model::MultilanguageManager::Init(e);
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : Model::MultilanguageManager::ENG;
    return lang == Model::MultilanguageManager::SPA ? "SPA" : lang == Model::MultilanguageManager::POR ? "POR" : "ENG";
}

}  // namespace

void buildSurpriseBoxScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(60, 40, 90));
    auto& audio = e.system<eng::Audio>();

    // The stage fills the view (a little beyond 16:9), the floor below it on taller screens.
    minigames::backdrop(e, {.name = "stage", .picture = "Pictures/Backgrounds/stage", .z = 10.0f, .cover = {21.12f, 11.88f},
                        .ground = Color::rgba8(0xb5, 0x70, 0x3f), .groundY = -8.5f, .groundHeight = 5.6f,
                        .groundName = "ground-fill"});

    // Positions of the shows.
    eng::Object* spawn = marker(e, "spawnPosition", {0, -0.6f, 0});
    eng::Object* elfShow = marker(e, "elfShow", {-3.6f, -4.2f, 0});
    eng::Object* droneShow = marker(e, "droneShow", {0, 2.4f, 0});
    eng::Object* droneHideL = marker(e, "droneHideLeft", {-12, 4.5f, 0});
    eng::Object* droneHideR = marker(e, "droneHideRight", {12, 4.5f, 0});
    eng::Object* fairyStart = marker(e, "fairyStart", {0, 0.2f, 0});
    eng::Object* fairyEnd = marker(e, "fairyEnd", {9, 7, 0});
    eng::Object* rocketStart = marker(e, "rocketStart", {0, 0, 0});
    eng::Object* rocketEnd = marker(e, "rocketEnd", {0, 9.5f, 0});
    eng::Object* contentParent = e.create("BoxContents");

    std::vector<eng::Ref<eng::Object>> templates;
    // 0: the dancing elf.
    {
        eng::Object* t = e.createTemplate("elf");
        auto* skel = t->add<eng::SkeletonAnimation>();
        skel->dataPath = "Characters/Dancer/dancer";
        skel->animationName = "idle";
        skel->setSortingOrder(30);
        auto* elf = t->add<DancingElf>();
        elf->showPosition = elfShow;
        elf->audioSource = addSource(t);
        for (const char* c : {"Sounds/SurpriseBox/dance-0", "Sounds/SurpriseBox/dance-1", "Sounds/SurpriseBox/dance-2"})
            elf->audioClips.push_back(audio.load(c));
        templates.emplace_back(t);
    }
    // 1: the drone, buzzing as loud as it is big.
    {
        eng::Object* t = e.createTemplate("drone");
        sprite(e, "picture", "Pictures/SurpriseBox/drone", {0, 0, 0}, 1.0f, 30, t);
        auto* src = addSource(t);
        src->clip = audio.load("Sounds/buzz-fly");
        src->loop = true;
        src->playOnAwake = true;
        auto* d = t->add<Dron>();
        d->showPosition = droneShow;
        d->hidePositions = {droneHideL, droneHideR};
        d->audioSource = src;
        templates.emplace_back(t);
    }
    // 2: the fairy.
    {
        eng::Object* t = e.createTemplate("fairy");
        sprite(e, "picture", "Pictures/SurpriseBox/fairy", {0, 0, 0}, 1.0f, 30, t);
        eng::Object* trailObj = e.create("trail", t);
        auto* trail = trailObj->add<eng::ParticleSystem>();
        eng::particles::sparkles(*trail);
        trail->main.simulationSpace = eng::SimulationSpace::World;
        trail->setSortingOrder(29);
        auto* f = t->add<Fairy>();
        f->startPosition = fairyStart;
        f->endPosition = fairyEnd;
        f->audioSource = addSource(t);
        f->audioClipFairyJump = audio.load("Sounds/jump");
        f->audioClipFairyWuju = audio.load("Sounds/magic");
        templates.emplace_back(t);
    }
    // 3: the rocket.
    {
        eng::Object* t = e.createTemplate("rocket");
        t->setLocalScale(0);
        sprite(e, "picture", "Pictures/SurpriseBox/rocket", {0, 0, 0}, 1.0f, 30, t)->setLocalEuler({0, 0, 45});
        eng::Object* flameObj = e.create("flame", t);
        flameObj->setLocalPosition({0, -0.6f, 0});
        flameObj->setLocalEuler({0, 0, 180});
        auto* flame = flameObj->add<eng::ParticleSystem>();
        eng::particles::sparkles(*flame);
        flame->main.startColor = eng::RangeColor(Color::rgba8(255, 140, 40), Color::rgba8(255, 230, 90));
        flame->main.startSpeed = {2, 4};
        flame->main.simulationSpace = eng::SimulationSpace::World;
        flame->emission.rateOverTime = 40;
        flame->shape.shape = eng::EmitShape::Cone;
        flame->shape.angle = 15;
        flame->setSortingOrder(29);
        auto* r = t->add<SurpriseBox::Rocket>();
        r->startPosition = rocketStart;
        r->endPosition = rocketEnd;
        auto* whoosh = addSource(t);
        whoosh->clip = audio.load("Sounds/whoosh");
        whoosh->playOnAwake = true;
        templates.emplace_back(t);
    }
    // 4: the rainbow.
    {
        eng::Object* t = e.createTemplate("rainbow");
        sprite(e, "picture", "Pictures/SurpriseBox/rainbow", {0, 1.4f, 0}, 1.2f, 28, t);
        eng::Object* starsObj = e.create("stars", t);
        auto* stars = starsObj->add<eng::ParticleSystem>();
        eng::particles::sparkles(*stars);
        stars->main.playOnAwake = false;
        stars->main.startLifetime = {1.0f, Rainbow::PARTICLELIFETIME * 0.6f};
        stars->main.startSpeed = {2, 4};
        stars->main.startColor = eng::RangeColor::randomFrom(eng::Gradient(
            {{Color::rgba8(255, 90, 95), 0}, {Color::rgba8(255, 210, 63), 0.33f}, {Color::rgba8(95, 208, 104), 0.66f},
             {Color::rgba8(79, 163, 247), 1}},
            {{1, 0}, {1, 1}}));
        stars->emission.rateOverTime = 30;
        stars->shape.shape = eng::EmitShape::Cone;
        stars->shape.angle = 50;
        stars->setSortingOrder(29);
        auto* rb = t->add<Rainbow>();
        rb->particle = stars;
        rb->audioSource = addSource(t);
        rb->audioClipRainbow = audio.load("Sounds/chime");
        templates.emplace_back(t);
    }
    // 5: the grumpy hamster, the one that disappoints.
    {
        eng::Object* t = e.createTemplate("hamster");
        auto* skel = t->add<eng::SkeletonAnimation>();
        skel->dataPath = "Characters/KnockKnock/door-hamster";
        skel->initialSkin = "look-4";
        skel->animationName = "idle";
        skel->setSortingOrder(30);
        auto* h = t->add<Hamster>();
        h->audioSource = addSource(t);
        h->audioClipAngry = audio.load("Sounds/SurpriseBox/grumble");
        templates.emplace_back(t);
    }

    // Onlookers at the front of the stage.
    eng::Object* peopleObj = e.create("People");
    auto* people = peopleObj->add<PeopleSounds>();
    people->audioPeople = addSource(peopleObj);
    struct Onlooker {
        const char* skin;
        Vec3 at;
    };
    for (const Onlooker& o : {Onlooker{"", {-6.8f, -4.5f, 0}}, Onlooker{"rabbit", {-4.6f, -4.9f, 0}}, Onlooker{"dog", {6.6f, -4.5f, 0}}}) {
        eng::Object* p = e.create(std::string("onlooker-") + (o.skin[0] ? o.skin : "cat"));
        p->setPosition(o.at);
        auto* skel = p->add<eng::SkeletonAnimation>();
        skel->dataPath = "Characters/SurpriseBox/onlooker";
        skel->initialSkin = o.skin;
        skel->animationName = "idle";
        skel->setSortingOrder(40);
        p->add<People>()->skelenton = skel;
        people->skeletonPeoples.emplace_back(skel);
    }
    std::string folder = "Game/MultilangSounds/" + voiceFolder(e) + "/";
    for (const char* n : {"people_wow", "people_look"}) people->SorpriseClips.push_back(audio.load(folder + n));
    for (const char* n : {"people_yay", "people_hooray"}) people->CelebrationClips.push_back(audio.load(folder + n));
    for (const char* n : {"people_oh_no", "people_uh_oh"}) people->SadClips.push_back(audio.load(folder + n));

    // The box.
    eng::Object* boxObj = e.create("MagicBox");
    boxObj->setPosition({0, -3.4f, 0});
    auto* skel = boxObj->add<eng::SkeletonAnimation>();
    skel->dataPath = "Characters/SurpriseBox/box";
    skel->animationName = "idle-stay";
    skel->setSortingOrder(20);
    addSource(boxObj);
    eng::Object* shineObj = e.create("particleShine", boxObj);
    shineObj->setLocalPosition({0, 1.4f, 0});
    auto* shine = shineObj->add<eng::ParticleSystem>();
    eng::particles::sparkles(*shine);
    shine->main.looping = false;
    shine->main.duration = 0.2f;
    shine->main.playOnAwake = false;
    shine->main.scalingMode = eng::ScalingMode::Hierarchy;
    shine->emission.rateOverTime = 0;
    shine->emission.bursts = {{0, 12, 1, 0.5f}};
    shine->shape.radius = 1.4f;
    shine->setSortingOrder(25);
    eng::Object* openObj = e.create("particleOpen", boxObj);
    openObj->setLocalPosition({0, 2.6f, 0});
    auto* open = openObj->add<eng::ParticleSystem>();
    eng::particles::confetti(*open);
    open->main.playOnAwake = false;
    open->setSortingOrder(26);
    auto* box = boxObj->add<MagicBox>();
    box->boxContents = templates;
    box->spawnPosition = spawn;
    box->boxContentParent = contentParent;
    box->TouchCountMin = 3;
    box->TouchCountMax = 6;
    box->particleShine = shine;
    box->particleOpen = open;
    box->TouchClip = audio.load("Sounds/boing");
    box->OpenboxClip = audio.load("Sounds/yay");
    box->CloseBoxClip = audio.load("Sounds/SurpriseBox/lid");
    box->People = people;

    eng::Object* gameObject = e.create("GameControllerMgSurpriseBox");
    addSource(gameObject);
    gameObject->add<GameControllerMgSurpriseBox>()->magicBox = box;

    makeMinigameInterface(e);
}

}  // namespace surprisebox
