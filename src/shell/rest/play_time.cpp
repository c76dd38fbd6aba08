#include "shell/rest/play_time.h"

#include <algorithm>

#include "analytics/tarvelo_analytics.h"
#include "analytics/usage_record.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"

namespace shell {

int PlayTime::limitMinutes(eng::Engine& engine) {
    int v = engine.prefs().getInt(LIMIT_KEY, 0);
    if (std::find(CHOICES.begin(), CHOICES.end(), v) == CHOICES.end()) {
        engine.log().warning("Play time: stored limit " + std::to_string(v) + " is not a choice; no limit");
        engine.prefs().setInt(LIMIT_KEY, 0);  // said once, not at every check
        return 0;
    }
    return v;
}

void PlayTime::setLimitMinutes(eng::Engine& engine, int minutes) {
    if (std::find(CHOICES.begin(), CHOICES.end(), minutes) == CHOICES.end()) minutes = 0;
    engine.prefs().setInt(LIMIT_KEY, minutes);
}

int PlayTime::nextChoice(int minutes) {
    auto it = std::find(CHOICES.begin(), CHOICES.end(), minutes);
    if (it == CHOICES.end() || ++it == CHOICES.end()) return CHOICES.front();
    return *it;
}

float PlayTime::secondsToday(eng::Engine& engine) {
    UsageRecord& record = UsageRecord::get(engine);
    float s = float(record.secondsOn(record.today()));
    if (TarveloAnalytics* a = TarveloAnalytics::instance.get()) s += a->currentGameSeconds();
    return s;
}

bool PlayTime::allowedToday(eng::Engine& engine) {
    return engine.prefs().has(FREE_DAY_KEY) &&
           int64_t(engine.prefs().getInt(FREE_DAY_KEY, -1)) == UsageRecord::get(engine).today();
}

void PlayTime::allowMoreToday(eng::Engine& engine) {
    engine.prefs().setInt(FREE_DAY_KEY, int(UsageRecord::get(engine).today()));
}

bool PlayTime::restDue(eng::Engine& engine) {
    int limit = limitMinutes(engine);
    if (limit <= 0 || allowedToday(engine)) return false;
    return secondsToday(engine) >= float(limit) * 60.0f;
}

void PlayTimeGuard::Init(eng::Engine& engine) {
    if (engine.findComponent<PlayTimeGuard>()) return;
    eng::Object* o = engine.create("[PlayTime]");
    o->keepAcrossScenes();
    o->add<PlayTimeGuard>();
}

bool PlayTimeGuard::wantsFrames() const { return engine().activeSceneIndex() > GameLoadingScreen::MENU_SCENE; }

void PlayTimeGuard::update() {
    // Once a second is enough for a limit counted in minutes.
    double t = engine().time().unscaledTime;
    if (t < nextCheck_) return;
    nextCheck_ = t + 1.0;
    // Only inside a minigame: the menu shows the rest screen by itself.
    if (engine().activeSceneIndex() <= GameLoadingScreen::MENU_SCENE) return;
    TarveloAnalytics* a = TarveloAnalytics::instance.get();
    if (!a || a->currentGameSeconds() <= 0) return;
    if (GameLoadingScreen* l = GameLoadingScreen::myGameLoadingScreen.get(); l && l->onTransition) return;
    if (!PlayTime::restDue(engine())) return;
    engine().log().info("Play time: the day's limit is reached; time for a rest");
    HomeButtonScript::OnChangeScene(engine());
    // The way to a rest shows no full-screen ad.
    HomeButtonScript::showingInterstitial(engine()) = false;
}

}  // namespace shell
