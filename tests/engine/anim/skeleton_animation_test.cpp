// The skeletal character component on a headless engine: playing, posing by code, bone utility,
// drawing, copies and broken data; and the example hamster.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_utility.h"
#include "engine/render/camera.h"
#include "engine/render/mask.h"  // SpriteRenderer's inline constructor needs it
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/headless.h"

using namespace eng;

namespace {

// One square picture on a bone "arm" that the animation "turn" rotates 0 -> 90 over 1 s; "spin"
// turns the root; "pop" is 0.5 s long. Skin "blue" swaps the picture.
const char* kBox = R"({
  "name": "box",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root"}, {"name": "eye", "parent": "arm", "x": 1}],
  "slots": [{"name": "square", "bone": "arm", "attachment": "sq"}],
  "skins": {
    "default": {"square": {"sq": {"image": "Test/red", "width": 2, "height": 2}}},
    "blue": {"square": {"sq": {"image": "Test/blue", "width": 2, "height": 2}}}
  },
  "animations": {
    "turn": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "spin": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 360}]}}},
    "pop": {"duration": 0.5, "events": [{"time": 0.25, "name": "ping"}]}
  }
})";

// Parses the JSON anew on each call, so two boxes made by a test have separate data objects.
std::shared_ptr<const SkeletonData> boxData(Log& log) { return SkeletonData::fromJson(kBox, "box.json", log); }

// Holds a headless engine with a main camera looking at the origin from z = -10 over a black
// background, which the colour checks count on. The engine is a member by value, so everything a
// test creates in it goes when the scene goes.
struct Scene {
    testkit::Headless h;
    Camera* cam = nullptr;
    // Small screens: the software renderer draws every frame.
    explicit Scene(testkit::HeadlessOptions options = {.width = 480, .height = 270}) : h(std::move(options)) {
        h.engine().system<Renderer>().setAlwaysDraw(true);  // headless runs draw only on request
        Object* c = h.engine().create("Main Camera");
        c->tag = "MainCamera";
        c->setPosition({0, 0, -10});
        cam = c->add<Camera>();
        cam->setOrthographicSize(5);
        cam->setBackgroundColor(Color::black());
    }
    // Makes a character whose pictures are plain textures built in code, so no image file is
    // needed. The two texture names must match the "image" entries of the skins in kBox, because
    // those are what the slots ask for. The returned component belongs to its object in the
    // engine, not to the caller.
    SkeletonAnimation* box(const char* name = "Box", Vec3 at = {}) {
        Object* o = h.engine().create(name);
        o->setPosition(at);
        auto* sa = o->add<SkeletonAnimation>();
        sa->setTexture("Test/red", Texture::create(4, 4, Color(1, 0, 0, 1)));
        sa->setTexture("Test/blue", Texture::create(4, 4, Color(0, 0, 1, 1)));
        EXPECT_TRUE(sa->setData(boxData(h.log())));
        return sa;
    }
    // Colour of the screen pixel under a world point.
    Color pixelAt(Vec3 world) {
        // Needs at least one drawn frame after the last change, since it reads what is already on
        // the surface.
        Vec3 s = cam->worldToScreen(world);
        SDL_Surface* surf = h.display().surface();
        // World-to-screen heights count up from the bottom while surface rows count down from the
        // top. With 270 rows, a screen y of 0 becomes row 269.
        int x = int(s.x), y = surf->h - 1 - int(s.y);
        // Starts at zero because a format narrower than 32 bits fills just some of these bytes.
        Uint32 v = 0;
        // SDL requires the lock before pixels of some surfaces are touched directly; the unlock
        // below must stay paired with it.
        SDL_LockSurface(surf);
        // The row offset uses the pitch, which is in bytes and may include padding, so width times
        // pixel size would not do.
        std::memcpy(&v, static_cast<uint8_t*>(surf->pixels) + y * surf->pitch + x * surf->format->BytesPerPixel,
                    surf->format->BytesPerPixel);
        SDL_UnlockSurface(surf);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, surf->format, &r, &g, &b, &a);
        return Color::rgba8(r, g, b, a);
    }
};

