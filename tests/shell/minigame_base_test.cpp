/*
 * Checks how a minigame's interface layer arranges itself in a freshly loaded scene, and how a
 * minigame controller finds and uses its audio source. The layer tests build a scene, run one
 * frame and then read the result off the button, the canvas and the camera; the expected layout
 * follows the orientation word in the scene's name. The controller tests load no scene: they add
 * components straight to objects of a headless engine and step frames so that start-up code has
 * run before the checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "presentation/camera_components.h"
#include "shell/minigame_base.h"
#include "support/headless.h"

namespace {

// Builds a one-scene game named `scene` holding a camera and a minigame interface layer.
struct Scene {
    // Holds the engine whose scene contains the objects named by the three pointers below. They
    // stay null until the builder in the constructor has run.
    testkit::Headless h;
    CanvasBaseMinigames* base = nullptr;
    eng::Object* button = nullptr;
    eng::Object* cam = nullptr;

    Scene(const std::string& scene, CanvasBaseMinigames::Position pos, bool withCanvas = true,
          std::function<void(eng::Object*)> prepareCamera = {}) {
        // The builder fills base, button and cam through the captured this, so a Scene must stay
        // where it was constructed. The arguments are captured by copy because the engine keeps
        // the builder in its build list.
        h.engine().setBuildList({{scene, [&, pos, withCanvas, prepareCamera](eng::Engine& e) {
                                      cam = e.create("Main Camera");
                                      cam->add<eng::Camera>();
                                      // Runs before the layer exists, so whatever a test puts on
                                      // the camera is already there when the layer starts.
                                      if (prepareCamera) prepareCamera(cam);
                                      eng::Object* layer = e.create("Canvas");
                                      if (withCanvas) layer->add<eng::Canvas>();
                                      layer->add<eng::RectTransform>();
                                      button = makeHomeButton(e, layer);
                                      // An odd, non-zero position: a button that was left alone
                                      // can be told from one that was moved or reset to the
                                      // origin.
                                      button->get<eng::RectTransform>()->setAnchoredPosition({11, -22});
                                      // A second child, so the layer has to pick the home button
                                      // out of more than one.
                                      e.create("other", layer)->add<eng::RectTransform>();
                                      base = layer->add<CanvasBaseMinigames>();
                                      // Set after add() has returned, which works because the
                                      // layer reads its corner later than this; the differing Left
                                      // and Right results depend on it.
                                      base->position = pos;
                                  }}});
        h.engine().loadSceneNow(0);
        h.frames(1);
    }
};

TEST(CanvasBaseMinigames, PlacesTheHomeButtonByOrientationAndCorner) {
    using P = CanvasBaseMinigames::Position;
    // The one anchor is compared with both anchorMin and anchorMax, so the button must be pinned
    // to a point and not stretched.
    struct Case {
        const char* scene;
        P pos;
        eng::Vec2 anchor;
        float scale;
        eng::Vec2 at;
    };
    // Anchor x is 0 for the left corner and 1 for the right, and the offset's sign points inward.
    // The portrait offsets are no mirror images, 134 on the left against -138 on the right, while
    // the landscape ones are, 277 and -277.
    std::vector<Case> cases = {
        {"MgTestPortrait", P::Left, {0, 1}, 1.3671f, {134, -340}},
        {"MgTestPortrait", P::Right, {1, 1}, 1.3671f, {-138, -340}},
        {"MgTestLandscape", P::Left, {0, 1}, 2.4f, {277, -531}},
        {"MgTestLandscape", P::Right, {1, 1}, 2.4f, {-277, -531}},
        // Custom (and a name with no orientation) leaves the button as the scene placed it.
        {"MgTestLandscape", P::Custom, {0, 1}, 1, {11, -22}},
        {"MgTestPortrait", P::Custom, {0, 1}, 1, {11, -22}},
        {"MgTest", P::Right, {0, 1}, 1, {11, -22}},
    };
    for (auto& c : cases) {
        Scene s(c.scene, c.pos);
        std::string at = std::string(c.scene) + " corner " + std::to_string(int(c.pos));
        // Stops the test if the layer bound another object, since the checks below measure
        // s.button.
        ASSERT_EQ(s.base->homeButton.get(), s.button) << at;
        auto* rt = s.button->get<eng::RectTransform>();
        EXPECT_EQ(rt->anchorMin(), c.anchor) << at;
        EXPECT_EQ(rt->anchorMax(), c.anchor) << at;
        EXPECT_FLOAT_EQ(s.button->localScale().x, c.scale) << at;
        EXPECT_FLOAT_EQ(s.button->localScale().y, c.scale) << at;
        EXPECT_NEAR(rt->anchoredPosition().x, c.at.x, 1e-3) << at;
        EXPECT_NEAR(rt->anchoredPosition().y, c.at.y, 1e-3) << at;
        EXPECT_EQ(s.base->myScene, c.scene);
    }
}

// The layer keeps the camera's object in myCam but hands the canvas its Camera component, hence
// the two different comparisons with s.cam.
TEST(CanvasBaseMinigames, PutsTheLayerInFrontThroughTheMainCamera) {
    Scene s("MgTestLandscape", CanvasBaseMinigames::Position::Left);
    eng::Canvas* c = s.base->myCanvas.get();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->renderMode(), eng::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(c->worldCamera(), s.cam->get<eng::Camera>());
    EXPECT_EQ(c->sortingOrder(), 999);
    EXPECT_EQ(c->sortingLayerName(), "FrontUI");
    EXPECT_EQ(s.base->myCam.get(), s.cam);
}

// The scene's name decides which adaptor the camera ends up with, whatever it carried before. The
// four rows cover a wrong one that is swapped, a right one that is kept, another swap, and a bare
// camera that gains one.
TEST(CanvasBaseMinigames, FitsTheCameraForTheOrientation) {
    struct Case {
        const char* scene;
        bool landscapeBefore, portraitBefore;
        bool landscapeAfter, portraitAfter;
        // Null skips the log check for that row; it does not assert that nothing was logged.
        const char* logged;
    };
    std::vector<Case> cases = {
        {"MgTestPortrait", true, false, false, true, "Portrait"},
        {"MgTestPortrait", false, true, false, true, nullptr},
        {"MgTestLandscape", false, true, true, false, "Landscape"},
        {"MgTestLandscape", false, false, true, false, "Landscape"},
    };
    for (auto& c : cases) {
        // Capturing c by reference is enough, because the scene is built inside this constructor
        // call, within the same pass of the loop.
        Scene s(c.scene, CanvasBaseMinigames::Position::Left, true, [&](eng::Object* cam) {
            if (c.landscapeBefore) cam->add<AdaptativeCameraLandscape>();
            if (c.portraitBefore) cam->add<AdaptativeCameraPortrait>();
        });
        EXPECT_EQ(s.cam->get<AdaptativeCameraLandscape>() != nullptr, c.landscapeAfter) << c.scene;
        EXPECT_EQ(s.cam->get<AdaptativeCameraPortrait>() != nullptr, c.portraitAfter) << c.scene;
        // Counting by the common type catches a duplicate as well as a leftover of the other
        // orientation.
        EXPECT_EQ(s.cam->getAll<AdaptingCamera>().size(), 1u) << c.scene;
        if (c.logged) {
            EXPECT_TRUE(s.h.log().contains(c.logged, eng::LogLevel::Info)) << c.scene;
        }
    }
}

// A missing canvas stops the button work, so homeButton stays empty and the scale stays 1, but the
// camera is fitted all the same.
TEST(CanvasBaseMinigames, WithoutALayerLogsAndStillFitsTheCamera) {
    Scene s("MgTestLandscape", CanvasBaseMinigames::Position::Left, false);
    EXPECT_TRUE(s.h.log().contains("Debe tener el componente", eng::LogLevel::Error));
    EXPECT_FALSE(s.base->homeButton);
    EXPECT_FLOAT_EQ(s.button->localScale().x, 1);
    EXPECT_NE(s.cam->get<AdaptativeCameraLandscape>(), nullptr);
}

// Leaves start() to the base class and counts the Init() calls that come from it.
struct Controller : MinigameBaseController {
    int inits = 0;
    void Init() override { ++inits; }
    void Restart() override {}
    void Exit() override {}
};
// Replaces start() without calling the base version, so neither the source lookup nor Init()
// happens. A controller with its own start() has to call the base one if it wants them.
struct OwnStart : Controller {
    void start() override {}
};

TEST(MinigameBaseController, FirstFrameTakesTheSourceAndInitsOnce) {
    testkit::Headless h;
    eng::Object* o = h.engine().create("controller");
    auto* src = o->add<eng::AudioSource>();
    auto* c = o->add<Controller>();
    auto* own = h.engine().create("own")->add<OwnStart>();
    // Three frames, not one, so that an Init() repeated on a later frame would push the count
    // above 1.
    h.frames(3);
    EXPECT_EQ(c->inits, 1);
    EXPECT_EQ(c->audioSource.get(), src);
    EXPECT_EQ(own->inits, 0);
    EXPECT_FALSE(own->audioSource);
}

// The long clip is cut 1 s into its 3 s. After another 0.6 s the 0.5 s clip is over, while the
// long one would have had 1.4 s left, so silence at that point proves it was stopped.
TEST(MinigameBaseController, PlayAudioClipCutsOffAndReturnsTheNewLength) {
    testkit::Headless h;
    eng::Object* o = h.engine().create("controller");
    auto* src = o->add<eng::AudioSource>();
    auto* c = o->add<Controller>();
    h.frames(1);
    auto longClip = eng::AudioClip::tone("long", 440, 3.0f);
    auto shortClip = eng::AudioClip::tone("short", 660, 0.5f);
    EXPECT_FLOAT_EQ(c->playAudioClip(longClip), 3.0f);
    h.seconds(1);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(c->playAudioClip(shortClip), 0.5f);
    EXPECT_EQ(src->clip, shortClip);
    // One voice means the new clip replaced the old one and was not mixed over it.
    EXPECT_EQ(src->voiceCount(), 1);
    EXPECT_NEAR(src->time(), 0, 1e-3);
    h.seconds(0.6);
    EXPECT_FALSE(src->isPlaying());  // the long clip did not go on underneath
    // A null clip gives length 0 even though a source is present.
    EXPECT_FLOAT_EQ(c->playAudioClip(nullptr), 0);
}

// The result is 0 although the clip lasts 1 s, so a caller that waits for the returned length goes
// on at once.
TEST(MinigameBaseController, NoSourceWarnsAndReturnsZero) {
    testkit::Headless h;
    auto* c = h.engine().create("controller")->add<Controller>();
    h.frames(1);
    EXPECT_FLOAT_EQ(c->playAudioClip(eng::AudioClip::tone("t", 440, 1)), 0);
    EXPECT_TRUE(h.log().contains("no audio source", eng::LogLevel::Warning));
}

}  // namespace
