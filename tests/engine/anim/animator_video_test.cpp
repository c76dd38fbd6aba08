// Keyframe animators (states, triggers, clip ends, events, keyed properties) and the video player.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/anim/animator.h"
#include "engine/anim/logo_sequence.h"
#include "engine/anim/video_player.h"
#include "engine/render/camera.h"
#include "engine/render/mask.h"  // SpriteRenderer's inline constructor needs it
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

using namespace eng;

namespace {

// "normal" rocks the hand (a child) forever; "accion" grows the object once in 0.5 s, fades its
// picture, hides the hand halfway and raises "ping" at its end, then goes back to "normal".
std::shared_ptr<AnimatorController> handController() {
    auto c = std::make_shared<AnimatorController>();
    c->state("normal", AnimationClip("normal", 1, true)
                           .track("hand", AnimProperty::Rotation, {{0, 0}, {0.5f, 20}, {1, 0}})
                           .track("hand", AnimProperty::Active, {{0, true}}));
    c->state("accion", AnimationClip("accion", 0.5f)
                           .track("", AnimProperty::UniformScale, {{0, 1}, {0.5f, 2}})
                           .track("", AnimProperty::Alpha, {{0, 1}, {0.5f, 0}})
                           .track("hand", AnimProperty::Active, {{0, true}, {0.25f, false}})
                           .event(0.5f, "ping"));
    c->state("ring", AnimationClip("ring", 0.2f, true)
                         .track("", AnimProperty::Position, {{0, Vec3{0, 0, 0}, KeyCurve::Stepped}, {0.1f, Vec3{0.1f, 0, 0}}}));
    c->onTrigger("normal", "Enter", "accion");
    c->afterClip("accion", "normal");
    return c;
}

struct Rig {
    testkit::Headless h;
    Object* obj = nullptr;
    Object* hand = nullptr;
    Animator* anim = nullptr;
    SpriteRenderer* picture = nullptr;
    std::vector<std::string> entered, events;
    Rig() {
        obj = h.engine().create("Letter");
        picture = obj->add<SpriteRenderer>();
        hand = h.engine().create("hand", obj);
        h.engine().beginBuild();
        anim = obj->add<Animator>();
        anim->controller = handController();
        anim->stateEntered.add([this](const std::string& s) { entered.push_back(s); });
        anim->clipEvent.add([this](const std::string& e) { events.push_back(e); });
        h.engine().endBuild();
    }
};

}  // namespace

TEST(Animator, StartsInItsFirstStateAndLoopsIt) {
    Rig r;
    EXPECT_EQ(r.anim->currentStateName(), "normal");
    EXPECT_EQ(r.entered, (std::vector<std::string>{"normal"}));
    r.h.frames(15);
    EXPECT_NEAR(r.hand->localEuler().z, 10, 0.05);
    r.h.frames(75);  // 1.5 s
    EXPECT_NEAR(r.hand->localEuler().z, 20, 0.05);
    EXPECT_NEAR(r.anim->normalizedTime(), 1.5, 1e-4);
}

TEST(Animator, TriggerRunsAStateThatReturnsAtItsEnd) {
    Rig r;
    r.h.frames(10);
    r.anim->setTrigger("Enter");
    EXPECT_TRUE(r.anim->isTriggerSet("Enter"));
    r.h.frames(1);
    EXPECT_EQ(r.anim->currentStateName(), "accion");
    EXPECT_FALSE(r.anim->isTriggerSet("Enter"));  // used up
    r.h.frames(15);  // 0.25 s into "accion"
    EXPECT_NEAR(r.obj->localScale().x, 1.5, 1e-3);
    EXPECT_NEAR(r.picture->color().a, 0.5, 1e-3);
    EXPECT_FALSE(r.hand->activeSelf());
    r.h.frames(14);
    EXPECT_EQ(r.anim->currentStateName(), "accion");
    EXPECT_TRUE(r.events.empty());
    r.h.frames(1);  // 0.5 s: the end
    EXPECT_EQ(r.events, (std::vector<std::string>{"ping"}));
    EXPECT_EQ(r.anim->currentStateName(), "normal");
    EXPECT_EQ(r.entered, (std::vector<std::string>{"normal", "accion", "normal"}));
    EXPECT_TRUE(r.hand->activeSelf());
}