// Leaves alpha out of the comparison. The tolerance of 0.03 is about 7 steps of 255, enough for
// the rounding of a half-transparent tint: 0.5 may be stored as 127 or 128.
bool near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// Eyes that lean toward a target: moves its override bone objects.
class LookAt : public Copyable<LookAt, SkeletonUtilityConstraint> {
public:
    Ref<Object> target;
    Ref<Object> eye;
    // Counts calls, including those that return early for want of a target or an eye.
    int updates = 0;
    void doUpdate() override {
        ++updates;
        if (!target || !eye) return;
        // The direction is taken from this component's own object, not from the eye, and has
        // length 1 whatever the distance.
        Vec3 d = (target->position() - object().position()).normalized();
        // Starts from the fixed rest point (1, 0, 0) on every call, so the lean of a quarter unit
        // does not add up over frames. With the arm at (3, 0) turned by 90 degrees, the rest point
        // is (3, 1), and a target straight above gives (3, 1.25).
        eye->setPosition(object().transformPoint({1, 0, 0}) + d * 0.25f);
    }
};

}  // namespace

TEST(SkeletonAnimation, PlaysItsFirstAnimationAndCompletes) {
    Scene s;
    auto* sa = s.box();
    sa->setAnimation(0, "pop", false);
    int completions = 0, pings = 0;
    sa->state().completed.add([&](TrackEntry&) { ++completions; });
    // The comparison adds 1 for "ping" and 0 for anything else.
    sa->state().event.add([&](TrackEntry&, const SkeletonEvent& e) { pings += e.name() == "ping"; });
    // 29 frames at 60 per second are 0.483 s: past the event at 0.25 s, just short of the end at
    // 0.5 s.
    s.h.frames(29);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(pings, 1);
    s.h.frames(1);
    EXPECT_EQ(completions, 1);
    // A further second must not complete it again, and the finished animation stays the current
    // one.
    s.h.frames(60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sa->currentAnimationName(), "pop");
    EXPECT_EQ(sa->animationNames(), (std::vector<std::string>{"turn", "spin", "pop"}));
    EXPECT_EQ(s.h.errors(), "");
}

TEST(SkeletonAnimation, FieldsSetByABuilderApplyWhenItWakes) {
    Scene s;
    // Between beginBuild and endBuild the component has not woken, so the fields below are set
    // before anything reads them.
    s.h.engine().beginBuild();
    Object* o = s.h.engine().create("Built");
    auto* sa = o->add<SkeletonAnimation>();
    sa->animationName = "turn";
    sa->initialSkin = "blue";
    sa->timeScale = 2;
    sa->setData(boxData(s.h.log()));  // data can come before the wake
    s.h.engine().endBuild();
    // Checked before any frame has run: waking alone must have applied the name and the skin.
    EXPECT_EQ(sa->currentAnimationName(), "turn");
    EXPECT_EQ(sa->skinName(), "blue");
    s.h.frames(15);  // 0.25 s at speed 2
    EXPECT_NEAR(sa->findBone("arm")->rotation, 45, 0.1);
}

TEST(SkeletonAnimation, SpeedAndGlobalTimeScale) {
    Scene s;
    auto* sa = s.box();
    sa->setAnimation(0, "turn", true);
    sa->timeScale = 0.5f;
    // Half a second at speed 0.5 is 0.25 s of a turn that covers 90 degrees in 1 s, so 22.5
    // degrees.
    s.h.frames(30);
    EXPECT_NEAR(sa->findBone("arm")->rotation, 22.5, 0.1);
    s.h.engine().time().timeScale = 0;  // frozen game time
    s.h.frames(30);
    EXPECT_NEAR(sa->findBone("arm")->rotation, 22.5, 0.1);
    // Unscaled time skips the engine's time scale of 0 but not the component's own 0.5, so the
    // next 30 frames add another 22.5 degrees.
    sa->unscaledTime = true;
    s.h.frames(30);
    EXPECT_NEAR(sa->findBone("arm")->rotation, 45, 0.1);
}

TEST(SkeletonAnimation, CodeTurnsABoneAfterTheAnimation) {
    Scene s;
    auto* sa = s.box();
    sa->setAnimation(0, "turn", true);
    // Runs after the animation has written its pose and before world transforms are computed; any
    // later and the eye below would still show the animated arm.
    sa->updateLocal.add([](SkeletonAnimation& a) { a.findBone("arm")->rotation = 90; });
    s.h.frames(10);
    // The animation wrote ~15 degrees; code wins, and the world pose follows.
    Vec3 eye = sa->boneWorldPosition(*sa->findBone("eye"));
    EXPECT_NEAR(eye.x, 0, 1e-4);
    EXPECT_NEAR(eye.y, 1, 1e-4);
    // A bone no animation keys keeps what code gave it.
    sa->findBone("eye")->y = 0.5f;
    s.h.frames(5);
    EXPECT_NEAR(sa->findBone("eye")->y, 0.5, 1e-6);
    // Goes back to the data's pose, where the eye has no y, and so drops the value set by code.
    sa->resetToSetupPose();
    EXPECT_NEAR(sa->findBone("eye")->y, 0, 1e-6);
}

