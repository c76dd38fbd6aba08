#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "presentation/camera_components.h"
#include "support/headless.h"

namespace {

struct Shape {
    const char* name;
    int w, h;
};
const std::vector<Shape> kShapes = {{"16:9", 1920, 1080}, {"4:3", 2048, 1536}, {"19.5:9", 2340, 1080}, {"1:1", 1080, 1080}};

struct Expect {
    float size;
    eng::Rect vp;
};

void expectCamera(const eng::Camera& c, const Expect& e, const std::string& at) {
    EXPECT_NEAR(c.orthographicSize(), e.size, 1e-4) << at;
    EXPECT_NEAR(c.viewport().x, e.vp.x, 1e-5) << at;
    EXPECT_NEAR(c.viewport().y, e.vp.y, 1e-5) << at;
    EXPECT_NEAR(c.viewport().w, e.vp.w, 1e-5) << at;
    EXPECT_NEAR(c.viewport().h, e.vp.h, 1e-5) << at;
}

struct Member {
    const char* name;
    std::function<void(eng::Object*)> add;
    std::vector<Expect> want;  // by kShapes
};

TEST(CameraComponents, EveryMemberOnFourScreenShapes) {
    std::vector<Member> members = {
        {"AdaptativeCameraLandscape", [](eng::Object* o) { o->add<AdaptativeCameraLandscape>(); },
         {{5.4f, {0, 0, 1, 1}}, {7.2f, {0, 0, 1, 1}}, {5.4f, {0.0384615f, 0, 0.9230769f, 1}}, {7.2f, {0, 0.125f, 1, 0.75f}}}},
        {"AdaptativeCameraPortrait", [](eng::Object* o) { o->add<AdaptativeCameraPortrait>(); },
         {{9.6f, {0.2890625f, 0, 0.421875f, 1}},
          {9.6f, {0.21875f, 0, 0.5625f, 1}},
          {9.6f, {0.3269231f, 0, 0.3461538f, 1}},
          {9.6f, {0.125f, 0, 0.75f, 1}}}},
        {"FixedCameraRatio", [](eng::Object* o) { o->add<FixedCameraRatio>(); },
         {{4.98f, {0, 0, 1, 1}}, {6.64f, {0, 0, 1, 1}}, {4.95f, {0.0076923f, 0, 0.9846154f, 1}}, {6.64f, {0, 0.09375f, 1, 0.8125f}}}},
        // These two leave the viewport alone (the camera's own full viewport).
        {"ScaleWidthCamera", [](eng::Object* o) { o->add<ScaleWidthCamera>(); },
         {{1.8f, {0, 0, 1, 1}}, {2.4f, {0, 0, 1, 1}}, {1.475f, {0, 0, 1, 1}}, {3.2f, {0, 0, 1, 1}}}},
        {"PixelDensityCamera", [](eng::Object* o) { o->add<PixelDensityCamera>(); },
         {{5.4f, {0, 0, 1, 1}}, {7.68f, {0, 0, 1, 1}}, {5.4f, {0, 0, 1, 1}}, {5.4f, {0, 0, 1, 1}}}},
        {"CameraRatio", [](eng::Object* o) { o->add<CameraRatio>(); },
         {{5, {0, 0, 1, 1}}, {5, {0, 0.125f, 1, 0.75f}}, {5, {0.0897436f, 0, 0.8205128f, 1}}, {5, {0, 0.21875f, 1, 0.5625f}}}},
    };
    for (auto& m : members)
        for (size_t i = 0; i < kShapes.size(); ++i) {
            testkit::Headless h({.width = kShapes[i].w, .height = kShapes[i].h});
            eng::Object* o = h.engine().create("Main Camera");
            auto* cam = o->add<eng::Camera>();
            m.add(o);
            h.frames(1);
            expectCamera(*cam, m.want[i], std::string(m.name) + " on " + kShapes[i].name);
        }
}

TEST(CameraComponents, AdaptingMembersRefitOnlyWhenTheScreenChanges) {
    testkit::Headless h({.width = 1920, .height = 1080});
    eng::Object* o = h.engine().create("Main Camera");
    auto* cam = o->add<eng::Camera>();
    auto* fit = o->add<AdaptativeCameraLandscape>();
    h.frames(1);
    EXPECT_EQ(fit->height, 1080);
    EXPECT_EQ(fit->ScreenSizeX, 1920);
    EXPECT_EQ(fit->ScreenSizeY, 1080);
    // A new design width waits for the next change of screen size.
    fit->targetWidth = 1280;
    cam->setOrthographicSize(1);
    h.frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 1);
    h.engine().setScreenSize(1280, 1024);
    h.frames(1);
    // a = 0.703125: h = round(1280 / 1280 * 1024) = 1024, size = a * h / 0.75 / 100 / 2.
    EXPECT_EQ(fit->height, 1024);
    EXPECT_NEAR(cam->orthographicSize(), 4.8f, 1e-4);
    EXPECT_NEAR(cam->viewport().y, 0.03125f, 1e-6);
}

