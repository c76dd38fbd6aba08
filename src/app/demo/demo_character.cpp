#include <cmath>
#include <string>
#include <vector>

#include "app/demo/demo_parts.h"
#include "engine/anim/animator.h"
#include "engine/anim/logo_sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_utility.h"
#include "engine/anim/video_player.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mask.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"

namespace demo {

namespace {

using namespace eng;

constexpr const char* kHamster = "Characters/Hamster/hamster";

// Where the pointer (or the first finger) is, in the world, and whether it went down this frame.
bool pointer(Engine& e, Vec3& world, bool& pressed) {
    Camera* cam = Camera::main(e);
    if (!cam) return false;
    Input& in = e.system<Input>();
    Vec2 screen = in.mousePosition();
    pressed = in.mousePressed();
    for (const Touch& t : in.touches()) {
        screen = t.position;
        pressed = pressed || t.phase == TouchPhase::Began;
        break;
    }
    world = cam->screenToWorld(screen);
    world.z = 0;
    return true;
}

// The eyes glance toward the pointer: each eye object leans up to `radius` from its rest place and
// glides there.
class EyesOnPointer : public Copyable<EyesOnPointer, SkeletonUtilityConstraint> {
public:
    std::vector<Ref<Object>> eyes;
    float radius = 0.06f;  // in the head's units
    float speed = 0.5f;    // head units per second

    void start() override {
        for (auto& e : eyes)
            if (e) rest_.push_back(e->localPosition());
    }
    void doUpdate() override {
        Vec3 target;
        bool pressed = false;
        if (!pointer(engine(), target, pressed) || rest_.size() != eyes.size()) return;
        Vec3 local = object().inverseTransformPoint(target);
        float step = speed * engine().time().deltaTime;
        for (size_t i = 0; i < eyes.size(); ++i) {
            if (!eyes[i]) continue;
            Vec3 d = local - rest_[i];
            d.z = 0;
            if (d.length() > 1) d = d.normalized();
            Vec3 goal = rest_[i] + d * radius;
            Vec3 p = eyes[i]->localPosition();
            Vec3 move = goal - p;
            if (move.length() > step) move = move.normalized() * step;
            eyes[i]->setLocalPosition(p + move);
        }
    }

private:
    std::vector<Vec3> rest_;
};

// Shows the hamster's animations: idles, runs to the other side, jumps, and jumps when tapped.
class HamsterShow : public Component {
public:
    Ref<SkeletonAnimation> hamster;
    Ref<Animator> sign;
    Ref<Object> signHolder;  // kept above the hamster
    float leftX = 1.8f, rightX = 4.2f, speed = 1.6f, scale = 0.55f;

    void start() override {
        if (!hamster) return;
        hamster->setAnimation(0, "idle", true);
        timer_ = 2.5f;
    }

