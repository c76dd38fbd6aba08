// The object that holds the loading screen: its own camera far below every scene and the cover's
// layers drawn through it (fade, gradient, dancer, bar and the native ad panel).
#include "ads/native_ad_initializer.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/shapes.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_text.h"
#include "shell/loading/ads_language.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "shell/menu/ui_parts.h"

namespace {

using eng::Color;
using eng::Vec2;

// Far from every scene's camera, and on a layer of its own for its camera.
constexpr eng::Vec3 kPlace{0, -10000, 0};
constexpr int kLayer = 30;


eng::Canvas* coverLayer(eng::Engine& e, eng::Object* parent, const char* name, eng::Camera* cam, int order) {
    eng::Object* o = e.create(name, parent);
    o->layer = kLayer;
    o->add<eng::RectTransform>();
    auto* c = o->add<eng::Canvas>();
    c->setRenderMode(eng::RenderMode::ScreenSpaceCamera);
    c->setWorldCamera(cam);
    c->setPlaneDistance(20);
    c->setScaleMode(eng::ScaleMode::ScaleWithScreenSize);
    c->setReferenceResolution({1920, 1080});
    c->setMatchWidthOrHeight(1);
    c->setSortingLayerName("FrontUI");
    c->setSortingOrder(order);
    return c;
}

eng::Image* rounded(eng::Object* o, Color color, int radius = 40) {
    auto* img = o->add<eng::Image>();
    img->setSprite(eng::shapes::roundedRectSprite(4 * radius + 8, 4 * radius + 8, radius));
    img->setType(eng::ImageType::Sliced);
    img->setColor(color);
    return img;
}

// Soft bubbles drifting up and down behind the dancer.
void bubbles(eng::Engine& e, eng::Object* parent) {
    struct B {
        Vec2 pos;
        float size, drift, period;
    };
    const B list[] = {{{-760, 300}, 150, 40, 3.1f}, {{-520, -120}, 90, 30, 2.6f}, {{-840, -330}, 120, 36, 3.6f},
                      {{720, 260}, 130, 44, 3.3f},  {{560, -60}, 80, 26, 2.4f},   {{820, -300}, 160, 40, 3.9f},
                      {{-260, 400}, 60, 20, 2.2f},  {{300, 420}, 70, 22, 2.8f}};
    int i = 0;
    for (const B& b : list) {
        eng::Object* o = &shell::ui::rect(e, parent, "Bubble" + std::to_string(i++), {0.5f, 0.5f}, b.pos, {b.size, b.size})->object();
        auto* img = o->add<eng::Image>();
        img->setSprite(eng::shapes::circleSprite(128));
        img->setColor(Color::white().withAlpha(0.35f));
        img->setRaycastTarget(false);
        eng::tween::anchorPosTo(o->get<eng::RectTransform>(), {0, b.drift}, b.period)
            .setRelative()
            .setEase(eng::Ease::InOutSine)
            .setLoops(-1, eng::LoopType::Yoyo)
            .setUnscaled();
    }
}

void onLayer(eng::Object* o) {
    o->layer = kLayer;
    for (eng::Object* c : o->children()) onLayer(c);
}

}  // namespace

