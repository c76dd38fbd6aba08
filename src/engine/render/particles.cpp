/*
 * Steps a set of particles through time and turns them into one batch of textured quads. Each late
 * update scales the frame time and hands it to step(), which ages and moves the live particles
 * first, then works out how many are due from rates and bursts and has spawn() create them. play()
 * and stop() only change flags and clocks, so live particles keep moving after emission ends. In
 * world simulation particles hold world positions and take the emitter's scale at birth; in local
 * simulation the emitter's matrix is applied when bounds() and draw() read them. The presets at
 * the end fill in the public fields and do not start the effect.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/ui/rect_transform.h"

namespace eng {

namespace {

// Built on first use and then shared by all systems without a valid sprite.
const TexturePtr& defaultDot() {
    static const TexturePtr t = shapes::softDot(64, Color::white(), 0.35f);
    return t;
}

Vec3 rotateZ(Vec3 v, float deg) {
    float a = deg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

void ParticleSystem::awake() {
    Renderable::awake();
    if (main.playOnAwake) play();
}

void ParticleSystem::remapRefs(const CopyMap& m) { m.remap(shape.rectangle); }

// Forgets the last position, so a move made while disabled does not count as distance travelled
// and release a trail of particles on the next step.
void ParticleSystem::onDisable() { havePos_ = false; }

// Resumes a paused run where it left off, does nothing if already running, and otherwise starts
// from zero with the start delay and all bursts ahead. Particles left from an earlier run are
// kept.
void ParticleSystem::play() {
    if (paused_) {
        paused_ = false;
        if (playing_) return;
    }
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    emitAccumulator_ = 0;
    distanceAccumulator_ = 0;
    delayLeft_ = main.startDelay;
    burstsDone_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::stop(StopBehavior how) {
    playing_ = false;
    emitting_ = false;
    // A stop also lifts a pause; otherwise lateUpdate() would keep the remaining particles frozen
    // instead of letting them die out.
    paused_ = false;
    if (how == StopBehavior::StopEmittingAndClear) particles_.clear();
}

float ParticleSystem::scaleFactor() const {
    if (main.scalingMode == ScalingMode::Shape) return 1;
    Vec3 s = main.scalingMode == ScalingMode::Local ? object().localScale() : object().lossyScale();
    // The x axis stands for the whole scale, and the absolute value keeps sizes and speeds
    // positive on a mirrored object.
    return std::fabs(s.x);
}

void ParticleSystem::emit(int n) {
    if (n <= 0) return;
    spawn(n, object().localToWorld());
}

void ParticleSystem::simulate(float t, bool restart) {
    if (restart) {
        particles_.clear();
        playing_ = false;
    }
    if (!playing_) play();
    // Long spans are cut into steps of at most 1/60 s, so bursts, drag and gravity act much as in
    // live play: 0.04 s becomes two full steps and one of about 0.0067 s. The simulation speed is
    // not applied here.
    const float step = 1.0f / 60.0f;
    while (t > 0) {
        float dt = std::min(step, t);
        // The local constant hides the method of the same name, hence the explicit this.
        this->step(dt);
        t -= dt;
    }
}

void ParticleSystem::lateUpdate() {
    if (paused_) return;
    float dt = (main.useUnscaledTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime) * main.simulationSpeed;
    if (dt > 0) step(dt);
}

void ParticleSystem::step(float dt) {
    const Mat4& m = object().localToWorld();
    Vec3 pos = object().position();
    // The first step after a start or a disable has no earlier position, so it counts as no
    // movement.
    float moved = havePos_ ? (pos - lastPos_).length() : 0.0f;
    lastPos_ = pos;
    havePos_ = true;

    // Age and move the live particles.
    Vec3 gravity{0, -9.81f * main.gravityModifier, 0};
    if (main.simulationSpace == SimulationSpace::Local) {
        // Gravity pulls down in the world, whatever the emitter's turn.
        Mat4 inv = m.inverse();
        // The inverse also undoes the emitter's scale: at scale 2 the local pull is halved, and
        // drawing doubles it back to the same fall in the world.
        gravity = inv.vector(gravity);
    }
    // Drag removes a share of the current speed each step: drag 2 at 1/60 s keeps about 0.967. The
    // floor at zero stops a long step from reversing the velocity.
    float dragKeep = overLifetime.drag > 0 ? std::max(0.0f, 1.0f - overLifetime.drag * dt) : 1.0f;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.velocity *= dragKeep;
        // The extra velocity moves the particle but is not stored, so drag does not slow it and
        // alignToVelocity does not see it.
        Vec3 v = p.velocity + (overLifetime.velocityEnabled ? overLifetime.velocity : Vec3{});
        p.position += v * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // Expired particles go before new ones are spawned, which frees room under maxParticles. It
    // also happens before the playing check, so a stopped effect still empties itself.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // The part of the step beyond the delay still counts: with 0.1 s left and a step of 0.25
        // s, emission runs for 0.15 s.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    time_ += dt;
    if (emitting_ && emission.enabled) {
        // Fractions carry over between steps, so low rates still emit: at 10 per second and 0.016
        // s a step adds 0.16, the seventh reaches 1.12, one particle is spawned and 0.12 stays.
        emitAccumulator_ += emission.rateOverTime * emission.rateMultiplier * dt;
        int n = int(emitAccumulator_);
        emitAccumulator_ -= float(n);
        if (emission.rateOverDistance > 0 && main.simulationSpace == SimulationSpace::World) {
            distanceAccumulator_ += emission.rateOverDistance * emission.rateMultiplier * moved;
            int k = int(distanceAccumulator_);
            distanceAccumulator_ -= float(k);
            n += k;
        }
        if (n > 0) spawn(n, m);
        // Keeps one counter per burst when the list changes size during play. All counters
        // restart, so bursts whose time has passed in this cycle fire again.
        if (burstsDone_.size() != emission.bursts.size()) burstsDone_.assign(emission.bursts.size(), 0);
        for (size_t b = 0; b < emission.bursts.size(); ++b) {
            const Burst& br = emission.bursts[b];
            // Catches up on every repeat that fell due in a long step: time 0, interval 0.5 and 3
            // cycles at time_ 1.0 fire three times. With cycles 0 only the time test ends the
            // loop, so the minimum interval of 0.01 is what guarantees that it ends.
            while (true) {
                int k = burstsDone_[b];
                if (br.cycles > 0 && k >= br.cycles) break;
                float at = br.time + float(k) * std::max(0.01f, br.interval);
                if (at > time_ + 1e-6f) break;
                spawn(int(std::lround(float(br.count) * emission.rateMultiplier)), m);
                ++burstsDone_[b];
            }
        }
    }
    if (time_ >= main.duration) {
        if (main.looping) {
            // The overshoot is carried into the next cycle, so loops do not drift: 5.02 s with a
            // duration of 5 continues at 0.02.
            time_ = std::fmod(time_, std::max(0.01f, main.duration));
            burstsDone_.assign(emission.bursts.size(), 0);
        } else {
            playing_ = false;
            emitting_ = false;
        }
    }
}

void ParticleSystem::spawn(int n, const Mat4& m) {
    bool world = main.simulationSpace == SimulationSpace::World;
    // Local particles get no scale here because the emitter's matrix and scale are applied at
    // drawing; doing both would scale them twice.
    float scale = world ? scaleFactor() : 1.0f;
    bool hasRect = shape.enabled && shape.shape == EmitShape::Rectangle && shape.rectangle;
    Vec3 rc[4];
    if (hasRect) {
        shape.rectangle->worldCorners(rc);
        // Corners of a screen-space rectangle are pixels: bring them into the world.
        if (!shape.rectangle->eventCamera())
            if (Camera* cam = Camera::main(engine()))
                for (auto& c : rc) c = cam->screenToWorld(Vec2{c.x, c.y});
    }
    Mat4 inv;
    if (hasRect && !world) inv = m.inverse();
    // Particles over the limit are dropped, not postponed: the callers have already taken them off
    // their accumulators and burst counters.
    for (int i = 0; i < n && int(particles_.size()) < main.maxParticles; ++i) {
        // Upwards is the default direction; boxes, rectangles and a disabled shape keep it.
        Vec3 lp = shape.offset, dir{0, 1, 0};
        if (shape.enabled) {
            switch (shape.shape) {
                case EmitShape::Point: {
                    float a = random_.range(0.0f, 2 * kPi);
                    dir = {std::cos(a), std::sin(a), 0};
                    break;
                }
                case EmitShape::Circle: {
                    float a = random_.range(0.0f, std::clamp(shape.arc, 0.0f, 360.0f) * kDeg2Rad);
                    // The square root spreads particles evenly over the area: a random 0.25 gives
                    // half the radius, and that inner disc holds a quarter of the area.
                    float r = shape.emitFromEdge ? shape.radius : shape.radius * std::sqrt(random_.value());
                    dir = {std::cos(a), std::sin(a), 0};
                    lp += dir * r;
                    break;
                }
                case EmitShape::Cone: {
                    float f = random_.range(-1.0f, 1.0f);
                    if (shape.emitFromEdge) f = f < 0 ? -1.0f : 1.0f;
                    lp.x += f * shape.radius;
                    // The tilt follows the place on the base, so the spray fans out: the middle
                    // goes straight up and the right end leans right by the full angle. With no
                    // base width the angle is drawn at random instead.
                    float ang = shape.radius > 0 ? f * shape.angle : random_.range(-shape.angle, shape.angle);
                    dir = rotateZ({0, 1, 0}, -ang);
                    break;
                }
                case EmitShape::Box:
                    lp += Vec3{random_.range(-0.5f, 0.5f) * shape.boxSize.x, random_.range(-0.5f, 0.5f) * shape.boxSize.y,
                               random_.range(-0.5f, 0.5f) * shape.boxSize.z};
                    break;
                case EmitShape::Rectangle:
                    if (hasRect) {
                        float u = random_.value(), v = random_.value();
                        Vec3 bottom = Vec3::lerp(rc[0], rc[3], u), top = Vec3::lerp(rc[1], rc[2], u);
                        Vec3 wp = Vec3::lerp(bottom, top, v);
                        // The point replaces the offset set above. Without a rectangle the offset
                        // and the upward direction remain.
                        lp = world ? wp : inv.point(wp);
                    }
                    break;
            }
            if (shape.randomDirection > 0) {
                float a = random_.range(0.0f, 2 * kPi);
                dir = Vec3::lerp(dir, Vec3{std::cos(a), std::sin(a), 0}, clamp01(shape.randomDirection)).normalized();
            }
        }
        Particle p;
        // Rectangle points are already in world space, so the emitter's matrix must not be applied
        // to them again.
        bool rectWorld = hasRect && shape.shape == EmitShape::Rectangle;
        if (world) {
            p.position = rectWorld ? lp : m.point(lp);
            // Normalizing removes the matrix's scale from the direction, leaving scaleFactor() and
            // thus the scaling mode to decide the speed.
            Vec3 wd = m.vector(dir).normalized();
            p.velocity = wd * (main.startSpeed.pick(random_) * scale);
        } else {
            p.position = lp;
            p.velocity = dir * main.startSpeed.pick(random_);
        }
        // The minimum keeps draw() from dividing by zero. These picks share one random sequence,
        // so reordering them changes what a given seed produces.
        p.lifetime = std::max(0.01f, main.startLifetime.pick(random_));
        p.size = main.startSize.pick(random_) * scale;
        p.rotation = main.startRotation.pick(random_);
        p.angularVelocity = overLifetime.rotationEnabled ? overLifetime.angularVelocity.pick(random_) : 0.0f;
        p.color = main.startColor.pick(random_);
        particles_.push_back(p);
    }
}

Bounds ParticleSystem::bounds() const {
    Bounds b;
    if (particles_.empty()) return b;
    bool world = main.simulationSpace == SimulationSpace::World;
    const Mat4& m = object().localToWorld();
    float extra = 0;
    for (auto& p : particles_) extra = std::max(extra, p.size);
    if (!world) extra *= std::fabs(object().lossyScale().x);
    // A fixed allowance replaces evaluating the size curve; the presets' curve keys go up to 1.7.
    // The margin is a full size rather than half, which also covers a turned quad, whose corner
    // lies at most about 0.71 of its size from the centre.
    float maxSize = overLifetime.sizeEnabled ? 2.0f : 1.0f;
    extra *= maxSize;
    for (auto& p : particles_) {
        Vec3 c = world ? p.position : m.point(p.position);
        b.encapsulate(c - Vec3{extra, extra, 0});
        b.encapsulate(c + Vec3{extra, extra, 0});
    }
    return b;
}

void ParticleSystem::draw(DrawContext& ctx) {
    if (particles_.empty()) return;
    bool world = main.simulationSpace == SimulationSpace::World;
    const Mat4& m = object().localToWorld();
    float localScale = world ? 1.0f : std::fabs(object().lossyScale().x);
    // The quads are built along the world's x and y axes, so a local emitter's own turn has to be
    // added to each particle.
    float turn = world ? 0.0f : object().euler().z;
    Texture* tex = sprite.valid() ? sprite.texture.get() : defaultDot().get();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (sprite.valid()) sprite.uv(u0, v0, u1, v1);
    float aspect = sprite.valid() && sprite.rect.h > 0 ? sprite.rect.w / sprite.rect.h : 1.0f;
    // Clearing keeps the capacity, so the buffers can be reused from frame to frame.
    verts_.clear();
    idx_.clear();
    for (auto& p : particles_) {
        float t = clamp01(p.age / p.lifetime);
        Color c = p.color;
        if (overLifetime.colorEnabled) c = c * overLifetime.color.evaluate(t);
        if (c.a <= 0.002f) continue;
        float s = p.size * localScale * (overLifetime.sizeEnabled ? overLifetime.size.evaluate(t) : 1.0f);
        if (s <= 0) continue;
        Vec3 centre = world ? p.position : m.point(p.position);
        float rot = p.rotation + turn;
        // The picture's top points along the motion: moving right gives 0 - 90 = -90 degrees, a
        // clockwise quarter turn. Nearly still particles have no usable direction and keep their
        // own rotation.
        if (alignToVelocity && p.velocity.xy().sqrLength() > 1e-8f)
            rot += std::atan2(p.velocity.y, p.velocity.x) * kRad2Deg - 90.0f;
        // The longer side equals the particle's size and the picture keeps its proportions: at
        // aspect 2 the half extents are 0.5 and 0.25 of it.
        float hx = s * 0.5f * (aspect >= 1 ? 1.0f : aspect), hy = s * 0.5f * (aspect >= 1 ? 1.0f / aspect : 1.0f);
        float a = -rot * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
        Vec3 ax{hx * cs, -hx * sn, 0}, ay{hy * sn, hy * cs, 0};
        int b = int(verts_.size());
        verts_.push_back({centre - ax - ay, c, {u0, v1}});
        verts_.push_back({centre + ax - ay, c, {u1, v1}});
        verts_.push_back({centre + ax + ay, c, {u1, v0}});
        verts_.push_back({centre - ax + ay, c, {u0, v0}});
        // Two triangles share the diagonal from the first to the third corner; b shifts them to
        // this quad's vertices.
        for (int k : {0, 1, 2, 0, 2, 3}) idx_.push_back(b + k);
    }
    ctx.triangles(tex, verts_, idx_, blend);
}

namespace particles {

namespace {

// Prefers the file when it exists and loads as a valid sprite. The fallback is an argument, so
// callers build it even when it goes unused.
Sprite picture(ParticleSystem& ps, const char* path, TexturePtr fallback) {
    if (ps.engine().resources().exists(path, {".png"})) {
        Sprite s = Sprite::load(ps.engine(), path);
        if (s.valid()) return s;
    }
    return Sprite::fromTexture(std::move(fallback));
}

// Holds the alpha for the first 60% of life, then falls to nothing; white leaves the start
// colour's hue alone.
Gradient fadeOut(float startAlpha = 1) {
    return Gradient({{Color::white(), 0}, {Color::white(), 1}}, {{startAlpha, 0}, {startAlpha, 0.6f}, {0, 1}});
}

}  // namespace

// Like the other presets, this leaves fields it does not name as they were, so bursts or looping
// set earlier on the same system stay in force.
void sparkles(ParticleSystem& ps) {
    ps.sprite = picture(ps, "Pictures/Particles/star", shapes::star(64, Color::white()));
    ps.main.startLifetime = {0.5f, 1.0f};
    ps.main.startSpeed = {0.4f, 1.4f};
    ps.main.startSize = {0.15f, 0.35f};
    ps.main.startRotation = {0, 360};
    ps.main.startColor = RangeColor(Color::rgba8(255, 240, 140), Color::rgba8(255, 255, 255));
    ps.main.gravityModifier = 0;
    ps.emission.rateOverTime = 24;
    ps.shape.shape = EmitShape::Circle;
    ps.shape.radius = 0.3f;
    ps.overLifetime.sizeEnabled = true;
    ps.overLifetime.size = Curve({{0, 0.3f}, {0.25f, 1}, {1, 0}});
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = fadeOut();
    ps.overLifetime.rotationEnabled = true;
    ps.overLifetime.angularVelocity = {-180, 180};
    ps.blend = BlendMode::Alpha;
}

void dust(ParticleSystem& ps) {
    ps.sprite = picture(ps, "Pictures/Particles/dot", shapes::softDot(64));
    ps.main.startLifetime = {0.6f, 1.2f};
    ps.main.startSpeed = {0.2f, 0.9f};
    ps.main.startSize = {0.25f, 0.55f};
    ps.main.startColor = RangeColor(Color::rgba8(170, 150, 120, 170), Color::rgba8(210, 195, 170, 170));
    ps.main.gravityModifier = 0.02f;
    ps.emission.rateOverTime = 30;
    ps.shape.shape = EmitShape::Circle;
    ps.shape.radius = 0.3f;
    ps.overLifetime.sizeEnabled = true;
    ps.overLifetime.size = Curve::linear(0.6f, 1.5f);
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = fadeOut();
    // Each step takes its share of what is left, so at 60 steps a second about 36% of the speed
    // remains after one second, not zero.
    ps.overLifetime.drag = 1.0f;
}

void confetti(ParticleSystem& ps) {
    ps.sprite = picture(ps, "Pictures/Particles/confetti", shapes::roundedRect(24, 12, 3));
    ps.main.duration = 1;
    ps.main.looping = false;
    ps.main.startLifetime = {2.0f, 3.0f};
    ps.main.startSpeed = {5.0f, 9.0f};
    ps.main.startSize = {0.18f, 0.3f};
    ps.main.startRotation = {0, 360};
    ps.main.startColor = RangeColor::randomFrom(Gradient(
        {{Color::rgba8(229, 82, 64), 0}, {Color::rgba8(255, 207, 8), 0.25f}, {Color::rgba8(76, 187, 23), 0.5f},
         {Color::rgba8(24, 181, 255), 0.75f}, {Color::rgba8(226, 80, 200), 1}},
        {{1, 0}, {1, 1}}));
    ps.main.gravityModifier = 0.6f;
    ps.emission.rateOverTime = 0;
    // With the rate at zero, this single burst of 80 at time 0 is the whole emission. The pieces
    // outlive the one-second duration, falling for up to three seconds.
    ps.emission.bursts = {{0, 80, 1, 0.5f}};
    ps.shape.shape = EmitShape::Cone;
    ps.shape.angle = 35;
    ps.shape.radius = 0.2f;
    ps.overLifetime.rotationEnabled = true;
    ps.overLifetime.angularVelocity = {-400, 400};
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = Gradient({{Color::white(), 0}}, {{1, 0}, {1, 0.8f}, {0, 1}});
    ps.overLifetime.drag = 0.8f;
}

void smokePuff(ParticleSystem& ps) {
    ps.sprite = picture(ps, "Pictures/Particles/dot", shapes::softDot(64));
    ps.main.duration = 0.5f;
    ps.main.looping = false;
    ps.main.startLifetime = {0.6f, 1.0f};
    ps.main.startSpeed = {0.6f, 1.6f};
    ps.main.startSize = {0.5f, 0.9f};
    ps.main.startColor = RangeColor(Color::rgba8(235, 235, 235, 200), Color::rgba8(255, 255, 255, 220));
    // Negative gravity lifts the smoke, by about 0.29 units/s².
    ps.main.gravityModifier = -0.03f;
    ps.emission.rateOverTime = 0;
    ps.emission.bursts = {{0, 14, 1, 0.5f}};
    ps.shape.shape = EmitShape::Point;
    ps.overLifetime.sizeEnabled = true;
    ps.overLifetime.size = Curve::linear(0.7f, 1.7f);
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = Gradient({{Color::white(), 0}}, {{1, 0}, {0, 1}});
    ps.overLifetime.drag = 2.0f;
}

void splash(ParticleSystem& ps) {
    ps.sprite = picture(ps, "Pictures/Particles/dot", shapes::softDot(64, Color::white(), 0.6f));
    ps.main.duration = 0.5f;
    ps.main.looping = false;
    ps.main.startLifetime = {0.5f, 0.9f};
    ps.main.startSpeed = {3.0f, 5.5f};
    ps.main.startSize = {0.1f, 0.22f};
    ps.main.startColor = RangeColor(Color::rgba8(120, 200, 255, 230), Color::rgba8(200, 235, 255, 230));
    // Full gravity bends the drops back down: the fastest, at 5.5 units per second straight up,
    // climbs about 1.5 units on an unscaled emitter.
    ps.main.gravityModifier = 1.0f;
    ps.emission.rateOverTime = 0;
    ps.emission.bursts = {{0, 28, 1, 0.5f}};
    ps.shape.shape = EmitShape::Cone;
    ps.shape.angle = 40;
    ps.shape.radius = 0.3f;
    ps.overLifetime.sizeEnabled = true;
    ps.overLifetime.size = Curve::linear(1, 0.4f);
    ps.overLifetime.colorEnabled = true;
    ps.overLifetime.color = fadeOut();
}

}  // namespace particles

}  // namespace eng
