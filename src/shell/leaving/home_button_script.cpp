#include "shell/leaving/home_button_script.h"

#include <cmath>

#include "ads/admob.h"
#include "ads/native_ad_initializer.h"
#include "analytics/tarvelo_analytics.h"
#include "engine/audio/audio.h"
#include "engine/audio/source.h"
#include "shell/loading/game_loading_screen.h"

namespace {

// What lasts for the run.
struct LeavingState : eng::Subsystem {
    explicit LeavingState(eng::Engine&) {}
    bool showingInterstitial = false;
};

}  // namespace

bool& HomeButtonScript::showingInterstitial(eng::Engine& engine) {
    return engine.system<LeavingState>().showingInterstitial;
}

int HomeButtonScript::pacingUnits(int seconds) {
    double s = double(seconds) - 1.5;
    return s > 3 ? int(std::trunc(s / 30)) + 1 : 0;
}

void HomeButtonScript::OnChangeScene(eng::Engine& engine) {
    auto& log = engine.log();
    if (AdmobAds* ads = AdmobAds::instance.get()) ads->hideAdmobBanner();
    else log.warning("HomeButtonScript: no ads component; the banner stays as it is");
    if (NativeAdInitializer* native = NativeAdInitializer::instance.get())
        native->startRoutine(native->ToggleNative(true), "ToggleNative");

    TarveloAnalytics* analytics = TarveloAnalytics::instance.get();
    if (!analytics) log.warning("HomeButtonScript: no analytics component; the time played is not recorded");
    showingInterstitial(engine) = false;
    if (analytics) {
        analytics->_interstitial_counter += pacingUnits(analytics->SavePlayedTime());
        if (analytics->_interstitial_counter >= INTERSTITIAL_UNITS) {
            showingInterstitial(engine) = true;
            if (NativeAdInitializer* native = NativeAdInitializer::instance.get()) native->RequestNativeAd();
            analytics->_interstitial_counter = 0;
        }
    }

    eng::Object* holder = engine.find(GameLoadingScreen::OBJECT_NAME);
    if (GameLoadingScreen* loading = holder ? holder->get<GameLoadingScreen>() : nullptr) loading->doTransitionToMain();
}

void HomeButtonScript::start() {
    isMouseDown = false;
    if (!object().get<eng::AudioSource>()) {
        auto* s = object().add<eng::AudioSource>();
        s->playOnAwake = false;
        s->clip = engine().system<eng::Audio>().load("Sounds/button-main");
    }
}

void HomeButtonScript::down() {
    isMouseDown = true;
    if (auto* s = object().get<eng::AudioSource>(); s && s->clip) s->playOneShot(s->clip);
}

void HomeButtonScript::up() {
    if (!isMouseDown) return;
    isMouseDown = false;
    OnChangeScene(engine());
}

void HomeButtonScript::onPointerDown(const eng::PointerEvent&) { down(); }
void HomeButtonScript::onPointerUp(const eng::PointerEvent&) { up(); }
void HomeButtonScript::onPointerExit(const eng::PointerEvent&) { isMouseDown = false; }
void HomeButtonScript::onPointerDown2D(const eng::PointerEvent2D&) { down(); }
void HomeButtonScript::onPointerUp2D(const eng::PointerEvent2D&) { up(); }
void HomeButtonScript::onPointerExit2D(const eng::PointerEvent2D&) { isMouseDown = false; }
