#include "ads/native_ad_initializer.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "engine/services/ads_overlay.h"
#include "engine/ui/canvas.h"

namespace {

using adstest::AdsFixture;
using eng::AdFormat;

// A loading-screen panel like the shell's: icon, ad-choices logo and four labels.
struct NativeFixture : AdsFixture {
    bool interstitialDue = false;
    bool barShown = false;
    NativeAdInitializer* native = nullptr;
    eng::Object* panel = nullptr;

    NativeFixture() {
        auto& e = h.engine();
        e.beginBuild();
        eng::Object* canvas = e.create("LoadingCanvas");
        canvas->add<eng::RectTransform>();
        canvas->add<eng::Canvas>()->setScaleMode(eng::ScaleMode::ConstantPixelSize);
        panel = e.create("NativePanel", canvas);
        panel->add<eng::RectTransform>()->setSize({900, 400});
        auto child = [&](const char* name) {
            eng::Object* o = e.create(name, panel);
            o->add<eng::RectTransform>()->setSize({200, 80});
            return o;
        };
        eng::Object* holder = e.create("[NativeAd]");
        native = holder->add<NativeAdInitializer>();
        native->adNativePanel = eng::Ref<eng::Object>(panel);
        native->adIcon = child("Icon")->add<eng::RawImage>();
        native->adChoices = child("AdChoices")->add<eng::RawImage>();
        native->adHeadLine = child("Headline")->add<eng::Text>();
        native->adCallToAction = child("CallToAction")->add<eng::Text>();
        native->adAdvertiser = child("Advertiser")->add<eng::Text>();
        native->bodyText = child("Body")->add<eng::Text>();
        native->adHeadLine->setText("old headline");
        native->showingInterstitial = [this] { return interstitialDue; };
        native->canShowNative = [this] { return barShown; };
        e.endBuild();
    }
    void fill() {
        ASSERT_TRUE(net->fillNext(AdFormat::Native));
        h.frames(1);
    }
    void fail(const std::string& m = "No fill") {
        ASSERT_TRUE(net->failNext(AdFormat::Native, m));
        h.frames(1);
    }
};

TEST(NativeAd, StartsTheSdkAndRequestsAChildDirectedAdOnItsFirstFrame) {
    NativeFixture f;
    EXPECT_FALSE(f.panel->activeSelf()) << "inactive at creation";
    EXPECT_TRUE(f.h.engine().find("[NativeAd]")->keptAcrossScenes());
    EXPECT_EQ(f.net->count(AdFormat::Native), 0);
    f.h.frames(1);
    EXPECT_EQ(f.adCalls("initialize").size(), 1u);
    EXPECT_TRUE(f.hasLine("SOLICITUD DE NATIVO"));
    ASSERT_EQ(f.net->count(AdFormat::Native), 1);
    const auto& r = f.net->requests[0].request;
    EXPECT_EQ(r.childDirected, true);
    EXPECT_TRUE(r.keywords.empty());
    EXPECT_TRUE(r.testDevices.empty());
    EXPECT_TRUE(r.extras.empty());
    EXPECT_EQ(f.net->requests[0].unitId, "playdesk-local-native");
}

TEST(NativeAd, TwoQuickFailuresLogBothButScheduleOneRetry) {
    NativeFixture f;
    f.h.frames(1);
    f.fail("first");
    EXPECT_TRUE(f.native->requesting);
    f.native->RequestNativeAd();  // as the home button does when an interstitial is due
    f.fail("second");
    EXPECT_EQ(f.countLine("ERROR CARGANDO EL NATIVO"), 2);
    EXPECT_TRUE(f.hasLine("Native ad failed to load: first"));
    EXPECT_TRUE(f.hasLine("Native ad failed to load: second"));
    f.h.seconds(0.6);
    EXPECT_EQ(f.countLine("REINTENTANDO NATIVE"), 1);
    EXPECT_FALSE(f.native->requesting);
    EXPECT_EQ(f.net->count(AdFormat::Native), 3);
}

TEST(NativeAd, AFailureBeforeAnyAdStillRetries) {
    NativeFixture f;
    f.h.frames(1);
    f.fail();
    EXPECT_FALSE(f.native->nativeAd);
    f.h.seconds(0.55);
    EXPECT_EQ(f.net->count(AdFormat::Native), 2);
}

TEST(NativeAd, AnAdWaitsWhileAnInterstitialIsDueAndShowsAtTheNextLoadingScreen) {
    NativeFixture f;
    f.interstitialDue = true;
    f.barShown = true;
    f.h.frames(1);
    f.fill();
    EXPECT_TRUE(f.hasLine("Unified Native ad loaded."));
    EXPECT_TRUE(f.hasLine("EXITO CARGANDO EL NATIVO"));
    f.h.frames(3);
    EXPECT_TRUE(NativeAdInitializer::nativeLoaded) << "still waiting";
    EXPECT_FALSE(f.panel->activeSelf());
    EXPECT_EQ(f.native->adHeadLine->text(), "old headline");

    f.interstitialDue = false;
    f.barShown = false;  // between transitions: keeps waiting, panel hidden
    f.h.frames(2);
    EXPECT_TRUE(NativeAdInitializer::nativeLoaded);
    EXPECT_FALSE(f.panel->activeSelf());

    f.barShown = true;
    f.h.frames(1);
    EXPECT_FALSE(NativeAdInitializer::nativeLoaded);
    EXPECT_TRUE(f.panel->activeSelf());
    EXPECT_EQ(f.native->adHeadLine->text(), f.net->creative.headline);
    EXPECT_EQ(f.native->adCallToAction->text(), f.net->creative.callToAction);
    EXPECT_EQ(f.native->adAdvertiser->text(), f.net->creative.advertiser);
    EXPECT_EQ(f.native->bodyText->text(), f.net->creative.body);
    EXPECT_EQ(f.native->adIcon->texture(), f.native->nativeAd->getIconTexture());
    EXPECT_EQ(f.native->adChoices->texture(), f.native->nativeAd->getAdChoicesLogoTexture());
    auto registered = f.native->nativeAd->registeredObjects();
    ASSERT_EQ(registered.size(), 6u);
    EXPECT_EQ(registered[0]->name, "Icon");
    EXPECT_EQ(registered[1]->name, "AdChoices");
    EXPECT_EQ(registered[2]->name, "Headline");
    EXPECT_EQ(registered[3]->name, "CallToAction");
    EXPECT_EQ(registered[4]->name, "Advertiser");
    EXPECT_EQ(registered[5]->name, "Body");
    EXPECT_TRUE(registered[3]->get<eng::AdClickTarget>());

    // Filled once: later frames leave the content alone, an interstitial hides it.
    f.native->adHeadLine->setText("changed");
    f.h.frames(2);
    EXPECT_EQ(f.native->adHeadLine->text(), "changed");
    f.interstitialDue = true;
    f.h.frames(1);
    EXPECT_FALSE(f.panel->activeSelf());
}

TEST(NativeAd, ToggleShowsAtItsScaleAndShrinksToNothing) {
    NativeFixture f;
    f.barShown = true;
    f.h.frames(1);
    f.fill();
    f.h.frames(1);
    f.native->startRoutine(f.native->ToggleNative(true));
    f.h.frames(1);
    EXPECT_TRUE(f.panel->activeSelf());
    EXPECT_EQ(f.native->adHeadLine->text(), f.net->creative.headline);
    EXPECT_FLOAT_EQ(f.panel->localScale().x, NativeAdInitializer::PANEL_SCALE);
    EXPECT_FLOAT_EQ(f.panel->localScale().z, NativeAdInitializer::PANEL_SCALE);

    f.native->startRoutine(f.native->ToggleNative(false));
    f.h.seconds(0.1);
    float mid = f.panel->localScale().x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, NativeAdInitializer::PANEL_SCALE);
    f.h.seconds(0.15);
    EXPECT_FALSE(f.panel->activeSelf());
    EXPECT_FLOAT_EQ(f.panel->localScale().x, 0.0f);