TEST(CameraComponents, PortraitKeepsItsHeightWhereTheFormulaLeavesItAlone) {
    testkit::Headless h({.width = 1080, .height = 2400});
    eng::Object* o = h.engine().create("Main Camera");
    auto* cam = o->add<eng::Camera>();
    auto* fit = o->add<AdaptativeCameraPortrait>();
    h.frames(1);
    EXPECT_EQ(fit->height, 2400);
    EXPECT_NEAR(cam->orthographicSize(), 10.8f, 1e-4);
    h.engine().setScreenSize(1080, 1920);
    h.frames(1);
    EXPECT_EQ(fit->height, 2400);
    EXPECT_NEAR(cam->orthographicSize(), 9.6f, 1e-4);
}

TEST(CameraComponents, FixedRatioLogsItsRatio) {
    for (auto [w, hgt, word] : {std::tuple{2340, 1080, "Largo"}, std::tuple{1080, 1080, "Ancho"}}) {
        testkit::Headless h({.width = w, .height = hgt});
        eng::Object* o = h.engine().create("Main Camera");
        o->add<eng::Camera>();
        o->add<FixedCameraRatio>();
        h.frames(1);
        EXPECT_TRUE(h.log().contains(word, eng::LogLevel::Info)) << word;
    }
}

TEST(CameraComponents, ScaleWidthZoomsSmoothlyWithSetTargetWidth) {
    testkit::Headless h({.fps = 50, .width = 1920, .height = 1080});
    eng::Object* o = h.engine().create("Main Camera");
    auto* cam = o->add<eng::Camera>();
    auto* fit = o->add<ScaleWidthCamera>();
    fit->targetWidth = 1920;
    h.frames(1);
    EXPECT_NEAR(cam->orthographicSize(), 5.4f, 1e-4);
    fit->setTargetWidth(960, 1.0f);
    h.seconds(0.5);
    EXPECT_LT(fit->targetWidth, 1920);
    EXPECT_GT(fit->targetWidth, 960);
    float mid = cam->orthographicSize();
    EXPECT_LT(mid, 5.4f);
    EXPECT_GT(mid, 2.7f);
    h.seconds(0.6);
    EXPECT_EQ(fit->targetWidth, 960);
    EXPECT_NEAR(cam->orthographicSize(), 2.7f, 1e-4);
}

TEST(CameraComponents, RatioBackgroundCameraComesAndGoes) {
    testkit::Headless h({.width = 2400, .height = 1080});
    eng::Object* o = h.engine().create("Main Camera");
    auto* cam = o->add<eng::Camera>();
    o->add<CameraRatio>();
    h.frames(1);
    EXPECT_NEAR(cam->viewport().x, 0.1f, 1e-6);
    EXPECT_NEAR(cam->viewport().w, 0.8f, 1e-6);
    ASSERT_TRUE(CameraRatio::backgroundCam);
    eng::Camera* bg = CameraRatio::backgroundCam.get();
    EXPECT_EQ(bg->object().name, "BackgroundCam");
    EXPECT_EQ(bg->depth(), float(INT_MIN));
    EXPECT_EQ(bg->cullingMask(), 0u);
    EXPECT_EQ(bg->backgroundColor(), eng::Color::black());
    EXPECT_EQ(bg->clearFlags(), eng::ClearFlags::SolidColor);
    // The viewport in pixels, and pointers relative to it.
    // Integer parts of float products: 0.8 x 2400 may come out as 1919.99.
    EXPECT_NEAR(CameraRatio::screenWidth(), 1920, 1);
    EXPECT_EQ(CameraRatio::screenHeight(), 1080);
    EXPECT_NEAR(CameraRatio::xOffset(), 240, 1);
    EXPECT_EQ(CameraRatio::yOffset(), 0);
    EXPECT_NEAR(CameraRatio::screenRect().x, 240, 1e-3);
    EXPECT_NEAR(CameraRatio::screenRect().w, 1920, 1e-3);
    h.input().mouseMove({100, 500});
    h.frames(1);
    EXPECT_NEAR(CameraRatio::mousePosition().x, 100.0f - float(CameraRatio::xOffset()), 1e-4);
    EXPECT_NEAR(CameraRatio::mousePosition().y, 500, 1e-4);
    // The interface pointer is held inside the viewport.
    EXPECT_NEAR(CameraRatio::guiMousePosition().x, 240, 1e-3);
    EXPECT_NEAR(CameraRatio::guiMousePosition().y, 500, 1e-4);
    // A second fit on a bar-less screen removes the background camera.
    CameraRatio::SetCamera();
    EXPECT_EQ(h.engine().findComponents<eng::Camera>().size(), 2u);
    h.engine().setScreenSize(2560, 1440);
    CameraRatio::SetCamera();
    h.frames(1);
    EXPECT_FALSE(CameraRatio::backgroundCam);
    EXPECT_EQ(h.engine().find("BackgroundCam"), nullptr);
    EXPECT_EQ(cam->viewport(), (eng::Rect{0, 0, 1, 1}));
}