TEST(Animator, TriggersWaitForAStateThatUsesThem) {
    Rig r;
    r.anim->play("ring");
    r.anim->setTrigger("Enter");
    r.h.frames(5);
    EXPECT_EQ(r.anim->currentStateName(), "ring");
    EXPECT_TRUE(r.anim->isTriggerSet("Enter"));
    r.anim->play("normal");
    r.h.frames(1);
    EXPECT_EQ(r.anim->currentStateName(), "accion");
    r.anim->setTrigger("Other");
    r.anim->resetTrigger("Other");
    EXPECT_FALSE(r.anim->isTriggerSet("Other"));
}

TEST(Animator, PlayJumpsToAStateAtATime) {
    Rig r;
    EXPECT_TRUE(r.anim->play("accion", 0.5f));
    EXPECT_NEAR(r.obj->localScale().x, 1.5, 1e-3);  // applied at once
    EXPECT_FALSE(r.anim->play("dance"));
    EXPECT_TRUE(r.h.log().contains("no animation state \"dance\"", LogLevel::Warning));
    EXPECT_EQ(r.anim->currentStateName(), "accion");
}

TEST(Animator, SteppedKeysAndSpeed) {
    Rig r;
    r.anim->play("ring");
    r.h.frames(5);
    EXPECT_NEAR(r.obj->localPosition().x, 0, 1e-6);  // stepped: holds 0 until 0.1 s
    r.h.frames(1);
    EXPECT_NEAR(r.obj->localPosition().x, 0.1, 1e-6);
    r.anim->play("accion");
    r.anim->speed = 2;
    r.h.frames(15);
    EXPECT_EQ(r.anim->currentStateName(), "normal");
}

TEST(Animator, FloatTracksAndMissingChildren) {
    testkit::Headless h;
    Object* o = h.engine().create("Logo");
    h.engine().beginBuild();
    auto* a = o->add<Animator>();
    auto c = std::make_shared<AnimatorController>();
    c->state("show", AnimationClip("show", 1).floatTrack("fade", {{0, 0}, {1, 1}}).track("ghost", AnimProperty::Scale, {{0, Vec3{1, 1, 1}}}));
    a->controller = c;
    float got = -1;
    a->bindFloat("fade", [&](float v) { got = v; });
    h.engine().endBuild();
    h.frames(30);
    EXPECT_NEAR(got, 0.5, 1e-3);
    int warnings = 0;
    for (auto& e : h.log().entries()) warnings += e.text.find("no child \"ghost\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);  // said once
}

TEST(Animator, CopiesPlayTheSameStateOnTheirOwnObjects) {
    Rig r;
    r.h.frames(15);
    Object* copy = r.h.engine().instantiate(*r.obj);
    auto* ca = copy->get<Animator>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->currentStateName(), "normal");
    r.h.frames(15);
    EXPECT_NEAR(copy->findChild("hand")->localEuler().z, 20, 0.05);
    ca->play("accion");
    EXPECT_EQ(r.anim->currentStateName(), "normal");
}

namespace {

// A one-colour clip of a set length.
class Flat : public VideoSource {
public:
    double len;
    bool ok = true;
    explicit Flat(double l) : len(l) {}
    double length() const override { return len; }
    bool prepare(Engine&) override { return ok; }
    void drawFrame(const VideoFrame& f, double) override { f.gradient({0, 0, f.width(), 1}, Color(0, 1, 0), Color(0, 1, 0)); }
};

struct Screen {
    testkit::Headless h{{.width = 480, .height = 270}};  // small: the software renderer draws every frame
    explicit Screen(bool drawEveryFrame = true) {
        // Headless runs draw only on request; the long clip draws just the frames it looks at.
        h.engine().system<Renderer>().setAlwaysDraw(drawEveryFrame);
        Object* c = h.engine().create("Main Camera");
        c->tag = "MainCamera";
        c->setPosition({0, 0, -10});
        c->add<Camera>()->setBackgroundColor(Color::black());
    }
    Color center() {
        if (!h.engine().system<Renderer>().alwaysDraw()) h.engine().system<Renderer>().drawFrame(true);
        SDL_Surface* s = h.display().surface();
        Uint32 v = 0;
        SDL_LockSurface(s);
        std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + (s->h / 2) * s->pitch + (s->w / 2) * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
        return Color::rgba8(r, g, b);
    }
};

}  // namespace

