#pragma once
// Particle effects: an emitter with rate and bursts, a shape, start values, gravity, colour, size and
// rotation over life, world or local simulation; and presets that scenes tune.
#include <random>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/gradient.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace eng {

class RectTransform;

enum class SimulationSpace { Local, World };
// Hierarchy: the whole effect (positions, speeds, sizes) scales with the object's world scale;
// Local: only with the object's own scale; Shape: only the emission shape scales.
enum class ScalingMode { Hierarchy, Local, Shape };
enum class EmitShape { Point, Circle, Cone, Box, Rectangle };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

struct Burst {
    float time = 0;
    int count = 10;
    int cycles = 1;        // 0: every interval while playing
    float interval = 0.5f;
};

struct ParticleMain {
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    RangeF startLifetime{1};
    RangeF startSpeed{2};
    RangeF startSize{0.2f};
    RangeF startRotation{0};  // degrees
    RangeColor startColor;
    float gravityModifier = 0;  // times 9.81 units/s² downwards
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float simulationSpeed = 1;
    ScalingMode scalingMode = ScalingMode::Hierarchy;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
};

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10;       // particles per second
    float rateOverDistance = 0;    // particles per world unit the emitter moves (world simulation)
    float rateMultiplier = 1;
    std::vector<Burst> bursts;
};

struct ParticleShape {
    bool enabled = true;
    EmitShape shape = EmitShape::Cone;
    float angle = 25;      // cone half-angle, degrees, around the object's up (y) axis
    float radius = 0.5f;   // circle and cone base
    float arc = 360;       // circle arc, degrees
    bool emitFromEdge = false;
    Vec3 boxSize{1, 1, 0};  // box
    Vec3 offset;
    float randomDirection = 0;  // 0: along the shape's direction, 1: any direction
    // Rectangle: emits from the area of this interface rectangle (world corners).
    Ref<RectTransform> rectangle;
};

struct ParticleOverLifetime {
    bool colorEnabled = false;
    Gradient color;  // multiplies the start colour
    bool sizeEnabled = false;
    Curve size;  // multiplies the start size
    bool rotationEnabled = false;
    RangeF angularVelocity{0};  // degrees per second
    bool velocityEnabled = false;
    Vec3 velocity;  // added, units per second
    float drag = 0;  // fraction of speed lost per second
};

struct Particle {
    Vec3 position;  // in simulation space
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;
    float rotation = 0, angularVelocity = 0;
    Color color;
};

class ParticleSystem : public Copyable<ParticleSystem, Renderable> {
public:
    ParticleMain main;
    ParticleEmission emission;
    ParticleShape shape;
    ParticleOverLifetime overLifetime;
    // The particle picture (invalid: a soft round dot); blend mode of the effect.
    Sprite sprite;
    BlendMode blend = BlendMode::Alpha;
    // Particles turn with their velocity (sparks, confetti ribbons) when set.
    bool alignToVelocity = false;

    void awake() override;
    void lateUpdate() override;
    void onDisable() override;
    void remapRefs(const CopyMap& m) override;

    void play();
    // Stops emitting; StopEmittingAndClear also removes the live particles.
    void stop(StopBehavior how = StopBehavior::StopEmitting);
    void pause() { paused_ = true; }
    void clear() { particles_.clear(); }
    // Emits n particles now, playing or not.
    void emit(int n);
    // Advances the effect by t seconds at once.
    void simulate(float t, bool restart = false);
    // Playing: emitting, or live particles remain after a stop.
    bool isPlaying() const { return !paused_ && (playing_ || !particles_.empty()); }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    // Seeds the effect's own random numbers (the game's numbers are never used).
    void setSeed(uint32_t seed) { random_.seed(seed); }

    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    void step(float dt);
    void spawn(int n, const Mat4& emitterToWorld);
    float scaleFactor() const;
    Random random_{7};
    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false, paused_ = false;
    float time_ = 0, emitAccumulator_ = 0, distanceAccumulator_ = 0;
    float delayLeft_ = 0;
    std::vector<int> burstsDone_;
    Vec3 lastPos_;
    bool havePos_ = false;
    std::vector<Vertex> verts_;
    std::vector<int> idx_;
};

// Ready-made effects that scenes tune further. Each sets the effect's fields and picture; textures are
// made at run time, or taken from "Pictures/Particles/..." when present.
namespace particles {
void sparkles(ParticleSystem& ps);
void dust(ParticleSystem& ps);
void confetti(ParticleSystem& ps);
void smokePuff(ParticleSystem& ps);
void splash(ParticleSystem& ps);
}  // namespace particles

}  // namespace eng