TEST(SkeletonAnimation, ObjectsFollowAndDriveBones) {
    Scene s;
    // Standing at x = 3 makes world positions differ from skeleton positions, so mixing up the two
    // spaces would show.
    auto* sa = s.box("Box", {3, 0, 0});
    auto* util = sa->object().add<SkeletonUtility>();
    // In Override mode the object drives the bone; in Follow mode the bone drives the object.
    Object* eyeObj = util->spawnBone("eye", BoneMode::Override);
    ASSERT_NE(eyeObj, nullptr);
    Object* armObj = util->boneObject("arm");  // made as the eye's parent, following
    ASSERT_NE(armObj, nullptr);
    EXPECT_EQ(armObj->get<SkeletonUtilityBone>()->mode, BoneMode::Follow);
    EXPECT_EQ(util->spawnBone("nose", BoneMode::Follow), nullptr);
    EXPECT_TRUE(s.h.log().contains("no bone named \"nose\"", LogLevel::Warning));

    // The entry does not loop, so starting it at its end holds the arm at 90 degrees while the
    // frame runs.
    sa->setAnimation(0, "turn", false)->trackTime = 1;  // arm at 90
    s.h.frames(1);
    EXPECT_NEAR(armObj->localEuler().z, 90, 0.01);
    // The eye object sits 1 unit along the turned arm, in world space.
    EXPECT_NEAR(eyeObj->position().x, 3, 1e-4);
    EXPECT_NEAR(eyeObj->position().y, 1, 1e-4);

    // A constraint moves the eye toward a target; the bone follows the object.
    Object* target = s.h.engine().create("Target");
    target->setPosition({3, 10, 0});
    // The constraint registers itself with the utility above it in the hierarchy, which is why the
    // count is 1 before a frame has run.
    auto* look = armObj->add<LookAt>();
    look->target = target;
    look->eye = eyeObj;
    EXPECT_EQ(util->constraintCount(), 1);
    s.h.frames(1);
    // A lower bound, so that the test does not depend on how many update passes a frame makes.
    EXPECT_GE(look->updates, 1);
    // Reads the bone rather than the object, which proves that the moved object was written back
    // to the skeleton.
    Vec3 eyeWorld = sa->boneWorldPosition(*sa->findBone("eye"));
    EXPECT_NEAR(eyeWorld.x, 3, 1e-3);
    EXPECT_NEAR(eyeWorld.y, 1.25, 1e-3);
    // Disabling takes the constraint off the list at once, without waiting for a frame.
    look->setEnabled(false);
    EXPECT_EQ(util->constraintCount(), 0);
}