    f.native->startRoutine(f.native->ToggleNative(true));
    f.h.frames(1);
    EXPECT_TRUE(f.panel->activeSelf());
    EXPECT_FLOAT_EQ(f.panel->localScale().y, NativeAdInitializer::PANEL_SCALE);
}

// The panel shows only a loaded ad: before the first one, after "No fill", and never with ads off.
TEST(NativeAd, ThePanelShowsOnlyALoadedAdAndNothingWithAdsOff) {
    struct Case {
        const char* name;
        bool adsOff;
        int fills;  // answers before the toggle: 1 fill, 0 none, -1 "No fill"
        bool shown;
        int requests;
    } cases[] = {
        {"no ad loaded yet", false, 0, false, 1},
        {"no fill", false, -1, false, 1},
        {"a loaded ad", false, 1, true, 1},
        {"ads off", true, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeFixture f;
        if (c.adsOff) f.h.engine().prefs().setInt("noads", 1);
        f.barShown = true;
        f.h.frames(1);
        EXPECT_EQ(f.net->count(AdFormat::Native), c.requests);
        if (c.fills > 0) f.fill();
        if (c.fills < 0) f.fail();
        f.native->startRoutine(f.native->ToggleNative(true));
        f.h.frames(2);
        EXPECT_EQ(f.panel->activeSelf(), c.shown);
        // Retries and the requests of the return to the menu ask for nothing with ads off.
        f.native->RequestNativeAd();
        f.h.seconds(1);
        if (c.adsOff) {
            EXPECT_EQ(f.net->count(AdFormat::Native), 0);
        }
    }
}

TEST(NativeAd, TurningAdsOffHidesAShownAd) {
    NativeFixture f;
    f.barShown = true;
    f.h.frames(1);
    f.fill();
    f.h.frames(1);
    ASSERT_TRUE(f.panel->activeSelf());
    f.h.engine().prefs().setInt("noads", 1);
    f.h.frames(1);
    EXPECT_FALSE(f.panel->activeSelf());
    f.native->startRoutine(f.native->ToggleNative(true));
    f.h.frames(2);
    EXPECT_FALSE(f.panel->activeSelf());
}

TEST(NativeAd, TappingTheCallToActionLeavesOnlyThroughTheGate) {
    NativeFixture f;
    int asked = 0;
    f.ads().setLeaveGate([&](std::function<void()>) { ++asked; });
    f.barShown = true;
    f.h.frames(1);
    f.fill();
    f.h.frames(1);
    ASSERT_TRUE(f.panel->activeSelf());
    eng::Rect r = f.native->adCallToAction->rectTransform()->screenRect();
    f.h.tap(r.center().x / 1280.0f, 1.0f - r.center().y / 720.0f);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.h.trace().recordsOf("url").empty());
}

