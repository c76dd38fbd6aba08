#include "analytics/tarvelo_analytics.h"

#include "analytics/usage_record.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

template <class T>
std::string shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void TarveloAnalytics::Init(eng::Engine& engine) {
    if (instance) return;
    engine.create(OBJECT_NAME)->add<TarveloAnalytics>();
}

void TarveloAnalytics::AddDebugLog(eng::Engine& engine, const std::string& log) { engine.log().info(log); }

void TarveloAnalytics::awake() {
    if (instance) return;  // a later copy: it removes itself on its first frame
    for (MainMenuIcons* menu : engine().findComponents<MainMenuIcons>()) {
        mainMenuUI = eng::Ref<eng::Component>(dynamic_cast<eng::Component*>(menu));
        menu->IconInitSize();
        break;
    }
    std::string name;
    for (char c : std::string(PRODUCT_NAME))
        if (c != ' ') name += char(std::tolower(static_cast<unsigned char>(c)));
    menu_orden_tag = "menu_order_" + name;
    AddDebugLog(engine(), "----------------------------*** " + menu_orden_tag);
}

void TarveloAnalytics::start() {
    object().keepAcrossScenes();
    if (!instance) instance = this;
    else if (instance.get() != this) engine().destroy(&object());
}

void TarveloAnalytics::SetPlayingGame(const std::string& minigameName, float initTime) {
    playingMinigame = minigameName;
    playing_ = true;
    inGame_ = true;
    playInitTime = initTime - 0.3f;
    AddDebugLog(engine(), "Starting playing " + minigameName + " at " + shortest(initTime));
}

int TarveloAnalytics::SavePlayedTime() {
    double now = engine().time().time;
    int d = int(std::trunc(now - double(playInitTime)));
    nlohmann::json values = {{"name", playing_ ? nlohmann::json(playingMinigame) : nlohmann::json()},
                             {"time-" + playingMinigame, d}};
    engine().system<eng::Analytics>().customEvent("minigame", values);
    // The grown-ups' own record on the device: what was played, when and how long.
    if (inGame_) UsageRecord::get(engine()).add(playingMinigame, d);
    inGame_ = false;
    return d;
}

float TarveloAnalytics::currentGameSeconds() const {
    return inGame_ ? std::max(0.0f, float(engine().time().time) - playInitTime) : 0.0f;
}

void TarveloAnalytics::PushCustonEvent(const std::string& eventName,
                                       const std::vector<eng::AnalyticsParameter>& eventParams) {
    engine().system<eng::Analytics>().logEvent(eventName, eventParams);
    AddDebugLog(engine(), "Pushing event: " + eventName);
}

void TarveloAnalytics::onDestroy() {
    // The live instance goes only when the app quits: that is the end of the session.
    if (instance.get() != this || quitReported_) return;
    quitReported_ = true;
    // Quitting inside a minigame: its time still counts for the day.
    if (inGame_) UsageRecord::get(engine()).add(playingMinigame, int(currentGameSeconds()));
    inGame_ = false;
    float time = float(engine().time().unscaledTime);  // seconds since start, as a float clock reads
    PushCustonEvent("session", {{"time", double(time)},
                                {"interstitial-count", int64_t(interstitialCount)},
                                {"played-count", int64_t(playedGamesCount)}});
    AddDebugLog(engine(), "Session\nTime: " + shortest(time) + "\nInterstitialCount:" + std::to_string(interstitialCount) +
                              "\nPlayedGamesCount: " + std::to_string(playedGamesCount));
}