TEST(SkeletonAnimation, BoneObjectsAndTheCharacterCanBeDestroyedInAnyOrder) {
    Scene s;
    auto* sa = s.box();
    auto* util = sa->object().add<SkeletonUtility>();
    Object* eye = util->spawnBone("eye", BoneMode::Override);
    // No target is set, so doUpdate returns early; what matters here is the registration and the
    // reference to an object about to be destroyed.
    util->boneObject("arm")->add<LookAt>()->eye = eye;
    s.h.frames(2);
    s.h.engine().destroy(eye);
    s.h.frames(2);
    // The utility has to forget a destroyed object, or this lookup would return a dangling
    // pointer. The constraint sits on the arm and so is still counted.
    EXPECT_EQ(util->boneObject("eye"), nullptr);
    EXPECT_EQ(util->constraintCount(), 1);
    s.h.engine().destroy(util->boneObject("arm"));
    s.h.frames(2);
    EXPECT_EQ(util->constraintCount(), 0);
    // Both bone objects are gone by now, so this builds the chain again before the character
    // itself is destroyed.
    util->spawnBone("eye", BoneMode::Follow);
    s.h.frames(1);
    s.h.engine().destroy(&sa->object());
    // Frames after the destruction give any callback left behind a chance to run and log an error.
    s.h.frames(2);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(SkeletonAnimation, DrawsItsPicturesTintedAndSkinned) {
    Scene s;
    auto* sa = s.box();
    s.h.frames(1);
    // The square is centred on the arm at the origin and reaches from -1 to 1 on both axes.
    EXPECT_TRUE(near(s.pixelAt({0.5f, 0.5f, 0}), Color(1, 0, 0)));
    EXPECT_TRUE(near(s.pixelAt({1.5f, 0, 0}), Color(0, 0, 0)));  // outside the 2x2 square

    sa->setColor(Color(1, 1, 1, 0.5f));
    s.h.frames(1);
    // Half-transparent red over the black background gives half red.
    EXPECT_TRUE(near(s.pixelAt({0.5f, 0.5f, 0}), Color(0.5f, 0, 0)));

    sa->setColor(Color::white());
    ASSERT_TRUE(sa->setSkin("blue"));
    s.h.frames(1);
    EXPECT_TRUE(near(s.pixelAt({0.5f, 0.5f, 0}), Color(0, 0, 1)));
    // A refused skin changes nothing: the picture is still blue in the checks below.
    EXPECT_FALSE(sa->setSkin("green"));
    EXPECT_TRUE(s.h.log().contains("no skin named \"green\"", LogLevel::Warning));

    // Turned by its animation: the square's corner moves with the arm.
    sa->setAnimation(0, "turn", false)->trackTime = 0.5;  // 45 degrees
    s.h.frames(1);
    // This point lies above the upright square, whose top is at 1, but inside the turned one. The
    // next point is the reverse: its coordinates sum to 1.8, beyond the turned edge at about 1.41.
    EXPECT_TRUE(near(s.pixelAt({0, 1.3f, 0}), Color(0, 0, 1)));
    EXPECT_TRUE(near(s.pixelAt({0.9f, 0.9f, 0}), Color(0, 0, 0)));
    Bounds b = sa->bounds();
    // The frame adds 1/60 s, so the arm is really at 46.5 degrees. The corner is then at about
    // 1.4137 instead of 1.4142, which the tolerance allows for.
    EXPECT_NEAR(b.max.y, std::sqrt(2.0f), 1e-3);
}

TEST(SkeletonAnimation, SortsAmongOtherPictures) {
    Scene s;
    auto* sa = s.box();
    Object* spr = s.h.engine().create("Sprite");
    auto* sr = spr->add<SpriteRenderer>();
    sr->setSprite(Sprite::fromTexture(Texture::create(100, 100, Color(0, 1, 0, 1))));
    sr->setSortingOrder(10);
    s.h.frames(1);
    EXPECT_TRUE(near(s.pixelAt({0.2f, 0.2f, 0}), Color(0, 1, 0)));
    sa->setSortingOrder(20);  // brought to the front
    s.h.frames(1);
    EXPECT_TRUE(near(s.pixelAt({0.2f, 0.2f, 0}), Color(1, 0, 0)));
    // The list runs from back to front, so the last entry is the one drawn on top.
    const auto& order = s.h.engine().system<Renderer>().lastDrawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.back(), sa);
}

TEST(SkeletonAnimation, CopiesKeepAnimationSkinAndPose) {
    Scene s;
    auto* sa = s.box();
    sa->setSkin("blue");
    sa->setAnimation(0, "turn", true);
    s.h.frames(30);
    Object* copy = s.h.engine().instantiate(sa->object());
    auto* ca = copy->get<SkeletonAnimation>();
    ASSERT_NE(ca, nullptr);
    EXPECT_NE(ca, sa);
    EXPECT_EQ(ca->skinName(), "blue");
    EXPECT_EQ(ca->currentAnimationName(), "turn");
    // Both advance by one frame from 0.5 s. A copy that began again at 0 would be near 1.5 degrees
    // while the first is near 46.5.
    s.h.frames(1);
    EXPECT_NEAR(ca->findBone("arm")->rotation, sa->findBone("arm")->rotation, 1e-3);
    // Their states are their own.
    ca->setAnimation(0, "spin", true);
    EXPECT_EQ(sa->currentAnimationName(), "turn");
}

TEST(SkeletonAnimation, TemplatesWakeTheirCopies) {
    // Declared before the scene, so that the folder is destroyed after the engine that reads from
    // it.
    testkit::TempDir res;
    std::filesystem::create_directories(res.path() + "/Test");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it.
    std::ofstream(res.path() + "/Test/box.json") << kBox;
    Scene s({.width = 480, .height = 270, .resourcesDir = res.path()});
    Object* tpl = s.h.engine().createTemplate("Boxes");
    auto* ta = tpl->add<SkeletonAnimation>();
    // The path is relative to the resources folder and leaves out the ".json" ending.
    ta->dataPath = "Test/box";
    ta->animationName = "turn";
    ta->initialSkin = "blue";
    EXPECT_FALSE(ta->valid());  // a template never wakes
    Object* copy = s.h.engine().instantiate(*tpl);
    auto* ca = copy->get<SkeletonAnimation>();
    EXPECT_TRUE(ca->valid());
    EXPECT_EQ(ca->currentAnimationName(), "turn");
    EXPECT_EQ(ca->skinName(), "blue");
    // The file is read once for every copy.
    Object* second = s.h.engine().instantiate(*tpl);
    // Compares addresses, not contents: both skeletons must point to the same data object.
    EXPECT_EQ(&second->get<SkeletonAnimation>()->skeleton().data(), &ca->skeleton().data());
}