TEST(CameraComponents, RatioWithoutAnyCameraLogsAnError) {
    testkit::Headless h;
    h.engine().create("nothing")->add<CameraRatio>();
    h.frames(1);
    EXPECT_TRUE(h.log().contains("No camera available", eng::LogLevel::Error));
}

TEST(CameraComponents, RatioFallsBackToTheMainCamera) {
    testkit::Headless h({.width = 2048, .height = 1536});
    auto* cam = h.engine().create("Main Camera")->add<eng::Camera>();
    h.engine().create("fitter")->add<CameraRatio>();
    h.frames(1);
    EXPECT_NEAR(cam->viewport().h, 0.75f, 1e-6);
}

TEST(CameraComponents, OneBackgroundCamForTheRun) {
    testkit::Headless h;
    h.engine().setBuildList({{"A", [](eng::Engine& e) { e.create("bg")->add<BackgroundCam>(); }},
                             {"B", [](eng::Engine& e) { e.create("bg")->add<BackgroundCam>(); }}});
    h.engine().loadSceneNow(0);
    h.engine().loadScene(1);
    h.frames(2);
    EXPECT_NE(h.engine().find("[BackgroundCamera]"), nullptr);
    EXPECT_EQ(h.engine().find("bg"), nullptr);
    EXPECT_EQ(h.engine().findComponents<BackgroundCam>().size(), 1u);
}

TEST(FollowCamera, NeverBelowTheRestrictionAndLooksAhead) {
    testkit::Headless h;
    eng::Object* cam = h.engine().create("Main Camera");
    cam->setPosition({0, 0, -10});
    eng::Object* t = h.engine().create("target");
    auto* f = cam->add<Helpers::FollowCamera>();
    f->target = t;
    h.frames(1);
    EXPECT_FLOAT_EQ(f->offsetZ, -10);
    float lowest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        t->setPosition(t->position() + eng::Vec3{0.2f, -0.3f, 0});
        h.frames(1);
        lowest = std::min(lowest, cam->position().y);
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_FLOAT_EQ(cam->position().y, -1.0f);
    EXPECT_EQ(f->lookAheadPos, (eng::Vec3{3, 0, 0}));  // moving right faster than the threshold
    EXPECT_NEAR(cam->position().z, -10, 1e-3);
    // Standing still, the look-ahead returns to zero at 0.5 units per second.
    h.seconds(1.0);
    EXPECT_NEAR(f->lookAheadPos.x, 2.5f, 0.02f);
    f->reset();
    EXPECT_EQ(cam->position(), (eng::Vec3{0, 0, -10}));
    h.frames(10);
    EXPECT_EQ(cam->position(), (eng::Vec3{0, 0, -10}));
}

TEST(FollowCamera, SearchesForThePlayerTwiceASecond) {
    testkit::Headless h({.fps = 10});
    eng::Object* cam = h.engine().create("Main Camera");
    auto* f = cam->add<Helpers::FollowCamera>();
    h.frames(1);  // searched at once, nothing found
    EXPECT_FALSE(f->target);
    eng::Object* p = h.engine().create("hero");
    p->tag = "Player";
    h.frames(3);  // 0.3 s later: not yet
    EXPECT_FALSE(f->target);
    h.frames(2);
    EXPECT_EQ(f->target.get(), p);
}

TEST(FollowCamera, SmoothDampApproachesWithoutOvershootingAtNormalSteps) {
    eng::Vec3 v{}, at{0, 0, 0};
    for (int i = 0; i < 600; ++i) {
        at = Helpers::FollowCamera::smoothDamp(at, {10, 0, 0}, v, 1.0f, 1.0f / 60);
        ASSERT_LE(at.x, 10.0f + 1e-4f);
    }
    EXPECT_NEAR(at.x, 10, 1e-2);
}

}  // namespace
