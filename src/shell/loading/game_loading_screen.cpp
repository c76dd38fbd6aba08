#include "shell/loading/game_loading_screen.h"

#include "ads/admob.h"
#include "ads/native_ad_initializer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tween.h"
#include "shell/leaving/home_button_script.h"

namespace {

struct LoadingState : eng::Subsystem {
    explicit LoadingState(eng::Engine&) {}
    bool canShowNative = false;
};

constexpr const char* kTweenId = "GameLoadingScreen";

}  // namespace

bool& GameLoadingScreen::canShowNative(eng::Engine& engine) { return engine.system<LoadingState>().canShowNative; }

void GameLoadingScreen::awake() {
    if (myGameLoadingScreen && myGameLoadingScreen.get() != this) {
        engine().destroy(&object());
        return;
    }
    onTransition = false;
    if (!backgroundImage && object().childCount() > 0 && object().child(0)->childCount() > 0)
        backgroundImage = object().child(0)->child(0)->get<eng::Image>();
    if (backgroundImage && !backgroundColors.empty())
        backgroundImage->setSprite(eng::Sprite::fromTexture(eng::Texture::gradient(backgroundColors), {0.5f, 0.5f}, 100));
    object().keepAcrossScenes();
    myGameLoadingScreen = this;
    if (Fade) Fade->setColor(Off);
}

void GameLoadingScreen::lateUpdate() {
    // The whole cover is as opaque as the fade's colour.
    if (!LoadingScreen || !LoadingScreen->activeSelf() || !Fade) return;
    float a = Fade->color().a;
    for (auto& layer : coverLayers)
        if (layer) layer->setAlpha(a);
    if (DancingElf) DancingElf->setAlpha(a);
}

void GameLoadingScreen::setOnCompleteFade(std::function<void()> handler) { onCompleteFade = std::move(handler); }

void GameLoadingScreen::doTransitionToMg(const std::string& scene) {
    if (onTransition) return;
    onTransition = true;
    startRoutine(GlobalTransition(scene), "GlobalTransition");
}

void GameLoadingScreen::doTransitionToMain() {
    if (onTransition) return;
    onTransition = true;
    startRoutine(LoadingToMain(), "LoadingToMain");
}

void GameLoadingScreen::doSimpleTransition() {
    if (onTransition) return;
    onTransition = true;
    startRoutine(simpleTransition(), "simpleTransition");
}

void GameLoadingScreen::BarProgressAnim(bool state) {
    canShowNative(engine()) = state;
    auto bounce = [&](eng::Ref<eng::Object>& o, float to) {
        if (!o) return;
        eng::tween::kill(o.get());
        if (state) o->setLocalScale(0.0f);
        eng::tween::scaleTo(o.get(), to, barProgressBounceTime)
            .setEase(state ? eng::Ease::OutBack : eng::Ease::InBack)
            .setUnscaled()
            .setId(kTweenId);
    };
    bounce(progressBar, state ? 1.0f : 0.0f);
    bounce(nativeAdPanel, state ? NATIVE_PANEL_SCALE : 0.0f);
}

void GameLoadingScreen::RandomDance() {
    if (!DancingElf) return;
    int n = engine().random().range(1, DANCES + 1);
    DancingElf->setAnimation(0, "Dance-" + std::to_string(n), true);
}

void GameLoadingScreen::cover() {
    if (LoadingScreen) LoadingScreen->setActive(true);
    if (Fade) {
        eng::tween::kill(Fade.get());
        eng::tween::colorTo(Fade.get(), On, startTime).setEase(eng::Ease::Linear).setUnscaled();
    }
    BarProgressAnim(true);
    RandomDance();
    if (eng::Image* fill = progressFill.get()) {
        fill->setFillAmount(0);
        eng::tween::kill(fill);
        eng::tween::to<float>(engine(), fill, [fill] { return fill->fillAmount(); },
                              [fill](float v) { fill->setFillAmount(v); }, 1.0f, startTime + pauseTime)
            .setEase(eng::Ease::OutSine)
            .setUnscaled();
    }
    if (auto* s = object().get<eng::AudioSource>(); s && coverSound) s->playOneShot(coverSound);
}

// The cover's fade has reached its end (the routine resumes before the tweens of this frame).
void GameLoadingScreen::covered() {
    if (!Fade) return;
    eng::tween::kill(Fade.get());
    Fade->setColor(On);
}

void GameLoadingScreen::uncover() {
    BarProgressAnim(false);
    if (Fade) {
        eng::tween::kill(Fade.get());
        eng::tween::colorTo(Fade.get(), Off, endTime).setEase(eng::Ease::Linear).setUnscaled();
    }
}

void GameLoadingScreen::startNativeToggle(bool state) {
    if (NativeAdInitializer* native = NativeAdInitializer::instance.get())
        native->startRoutine(native->ToggleNative(state), "ToggleNative");
}

void GameLoadingScreen::finish() {
    if (Fade) {
        eng::tween::kill(Fade.get());
        Fade->setColor(Off);
    }
    if (LoadingScreen) LoadingScreen->setActive(false);
    onTransition = false;
}

// The waits are in real time: a minigame that froze its clock (time scale 0) still gets its child
// back to the menu.
eng::Routine GameLoadingScreen::GlobalTransition(std::string scene) {
    cover();
    co_await eng::realSeconds(startTime);
    covered();
    bool loading = engine().loadScene(scene);
    if (!loading) engine().log().error("GameLoadingScreen: there is no scene \"" + scene + "\" in the build");
    co_await eng::realSeconds(pauseTime);
    if (loading)
        if (AdmobAds* ads = AdmobAds::instance.get()) ads->showAdmobBanner();
    uncover();
    startNativeToggle(false);
    co_await eng::nextFrame();
    co_await eng::realSeconds(endTime);
    finish();
}

eng::Routine GameLoadingScreen::LoadingToMain() {
    cover();
    co_await eng::realSeconds(startTime);
    covered();
    if (HomeButtonScript::showingInterstitial(engine()))
        if (Admob* admob = Admob::instance.get()) admob->ShowInterstitial();
    co_await eng::nextFrame();
    if (auto load = engine().loadSceneAsync(MENU_SCENE)) {
        while (!load->isDone) co_await eng::realSeconds(LOAD_POLL_SECONDS);
    } else {
        engine().log().error("GameLoadingScreen: the build has no menu scene at index 1");
    }
    // A minigame that stopped the clock does not freeze the menu.
    if (engine().time().timeScale != 1) {
        engine().log().info("GameLoadingScreen: time scale back to 1 for the menu");
        engine().time().timeScale = 1;
    }
    co_await eng::realSeconds(pauseTime);
    uncover();
    startNativeToggle(false);
    co_await eng::nextFrame();
    co_await eng::realSeconds(endTime);
    finish();
    HomeButtonScript::showingInterstitial(engine()) = false;
}

eng::Routine GameLoadingScreen::simpleTransition() {
    cover();
    co_await eng::realSeconds(startTime);
    covered();
    if (onCompleteFade) onCompleteFade();
    co_await eng::realSeconds(pauseTime);
    if (AdmobAds* ads = AdmobAds::instance.get()) ads->showAdmobBanner();
    uncover();
    co_await eng::realSeconds(endTime);
    finish();
}
