#include "computer/fingerpaint/fingerpaint_scene.h"

#include "computer/fingerpaint/game_controller_particles.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "input/press_target.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"
#include "shell/minigame_scene.h"

namespace fingerpaint {

namespace {

using eng::Color;
using eng::Vec3;

const char* const kCrayons[KINDS] = {"yellow", "green", "blue", "pink", "red", "white"};

Color kindColor(int k) { return Helpers::Tools::hexToColor(GameData::PAINT_COLORS[size_t(k)]); }

// The trail of one kind, in its crayon's colour: particles left behind in the world as the finger
// moves (more where it moves more), fading as they go.
void makeTrail(eng::Engine& e, eng::ParticleSystem& ps, int kind) {
    Color c = kindColor(kind);
    Color light = Color::lerp(c, Color::white(), 0.45f);
    ps.main.simulationSpace = eng::SimulationSpace::World;
    ps.main.looping = true;
    ps.main.playOnAwake = false;
    ps.main.maxParticles = 400;
    ps.main.startColor = eng::RangeColor(c, light);
    ps.shape.shape = eng::EmitShape::Circle;
    ps.shape.radius = 0.15f;
    ps.emission.rateOverTime = 12;
    ps.emission.rateOverDistance = 7;
    ps.emission.enabled = false;
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = eng::Gradient({{Color::white(), 0}, {Color::white(), 1}}, {{1, 0}, {1, 0.7f}, {0, 1}});
    ps.overLifetime.sizeEnabled = true;
    ps.overLifetime.size = eng::Curve({{0, 0.4f}, {0.15f, 1}, {1, 0.5f}});
    switch (kind) {
        case 0:  // stars turned along the motion
            ps.sprite = eng::Sprite::load(e, "Pictures/Particles/star");
            ps.main.startSize = {0.4f, 0.65f};
            ps.main.startLifetime = {0.8f, 1.3f};
            ps.main.startSpeed = {0.05f, 0.3f};
            break;
        case 1:  // twinkling sparkles
            ps.sprite = eng::Sprite::load(e, "Pictures/Particles/star");
            ps.main.startSize = {0.15f, 0.35f};
            ps.main.startLifetime = {0.5f, 1.0f};
            ps.main.startSpeed = {0.4f, 1.4f};
            ps.main.startRotation = {0, 360};
            ps.emission.rateOverDistance = 14;
            ps.overLifetime.rotationEnabled = true;
            ps.overLifetime.angularVelocity = {-220, 220};
            ps.blend = eng::BlendMode::Additive;
            break;
        case 2:  // bubbles floating up
            ps.sprite = eng::Sprite::load(e, "Pictures/FingerPaint/bubble");
            ps.main.startSize = {0.3f, 0.75f};
            ps.main.startLifetime = {1.2f, 2.0f};
            ps.main.startSpeed = {0.1f, 0.4f};
            ps.main.gravityModifier = -0.04f;
            ps.emission.rateOverDistance = 4;
            break;
        case 3:  // hearts
            ps.sprite = eng::Sprite::load(e, "Pictures/FingerPaint/heart");
            ps.main.startSize = {0.35f, 0.6f};
            ps.main.startLifetime = {0.9f, 1.4f};
            ps.main.startSpeed = {0.1f, 0.5f};
            ps.main.startRotation = {-20, 20};
            ps.main.gravityModifier = -0.02f;
            break;
        case 4:  // confetti tumbling down
            ps.sprite = eng::Sprite::load(e, "Pictures/Particles/confetti");
            ps.main.startSize = {0.18f, 0.32f};
            ps.main.startLifetime = {1.0f, 1.6f};
            ps.main.startSpeed = {0.5f, 1.5f};
            ps.main.startRotation = {0, 360};
            ps.main.gravityModifier = 0.12f;
            ps.emission.rateOverDistance = 12;
            ps.overLifetime.rotationEnabled = true;
            ps.overLifetime.angularVelocity = {-360, 360};
            break;
        default:  // soft dots
            ps.sprite = eng::Sprite::load(e, "Pictures/Particles/dot");
            ps.main.startSize = {0.3f, 0.5f};
            ps.main.startLifetime = {0.8f, 1.2f};
            ps.main.startSpeed = {0, 0.1f};
            ps.emission.rateOverDistance = 9;
            break;
    }
    ps.setSortingOrder(10 + kind);
}

eng::Object* makeFingerTemplate(eng::Engine& e) {
    auto& audio = e.system<eng::Audio>();
    eng::Object* base = e.createTemplate("ParticleFinger");
    auto* src = base->add<eng::AudioSource>();
    src->playOnAwake = false;
    src->loop = true;
    src->volume = 0;
    auto* follower = base->add<ParticleFinger>();
    follower->audioSource = src;
    std::shared_ptr<eng::AudioClip> loops[3] = {audio.load("Sounds/Paint/loop-0"), audio.load("Sounds/Paint/loop-1"),
                                                audio.load("Sounds/Paint/loop-2")};
    for (int k = 0; k < KINDS; ++k) {
        eng::Object* fx = e.create("trail-" + std::to_string(k), base);
        auto* ps = fx->add<eng::ParticleSystem>();
        makeTrail(e, *ps, k);
        ps->setSeed(uint32_t(101 + k));
        follower->particles.emplace_back(ps);
        follower->clips.push_back(loops[k % 3]);
    }
    return base;
}

}  // namespace

void buildFingerPaintScene(eng::Engine& e) {
    makeMainCamera(e, 5.4f, Color::rgba8(20, 24, 60));
    auto& audio = e.system<eng::Audio>();

    eng::Object* bg = e.create("Background");
    bg->setPosition({0, 0, 5});
    auto* bgSr = bg->add<eng::SpriteRenderer>();
    bgSr->setSprite(eng::Sprite::load(e, "Pictures/Backgrounds/night"));
    bgSr->setSortingLayerName("Background");
    if (bgSr->sprite().valid()) {
        eng::Vec2 size = bgSr->drawnSize();
        // Covers wide and tall screens alike.
        bg->setLocalScale(std::max(19.2f / std::max(size.x, 0.01f), 14.4f / std::max(size.y, 0.01f)));
    }

    eng::Object* game = e.create("GameControllerParticles");
    auto* src = game->add<eng::AudioSource>();
    src->playOnAwake = false;
    eng::Object* fingers = e.create("Fingers");
    auto* controller = game->add<GameControllerParticles>();
    controller->fingerBase = makeFingerTemplate(e);
    controller->fingerParent = fingers;
    controller->selectCrayonClip = audio.load("Sounds/tap");
    controller->orientation = GameControllerParticles::Orientation::Landscape;

    // Crayons down the left side, tips to the right, below the home button.
    eng::Ref<GameControllerParticles> target(controller);
    for (int k = 0; k < KINDS; ++k) {
        eng::Object* c = e.create(std::string("Crayon-") + kCrayons[k]);
        c->setPosition({-7.2f, 1.55f - 1.06f * float(k), -1});
        c->layer = CRAYON_LAYER;
        eng::Object* pic = e.create("picture", c);
        pic->setLocalEuler({0, 0, -90});
        pic->setLocalScale(0.8f);
        auto* sr = pic->add<eng::SpriteRenderer>();
        sr->setSprite(eng::Sprite::load(e, std::string("Pictures/Crayons/") + kCrayons[k]));
        sr->setSortingOrder(30);
        c->add<eng::BoxCollider2D>()->setSize({3.0f, 1.0f});
        auto* press = c->add<PressTarget>();
        press->pop = false;  // the crayon pokes out instead
        press->onPress = [target, k] {
            if (!target) return;
            target->selectCrayon(k);
            target->changeParticles(k);
        };
        controller->crayons.emplace_back(c);
    }

    makeMinigameInterface(e);
}

}  // namespace fingerpaint