GameLoadingScreen* makeLoadingScreen(eng::Engine& e) {
    if (GameLoadingScreen* existing = GameLoadingScreen::myGameLoadingScreen.get()) return existing;
    using shell::ui::rect;
    Model::MultilanguageManager::Init(e);
    e.beginBuild();
    eng::Object* root = e.create(GameLoadingScreen::OBJECT_NAME);
    root->setPosition(kPlace);
    auto* source = root->add<eng::AudioSource>();
    source->playOnAwake = false;
    auto* screen = root->add<GameLoadingScreen>();
    root->add<AdsLanguage>();

    eng::Object* cover = e.create("LoadingScreen", root);
    eng::Object* camObj = nullptr;
    eng::Camera* cam = nullptr;
    {
        // Made first so that the layers can name it; placed after them (the first child carries the
        // background).
        camObj = e.create("LoadingCamera", cover);
        camObj->setLocalPosition({0, 0, -10});
        cam = camObj->add<eng::Camera>();
        cam->setOrthographicSize(5);
        cam->setClearFlags(eng::ClearFlags::Nothing);
        cam->setDepth(50);
        cam->setCullingMask(1u << kLayer);
    }

    // Gradient background (the first child of the first child), over the fade's colour.
    eng::Canvas* back = coverLayer(e, cover, "Background", cam, 0);
    back->object().setSiblingIndex(0);
    auto* backImg = back->object().add<eng::Image>();
    screen->backgroundImage = eng::Ref<eng::Image>(backImg);
    auto* backGroup = back->object().add<eng::CanvasGroup>();
    eng::Object* shadow = &rect(e, &back->object(), "DancerShadow", {0.5f, 0.5f}, {0, -116}, {300, 60})->object();
    auto* shadowImg = shadow->add<eng::Image>();
    shadowImg->setSprite(eng::Sprite::fromTexture(eng::shapes::softDot(128, Color::black(), 0.2f)));
    shadowImg->setColor(Color::white().withAlpha(0.22f));
    bubbles(e, &back->object());

    eng::Canvas* fadeLayer = coverLayer(e, cover, "FadeLayer", cam, -1);
    auto* fade = shell::ui::fill(e, &fadeLayer->object(), "Fade")->object().add<eng::Image>();

    eng::Object* dancer = e.create("Dancer", cover);
    dancer->setLocalPosition({0, -1.0f, 0});
    auto* elf = dancer->add<eng::SkeletonAnimation>();
    elf->dataPath = "Characters/Dancer/dancer";
    elf->animationName = "idle";
    elf->unscaledTime = true;
    elf->setSortingLayerName("FrontUI");
    elf->setSortingOrder(1);

    eng::Canvas* front = coverLayer(e, cover, "Front", cam, 2);
    auto* frontGroup = front->object().add<eng::CanvasGroup>();
    shell::ui::localized(&rect(e, &front->object(), "LoadingLabel", {0.5f, 1}, {0, -120}, {900, 110})->object(), "loading",
                         84, Color::rgba8(90, 70, 170), eng::TextAnchor::MiddleCenter, true);
    eng::Object* bar = &rect(e, &front->object(), "ProgressBar", {0.5f, 0}, {0, 370}, {620, 46})->object();
    rounded(bar, Color::white().withAlpha(0.85f), 22)->setRaycastTarget(false);
    eng::Object* fillObj = &rect(e, bar, "Fill", {0.5f, 0.5f}, {0, 0}, {600, 30})->object();
    auto* fillImg = rounded(fillObj, Color::rgba8(255, 110, 170), 15);
    fillImg->setType(eng::ImageType::Filled);
    fillImg->setFillMethod(eng::FillMethod::Horizontal);
    fillImg->setPreserveAspect(false);
    fillImg->setRaycastTarget(false);
    eng::Object* container = &rect(e, &front->object(), "NativeAdContainer", {0.5f, 0}, {0, 180}, {10, 10})->object();
    // The container and the panel each have the normal scale 0.5697565; the frame between them
    // brings the panel (1100 x 420) to about 780 x 300 units of a 1080-high screen.
    eng::Object* frame = &rect(e, container, "NativeAdFrame", {0.5f, 0.5f}, {0, 0}, {10, 10})->object();
    frame->setLocalScale(2.2f);
    if (!NativeAdInitializer::instance) {
        NativeAdInitializer* native = makeNativeAdPanel(e, frame);
        eng::Engine* ep = &e;
        native->showingInterstitial = [ep] { return HomeButtonScript::showingInterstitial(*ep); };
        native->canShowNative = [ep] { return GameLoadingScreen::canShowNative(*ep); };
        // The panel's "Ad" badge in the app's language.
        if (eng::Object* badge = native->adNativePanel ? native->adNativePanel->findDescendant("AdBadge") : nullptr)
            if (eng::Object* label = badge->findDescendant("Text")) {
                label->add<Model::MultilanguageText>()->nameID = "ad_label";
                // The panel waits hidden, so its label's first frame may come late: the text is set now.
                if (auto* m = Model::MultilanguageManager::instance.get(); m && label->get<eng::Text>()) try {
                        label->get<eng::Text>()->setText(m->getText("ad_label"));
                    } catch (const std::exception& ex) {
                        e.log().error(std::string("Loading screen: ") + ex.what());
                    }
            }
    }

    camObj->setSiblingIndex(cover->childCount() - 1);
    onLayer(root);

    screen->LoadingScreen = eng::Ref<eng::Object>(cover);
    screen->Fade = eng::Ref<eng::Image>(fade);
    screen->On = Color::rgba8(123, 108, 246);
    screen->Off = screen->On.withAlpha(0);
    screen->startTime = 0.5f;
    screen->pauseTime = 1.0f;
    screen->endTime = 0.5f;
    screen->DancingElf = eng::Ref<eng::SkeletonAnimation>(elf);
    screen->progressBar = eng::Ref<eng::Object>(bar);
    screen->nativeAdPanel = eng::Ref<eng::Object>(container);
    screen->barProgressBounceTime = 0.25f;
    // Bottom to top: rose, cream, sky.
    screen->backgroundColors = {Color::rgba8(255, 198, 224), Color::rgba8(255, 236, 190), Color::rgba8(184, 228, 255)};
    screen->coverLayers = {eng::Ref<eng::CanvasGroup>(backGroup), eng::Ref<eng::CanvasGroup>(frontGroup)};
    screen->progressFill = eng::Ref<eng::Image>(fillImg);
    screen->coverSound = e.system<eng::Audio>().load("Sounds/whoosh");
    cover->setActive(false);
    e.endBuild();
    return screen;
}