TEST(NativeAd, ASecondCopyRemovesItselfAndRequestsNothing) {
    NativeFixture f;
    f.h.frames(1);
    eng::Object* other = f.h.engine().create("OtherNative");
    other->add<NativeAdInitializer>();
    f.h.frames(2);
    EXPECT_FALSE(f.h.engine().find("OtherNative"));
    EXPECT_EQ(f.net->count(AdFormat::Native), 1);
}

}  // namespace

namespace {

TEST(NativeAdPanelBuilder, WiresEveryPartAndStaysHiddenUntilAllowed) {
    AdsFixture f;
    eng::Object* canvas = f.h.engine().create("LoadingCanvas");
    canvas->add<eng::RectTransform>();
    canvas->add<eng::Canvas>();
    NativeAdInitializer* n = makeNativeAdPanel(f.h.engine(), canvas);
    ASSERT_TRUE(n->adNativePanel && n->adIcon && n->adChoices && n->adHeadLine && n->adCallToAction &&
                n->adAdvertiser && n->bodyText);
    EXPECT_FALSE(n->adNativePanel->activeSelf());
    EXPECT_TRUE(n->object().keptAcrossScenes());
    f.h.frames(1);
    f.net->fillNext(AdFormat::Native);
    f.h.frames(3);
    EXPECT_FALSE(n->adNativePanel->activeSelf()) << "no loading screen has allowed it";
    n->canShowNative = [] { return true; };
    f.h.frames(1);
    EXPECT_TRUE(n->adNativePanel->activeSelf());
    EXPECT_EQ(n->adHeadLine->text(), f.net->creative.headline);
}

}  // namespace