TEST(SkeletonAnimation, MissingOrBrokenDataIsLoggedAndHarmless) {
    Scene s;
    Object* o = s.h.engine().create("Ghost");
    auto* sa = o->add<SkeletonAnimation>();
    EXPECT_FALSE(sa->load("Characters/Nobody/nobody"));
    EXPECT_TRUE(s.h.log().contains("Characters/Nobody/nobody", LogLevel::Error));
    EXPECT_FALSE(sa->valid());
    // Without data this returns null, so callers that chain on the result must check that data is
    // there first.
    EXPECT_EQ(sa->setAnimation(0, "idle", true), nullptr);
    EXPECT_TRUE(s.h.log().contains("no skeleton data", LogLevel::Warning));
    EXPECT_EQ(sa->findBone("root"), nullptr);
    EXPECT_EQ(sa->currentAnimationName(), "");
    // A path that climbs out of the resources folder is turned down with a message of its own.
    EXPECT_FALSE(sa->load("../outside"));
    EXPECT_TRUE(s.h.log().contains("refused", LogLevel::Error));
    s.h.frames(3);  // updates and draws nothing, without trouble

    // A picture that cannot be found: one warning, the rest draws.
    Object* p = s.h.engine().create("NoPicture");
    auto* pa = p->add<SkeletonAnimation>();
    pa->setData(boxData(s.h.log()));
    s.h.frames(3);
    int warnings = 0;
    // Three frames each want the picture, yet the log may name it just once.
    for (auto& e : s.h.log().entries()) warnings += e.text.find("Test/red") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(Hamster, HasItsPartsAndAnimations) {
    Log log;
    log.setEcho(false);
    auto d = SkeletonData::fromJson(testkit::readSource("resources/Characters/Hamster/hamster.json"), "hamster", log);
    ASSERT_NE(d, nullptr);
    // The text after << is evaluated only when the check fails, so entries()[0] is not touched on
    // an empty log.
    EXPECT_EQ(log.entries().size(), 0u) << log.entries()[0].text;
    // Its own three, and those the wheel game calls for.
    for (const char* a : {"idle", "run", "jump", "idle-dizzy", "idle-running-1", "idle-running-2", "idle-running-3"})
        EXPECT_NE(d->findAnimation(a), nullptr) << a;
    // findSlot gives an index, so 0 is a valid answer and a negative one means the slot is
    // missing.
    for (const char* b : {"body", "head", "ear-l", "ear-r", "eye-l", "eye-r", "cheek-l", "cheek-r", "paw-l", "paw-r",
                          "foot-l", "foot-r", "tail"})
        EXPECT_GE(d->findSlot(b), 0) << b;
    EXPECT_NE(d->findSkin("cocoa"), nullptr);
    // Every picture it names is in the built resources (when they are built).
    testkit::Headless h;
    // Skipping leaves the test here; the checks on names above have already been made.
    if (!h.engine().resources().exists("Characters/Hamster/body", {".png"})) GTEST_SKIP() << "no built pictures";
    for (auto& skin : d->skins)
        for (auto& [key, att] : skin.attachments)
            EXPECT_TRUE(h.engine().resources().exists(att.image, {".png"})) << att.image;
}

TEST(Hamster, JumpsOnceAndLandsBackInIdle) {
    Scene s;
    Object* o = s.h.engine().create("Hamster");
    auto* sa = o->add<SkeletonAnimation>();
    Log& log = s.h.log();
    ASSERT_TRUE(sa->setData(SkeletonData::fromJson(testkit::readSource("resources/Characters/Hamster/hamster.json"), "hamster", log)));
    sa->setAnimation(0, "jump", false);
    // With a delay of 0 the idle waits for the end of the jump.
    sa->addAnimation(0, "idle", true, 0);
    std::vector<std::string> events;
    sa->state().event.add([&](TrackEntry&, const SkeletonEvent& e) { events.push_back(e.name()); });
    s.h.frames(27);  // 0.45 s: the top of the jump
    EXPECT_NEAR(sa->findBone("root")->y, 1.5, 0.01);
    s.h.frames(28);  // 0.92 s
    EXPECT_EQ(sa->currentAnimationName(), "idle");
    EXPECT_NEAR(sa->findBone("root")->y, 0, 1e-4);
    // Exact equality also shows that neither event came twice and that the idle brought none by
    // 0.92 s.
    EXPECT_EQ(events, (std::vector<std::string>{"takeoff", "land"}));
}