    void update() override {
        if (!hamster || !hamster->valid()) return;
        float dt = engine().time().deltaTime;
        Vec3 p;
        bool pressed = false;
        if (pointer(engine(), p, pressed) && pressed && mode_ != Mode::Jump && hamster->bounds().contains2D(p.xy())) jump();
        timer_ -= dt;
        Object& o = hamster->object();
        switch (mode_) {
            case Mode::Idle:
                if (timer_ <= 0) {
                    mode_ = Mode::Run;
                    goingRight_ = !goingRight_;
                    hamster->setAnimation(0, "run", true);
                }
                break;
            case Mode::Run: {
                float target = goingRight_ ? rightX : leftX;
                Vec3 at = o.position();
                float step = speed * dt;
                at.x = std::fabs(target - at.x) <= step ? target : at.x + (target > at.x ? step : -step);
                o.setPosition(at);
                // Lean into the run by facing the way it goes.
                o.setLocalScale({goingRight_ ? scale : -scale, scale, 1});
                if (at.x == target) jump();
                break;
            }
            case Mode::Jump: break;
        }
        if (signHolder) signHolder->setPosition({o.position().x, signHolder->position().y, 0});
    }

private:
    enum class Mode { Idle, Run, Jump };
    void jump() {
        mode_ = Mode::Jump;
        auto e = hamster->setAnimation(0, "jump", false);
        hamster->addAnimation(0, "idle", true, 0);
        if (sign) sign->setTrigger("Cheer");
        if (e)
            e->onComplete = [this](TrackEntry&) {
                mode_ = Mode::Idle;
                timer_ = 2.5f;
            };
    }
    Mode mode_ = Mode::Idle;
    float timer_ = 0;
    bool goingRight_ = false;
};

// A soft-shaded ellipse painted into a texture (x, y, rx, ry in pixels, y from the bottom).
void ellipse(Texture& t, float cx, float cy, float rx, float ry, Color c, float shade = 0.18f) {
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            float r = std::sqrt(dx * dx + dy * dy);
            float cover = clamp01((1 - r) * std::min(rx, ry));  // about one pixel of soft edge
            if (cover <= 0) continue;
            // Lighter toward the top left, darker toward the bottom right.
            float light = clamp01(0.5f + 0.5f * (-dx * 0.5f + dy * 0.8f));
            float k = 1 + shade * (light - 0.5f);
            Color px{clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a * cover};
            Color under = t.getPixel(x, y);
            float a = px.a + under.a * (1 - px.a);
            auto mix = [&](float s, float d) { return a > 0 ? (s * px.a + d * under.a * (1 - px.a)) / a : 0.0f; };
            t.setPixel(x, y, {mix(px.r, under.r), mix(px.g, under.g), mix(px.b, under.b), a});
        }
}

// Pictures of the hamster's parts drawn here, for when the content pictures are missing.
TexturePtr paintPart(const std::string& path) {
    const Color fur = Color::rgba8(244, 162, 89), furDark = Color::rgba8(224, 138, 63);
    const Color cream = Color::rgba8(255, 241, 220), pink = Color::rgba8(255, 179, 198);
    const Color ink = Color::rgba8(29, 38, 71);
    auto make = [](int w, int h) { return Texture::create(w, h, Color::clear()); };
    TexturePtr t;
    if (path.ends_with("/body")) {
        t = make(240, 200);
        ellipse(*t, 120, 100, 112, 92, fur);
        ellipse(*t, 130, 75, 70, 55, cream, 0.05f);
    } else if (path.ends_with("/head")) {
        t = make(200, 180);
        ellipse(*t, 100, 84, 90, 78, fur);
        ellipse(*t, 100, 58, 60, 44, cream, 0.05f);
        ellipse(*t, 100, 70, 12, 9, Color::rgba8(194, 24, 91), 0.3f);
    } else if (path.ends_with("/eye")) {
        t = make(40, 40);
        ellipse(*t, 20, 20, 15, 15, ink, 0.1f);
        ellipse(*t, 25, 26, 5, 5, Color::white(), 0);
    } else if (path.ends_with("/eye-closed")) {
        t = make(40, 40);
        ellipse(*t, 20, 18, 14, 3, ink, 0);
    } else if (path.ends_with("/ear")) {
        t = make(70, 70);
        ellipse(*t, 35, 35, 30, 30, furDark);
        ellipse(*t, 35, 33, 18, 18, pink, 0.1f);
    } else if (path.ends_with("/paw")) {
        t = make(60, 80);
        ellipse(*t, 30, 44, 20, 34, furDark);
        ellipse(*t, 30, 16, 18, 12, Color::rgba8(255, 214, 186), 0.1f);
    } else if (path.ends_with("/tail")) {
        t = make(50, 40);
        ellipse(*t, 25, 20, 22, 14, furDark);
    } else if (path.ends_with("/dot")) {
        t = make(64, 64);
        ellipse(*t, 32, 32, 28, 28, Color::white(), 0);
    }
    return t;
}

}  // namespace

