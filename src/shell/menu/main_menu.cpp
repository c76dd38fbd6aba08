#include "shell/menu/main_menu.h"

#include <algorithm>
#include <cmath>

#include "ads/native_ad_initializer.h"
#include "ads/new_tarvelo_ads.h"
#include "engine/services/device.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "shell/loading/game_loading_screen.h"

namespace {

struct MenuRunState : eng::Subsystem {
    explicit MenuRunState(eng::Engine&) {}
    bool InGame = false;
    int index = 0;
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

}  // namespace

// ---- WelcomeMenu ----

bool& WelcomeMenu::InGame(eng::Engine& engine) { return engine.system<MenuRunState>().InGame; }
int& WelcomeMenu::index(eng::Engine& engine) { return engine.system<MenuRunState>().index; }

int WelcomeMenu::voiceIndex(const std::string& deviceLanguage) {
    if (deviceLanguage == "pt") return 2;
    if (deviceLanguage == "es") return 1;
    return 0;
}

void WelcomeMenu::awake() {
    TouchHandlerExtended::Init(engine());
    canMove = false;
    canChain = false;
    timeElpse = 0;
    if (!InGame(engine())) {
        language = engine().system<eng::Device>().language();
        index(engine()) = voiceIndex(language);
    }
    // The greeting speaks the app's language: the one a grown-up chose, else the one chosen from
    // the device at the first launch (the same as the device's for a new install).
    if (auto* m = Model::MultilanguageManager::instance.get()) index(engine()) = m->LANG;
    eng::Ref<WelcomeMenu> self(this);
    subscription_ = NewTarveloAds::OnFinisLoading(engine()).add([self] {
        if (self) self->OnFinishLoading();
    });
    audioMain = object().get<eng::AudioSource>();
}

void WelcomeMenu::start() {
    // The icons and the greeting do not wait for the more-apps list: its downloads may take their
    // time-out each on a slow network, and the panel fills in by itself when the list is ready.
    OnFinishLoading();
}

void WelcomeMenu::onDestroy() {
    if (subscription_) NewTarveloAds::OnFinisLoading(engine()).remove(subscription_);
    subscription_ = 0;
}

void WelcomeMenu::OnFinishLoading() {
    // Once per menu entry, however often the panel reports.
    if (welcomed_) return;
    welcomed_ = true;
    startRoutine(welcome(), "welcome");
}

float WelcomeMenu::playVoice(const std::vector<std::shared_ptr<eng::AudioClip>>& clips) {
    int i = index(engine());
    if (i < 0 || size_t(i) >= clips.size() || !clips[size_t(i)]) return 0;
    if (eng::AudioSource* s = audioMain.get()) {
        s->stop();
        s->clip = clips[size_t(i)];
        s->play();
    }
    return float(clips[size_t(i)]->length());
}

eng::Routine WelcomeMenu::welcome() {
    // One frame, so that the interface is laid out for this screen before the sweep takes its
    // far point.
    co_await eng::nextFrame();
    if (auto* m = Model::MultilanguageManager::instance.get()) index(engine()) = m->LANG;
    if (InGame(engine())) {
        canMove = true;
    } else {
        if (audioMain && Magic) audioMain->playOneShot(Magic);
        for (size_t i = 0; i < Icons.size(); ++i) {
            eng::Object* icon = Icons[i].get();
            if (!icon) continue;
            icon->setLocalScale(0.0f);
            eng::tween::scaleTo(icon, 1.0f, POP_TIME).setDelay(POP_STAGGER * float(i)).setEase(eng::Ease::OutBack);
        }
        eng::Ref<WelcomeMenu> self(this);
        if (IconsGrid && PosAnimEnd) {
            // A page asked for during the sweep follows it, as one asked for during a page move.
            eng::tween::moveX(IconsGrid.get(), PosAnimEnd->position().x, SWEEP_TIME)
                .setDelay(SWEEP_DELAY)
                .setLoops(2, eng::LoopType::Yoyo)
                .setEase(eng::Ease::InOutSine)
                .onComplete([self] {
                    if (self) self->moveEnded();
                });
        } else {
            canMove = true;
        }
        InGame(engine()) = true;
    }
    float wait = playVoice(Welcomes);
    co_await eng::seconds(wait);
    playVoice(Instru);
}

void WelcomeMenu::gridLimits(float& left, float& right) {
    left = -1e30f;
    right = 1e30f;
    eng::RectTransform* content = scroll ? scroll->content() : nullptr;
    eng::RectTransform* view = scroll ? scroll->viewport() : nullptr;
    if (!content || !view) return;
    eng::Vec3 c[4], v[4];
    content->worldCorners(c);
    view->worldCorners(v);
    float cx0 = std::min(c[0].x, c[2].x), cx1 = std::max(c[0].x, c[2].x);
    float vx0 = std::min(v[0].x, v[2].x), vx1 = std::max(v[0].x, v[2].x);
    if (cx1 - cx0 <= vx1 - vx0) {
        // Short content sits at the left of the view, as the scroll view keeps it.
        left = right = vx0 - cx0;
        return;
    }
    left = vx1 - cx1;
    right = vx0 - cx0;
}

void WelcomeMenu::MoveGrid(int x) {
    float t = float(engine().time().time);
    if (!canMove) {
        // A request during a move: dropped right after its start, remembered later on.
        if (t - timeElpse > TimeToChain) {
            canChain = true;
            chainValue = x;
        }
        return;
    }
    timeElpse = t;
    if (scroll) scroll->stopMovement();
    if (audioMain && Scroll) audioMain->playOneShot(Scroll, SCROLL_VOLUME);
    canMove = false;
    eng::Ref<WelcomeMenu> self(this);
    auto ended = [self] {
        if (self) self->moveEnded();
    };
    eng::Object* grid = IconsGrid.get();
    if (!grid) {
        invoke("pageEnd", PAGE_TIME, ended);
        return;
    }
    // A page never leaves the icons behind: at an end of the grid it moves as far as there is
    // more, and with nothing more it nudges and comes back.
    float left, right;
    gridLimits(left, right);
    float dx = std::clamp(float(x) * pageStep, left, right);
    if (std::fabs(dx) < 0.01f && x != 0) {
        float nudge = x > 0 ? 0.35f : -0.35f;
        eng::tween::moveX(grid, grid->position().x + nudge, PAGE_TIME * 0.5f)
            .setLoops(2, eng::LoopType::Yoyo)
            .setEase(eng::Ease::OutQuad)
            .onComplete(ended);
        return;
    }
    eng::tween::moveX(grid, grid->position().x + dx, PAGE_TIME).setEase(eng::Ease::OutCubic).onComplete(ended);
}

void WelcomeMenu::moveEnded() {
    canMove = true;
    if (canChain) {
        canChain = false;
        MoveGrid(chainValue);
    }
}

// ---- GameIconUI ----

std::string GameIconUI::sceneOf(const std::string& iconName) {
    auto parts = split(iconName, '-');
    return parts.size() >= 3 ? parts[1] + parts[2] : std::string();
}

void GameIconUI::tap() {
    auto parts = split(object().name, '-');
    if (parts.size() < 3) {
        engine().log().error("GameIconUI: the icon \"" + object().name + "\" names no game and suffix");
        return;
    }
    const std::string& game = parts[1];
    const std::string& suffix = parts[2];
    if (NativeAdInitializer* native = NativeAdInitializer::instance.get())
        native->startRoutine(native->ToggleNative(true), "ToggleNative");
    if (TarveloAnalytics* analytics = TarveloAnalytics::instance.get())
        analytics->SetPlayingGame(game, float(engine().time().time));
    eng::Object* holder = engine().find(GameLoadingScreen::OBJECT_NAME);
    if (GameLoadingScreen* loading = holder ? holder->get<GameLoadingScreen>() : nullptr)
        loading->doTransitionToMg(game + suffix);
}

// ---- MainMenuUI ----

void MainMenuUI::awake() {
    if (!iconGrid) iconGrid = engine().find(GRID_NAME);
    audioSource = object().get<eng::AudioSource>();
    if (audioSource) audioSource->pitch = 1;
}

void MainMenuUI::IconInitSize() {
    if (!iconGrid) iconGrid = engine().find(GRID_NAME);
    if (!iconGrid) return;
    for (eng::Object* icon : iconGrid->children()) icon->setLocalScale(0.0f);
}