TEST(VideoPlayer, PreparesPlaysAndTellsItsEnd) {
    Screen s;
    Object* o = s.h.engine().create("Video");
    auto* vp = o->add<VideoPlayer>();
    vp->clip = std::make_shared<Flat>(2.0);
    EXPECT_FALSE(vp->isPrepared());
    int prepared = 0, ends = 0;
    int64_t endFrame = -1;
    vp->prepareCompleted.add([&](VideoPlayer&) { ++prepared; });
    vp->loopPointReached.add([&](VideoPlayer&) {
        ++ends;
        endFrame = s.h.engine().time().frameCount;
    });
    s.h.frames(1);
    EXPECT_EQ(s.center(), Color(0, 0, 0));  // nothing before it is prepared
    vp->prepare();
    EXPECT_TRUE(vp->isPrepared());
    EXPECT_EQ(prepared, 1);
    vp->play();
    int64_t startFrame = s.h.engine().time().frameCount;
    s.h.frames(1);
    EXPECT_EQ(s.center(), Color(0, 1, 0));
    EXPECT_TRUE(vp->isPlaying());
    s.h.frames(118);
    EXPECT_EQ(ends, 0);
    s.h.frames(1);  // 120 frames = 2 s
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endFrame - startFrame, 120);
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_DOUBLE_EQ(vp->time(), 2.0);
    s.h.frames(60);
    EXPECT_EQ(ends, 1);
    // Played again from the start.
    vp->play();
    EXPECT_NEAR(vp->time(), 0, 1e-9);
}

TEST(VideoPlayer, LoopsPausesAndStops) {
    Screen s;
    auto* vp = s.h.engine().create("Video")->add<VideoPlayer>();
    vp->clip = std::make_shared<Flat>(0.5);
    vp->isLooping = true;
    int ends = 0;
    vp->loopPointReached.add([&](VideoPlayer&) { ++ends; });
    vp->play();  // prepares on its own
    s.h.frames(90);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(vp->isPlaying());
    vp->pause();
    double at = vp->time();
    s.h.frames(30);
    EXPECT_DOUBLE_EQ(vp->time(), at);
    vp->stop();
    EXPECT_DOUBLE_EQ(vp->time(), 0);
    EXPECT_FALSE(vp->isPlaying());
}

TEST(VideoPlayer, WithoutAPlayableClipItNeverPrepares) {
    Screen s;
    auto* vp = s.h.engine().create("Video")->add<VideoPlayer>();
    vp->prepare();
    EXPECT_FALSE(vp->isPrepared());
    EXPECT_TRUE(s.h.log().contains("no video clip", LogLevel::Warning));
    auto bad = std::make_shared<Flat>(1.0);
    bad->ok = false;
    vp->clip = bad;
    vp->play();
    EXPECT_FALSE(vp->isPlaying());
    s.h.frames(3);
}

TEST(LogoSequence, PlaysSixSecondsAndDrawsItsTitle) {
    Screen s(false);
    auto* vp = s.h.engine().create("Intro")->add<VideoPlayer>();
    auto logo = std::make_shared<LogoSequence>();
    logo->title = "ab c";
    vp->clip = logo;
    int ends = 0;
    vp->loopPointReached.add([&](VideoPlayer&) { ++ends; });
    vp->play();
    EXPECT_EQ(logo->letterCount(), 4);  // a space is a gap
    s.h.frames(60);
    Color sky = s.center();
    EXPECT_GT(sky.r + sky.g + sky.b, 1.5f);  // a light sky, not the black camera
    s.h.frames(299);
    EXPECT_EQ(ends, 0);
    s.h.frames(1);
    EXPECT_EQ(ends, 1);
    Color end = s.center();
    EXPECT_NEAR(end.r, logo->outroColor.r, 0.02f);
    EXPECT_NEAR(end.g, logo->outroColor.g, 0.02f);
    EXPECT_NEAR(end.b, logo->outroColor.b, 0.02f);
}