void addCharacterDemo(eng::Engine& engine) {
    // The hamster on the grass, bottom middle.
    Object* hamsterObj = engine.create("Hamster");
    hamsterObj->setPosition({1.8f, -4.45f, 0});
    hamsterObj->setLocalScale({0.55f, 0.55f, 1});
    auto* sa = hamsterObj->add<SkeletonAnimation>();
    sa->setSortingOrder(5);
    // Parts the content does not have yet are painted here, so the demo works either way.
    if (auto data = engine.system<SkeletonDataCache>().get(kHamster)) {
        for (auto& skin : data->skins)
            for (auto& [key, att] : skin.attachments)
                if (!engine.resources().exists(att.image, {".png"}))
                    if (auto tex = paintPart(att.image)) sa->setTexture(att.image, tex);
        sa->setData(data);
    }

    // Its eyes follow the pointer: the eye bones are driven by objects that a constraint moves.
    auto* util = hamsterObj->add<SkeletonUtility>();
    Object* eyeL = util->spawnBone("eye-l", BoneMode::Override);
    Object* eyeR = util->spawnBone("eye-r", BoneMode::Override);
    if (Object* head = util->boneObject("head"); head && eyeL && eyeR) {
        auto* eyes = head->add<EyesOnPointer>();
        eyes->eyes = {eyeL, eyeR};
    }

    // A sign above it, run by a keyframe animator: it bobs, and cheers when the hamster jumps.
    Object* holder = engine.create("Hamster sign");
    holder->setPosition({1.8f, -2.15f, 0});
    Object* signObj = engine.create("Label", holder);
    auto* label = signObj->add<TextLabel>();
    label->setText("tap me!");
    label->setFontSize(34);
    label->setColor(Color::rgba8(120, 72, 160));
    label->setSortingOrder(6);
    auto controller = std::make_shared<AnimatorController>();
    controller->state("bob", AnimationClip("bob", 1.6f, true)
                                 .track("", AnimProperty::PositionY, {{0, 0.0f, KeyCurve::Smooth}, {0.8f, 0.12f, KeyCurve::Smooth}, {1.6f, 0.0f}})
                                 .track("", AnimProperty::Rotation, {{0, -4, KeyCurve::Smooth}, {0.8f, 4, KeyCurve::Smooth}, {1.6f, -4}}));
    controller->state("cheer", AnimationClip("cheer", 0.6f)
                                   .track("", AnimProperty::UniformScale, {{0, 1}, {0.15f, 1.4f}, {0.3f, 0.9f}, {0.45f, 1.1f}, {0.6f, 1}})
                                   .track("", AnimProperty::PositionY, {{0, 0.0f}, {0.3f, 0.5f, KeyCurve::Smooth}, {0.6f, 0.0f}})
                                   .track("", AnimProperty::Color, {{0, Color::rgba8(255, 90, 95)}, {0.6f, Color::rgba8(120, 72, 160)}}));
    controller->onTrigger("bob", "Cheer", "cheer");
    controller->afterClip("cheer", "bob");
    auto* signAnim = signObj->add<Animator>();
    signAnim->controller = controller;

    auto* show = engine.create("Hamster show")->add<HamsterShow>();
    show->hamster = sa;
    show->sign = signAnim;
    show->signHolder = holder;

    // A little screen playing the intro's title card in a loop.
    Object* tv = engine.create("Video screen");
    tv->setPosition({6.65f, -1.75f, 0});
    auto* frame = tv->add<SpriteRenderer>();
    frame->setSprite(shapes::roundedRectSprite(268, 163, 22, Color::rgba8(167, 139, 250), 0, Color::white(), 8));
    Object* screen = engine.create("Video", tv);
    auto* vp = screen->add<VideoPlayer>();
    auto logo = std::make_shared<LogoSequence>();
    logo->title = "playdesk";
    vp->clip = logo;
    vp->fit = VideoFit::WorldRect;
    vp->size = {2.4f, 1.35f};
    vp->isLooping = true;
    vp->playOnAwake = true;
    vp->setSortingOrder(1);
}

}  // namespace demo
