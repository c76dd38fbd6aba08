#include "shell/rest/played_page.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>

#include "engine/audio/audio.h"
#include "engine/render/shapes.h"
#include "localisation/multilanguage_manager.h"
#include "shell/menu/menu_icons.h"
#include "shell/menu/ui_parts.h"

namespace shell {

namespace {

using eng::Color;

const Color kDim = Color::rgba8(20, 24, 48, 200);
const Color kCard = Color::rgba8(255, 250, 240);
const Color kInk = Color::rgba8(43, 43, 60);
const Color kSoft = Color::rgba8(110, 110, 130);
const Color kBar = Color::rgba8(123, 108, 246);
const Color kToday = Color::rgba8(255, 159, 67);
const Color kTrack = Color::rgba8(232, 228, 245);

std::string text(eng::Engine& e, const std::string& id, const std::string& fallback) {
    auto* m = Model::MultilanguageManager::instance.get();
    if (!m) return fallback;
    try {
        return m->getText(id);
    } catch (const std::exception&) {
        e.log().error("Played page: no text \"" + id + "\"");
        return fallback;
    }
}

std::string minutesText(eng::Engine& e, int seconds) {
    std::string pattern = text(e, "played_minutes", "{0} min");
    std::string n = std::to_string(shownMinutes(seconds));
    size_t at = pattern.find("{0}");
    return at == std::string::npos ? n + " " + pattern : pattern.replace(at, 3, n);
}

eng::Image* rounded(eng::Object* o, Color c, int radius) {
    auto* img = o->add<eng::Image>();
    img->setSprite(eng::shapes::roundedRectSprite(4 * radius + 8, 4 * radius + 8, radius));
    img->setType(eng::ImageType::Sliced);
    img->setColor(c);
    return img;
}

}  // namespace

int shownMinutes(int seconds) { return seconds <= 0 ? 0 : std::max(1, (seconds + 30) / 60); }

PlayedFigures playedFigures(UsageRecord& record, int64_t today) {
    PlayedFigures f;
    std::map<std::string, PlayedRow> rows;
    for (int i = PlayedFigures::DAYS - 1; i >= 0; --i) {
        int64_t day = today - i;
        f.days.push_back(day);
        int total = 0;
        for (auto& [game, s] : record.secondsByGame(day)) {
            PlayedRow& r = rows[game];
            r.game = game;
            r.weekSeconds += s;
            if (day == today) r.todaySeconds += s;
            total += s;
        }
        f.daySeconds.push_back(total);
    }
    for (auto& [game, r] : rows)
        if (r.weekSeconds > 0) f.rows.push_back(r);
    std::stable_sort(f.rows.begin(), f.rows.end(), [](const PlayedRow& a, const PlayedRow& b) {
        return a.weekSeconds != b.weekSeconds ? a.weekSeconds > b.weekSeconds : a.game < b.game;
    });
    return f;
}

std::string gameTitle(eng::Engine& engine, const std::string& game) {
    auto* m = Model::MultilanguageManager::instance.get();
    if (m) {
        try {
            return m->getText("game_name_" + game);
        } catch (const std::exception&) {
        }
    }
    // "CarRace" reads "Car Race": readable, and the log says which text is missing.
    std::string out;
    for (size_t i = 0; i < game.size(); ++i) {
        char c = game[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
            (std::islower(static_cast<unsigned char>(game[i - 1])) ||
             (i + 1 < game.size() && std::islower(static_cast<unsigned char>(game[i + 1])))))
            out += ' ';
        out += c;
    }
    engine.log().warning("Played page: no text \"game_name_" + game + "\"; showing \"" + out + "\"");
    return out;
}

}  // namespace shell

void PlayedPage::open() {
    object().setActive(true);
    refresh();
}

void PlayedPage::close() { object().setActive(false); }

void PlayedPage::refresh() {
    using namespace shell;
    using shell::ui::rect;
    eng::Engine& e = engine();
    eng::Object* holder = content.get();
    if (!holder) return;
    std::vector<eng::Object*> old(holder->children().begin(), holder->children().end());
    for (eng::Object* c : old) e.destroyImmediate(c);
    UsageRecord& record = UsageRecord::get(e);
    shell::PlayedFigures f = shell::playedFigures(record, record.today());
    e.beginBuild();

    // The week as bars, today on the right.
    shell::ui::localized(&rect(e, holder, "WeekTitle", {0, 1}, {420, -190}, {700, 70})->object(), "played_week", 46, kInk,
                         eng::TextAnchor::MiddleCenter, true);
    int most = std::max(60, *std::max_element(f.daySeconds.begin(), f.daySeconds.end()));
    const float barTop = -300, barHeight = 380, barWidth = 70, barGap = 28;
    for (int i = 0; i < shell::PlayedFigures::DAYS; ++i) {
        float x = 110 + float(i) * (barWidth + barGap);
        bool today = i == shell::PlayedFigures::DAYS - 1;
        eng::Object* track = &rect(e, holder, "Day" + std::to_string(i), {0, 1}, {x, barTop - barHeight / 2},
                                   {barWidth, barHeight})->object();
        rounded(track, kTrack, 16)->setRaycastTarget(false);
        float h = barHeight * float(f.daySeconds[size_t(i)]) / float(most);
        if (h > 0.5f) {
            eng::Object* bar = &rect(e, track, "Bar", {0.5f, 0}, {0, std::max(h, 24.0f) / 2}, {barWidth, std::max(h, 24.0f)})->object();
            rounded(bar, today ? kToday : kBar, 16)->setRaycastTarget(false);
        }
        shell::ui::label(&rect(e, track, "Minutes", {0.5f, 1}, {0, 30}, {150, 50})->object(),
                         std::to_string(shell::shownMinutes(f.daySeconds[size_t(i)])), 34, kInk,
                         eng::TextAnchor::MiddleCenter, true);
        // Day of the month under each bar; "Today" under the last.
        int64_t wall = f.days[size_t(i)] * 86400 + 43200;
        std::time_t t = std::time_t(wall);
        std::tm tm{};
#if defined(_WIN32)
        gmtime_s(&tm, &t);
#else
        gmtime_r(&t, &tm);
#endif
        std::string below = today ? shell::ui::textOr(e, "played_today", "Today") : std::to_string(tm.tm_mday);
        shell::ui::label(&rect(e, track, "Date", {0.5f, 0}, {0, -34}, {160, 50})->object(), below, today ? 30 : 34,
                         today ? kToday : kSoft, eng::TextAnchor::MiddleCenter, today);
    }
    shell::ui::label(&rect(e, holder, "MinutesNote", {0, 1}, {420, -790}, {700, 50})->object(),
                     shell::ui::textOr(e, "played_minutes_a_day", "minutes a day"), 30, kSoft);

    // Minutes per game, longest first.
    const float listX = 1180;
    if (f.empty()) {
        shell::ui::localized(&rect(e, holder, "Nothing", {0, 1}, {listX, -480}, {760, 300})->object(), "played_nothing", 48,
                             kSoft, eng::TextAnchor::MiddleCenter, false);
    } else {
        shell::ui::localized(&rect(e, holder, "TodayHeader", {0, 1}, {listX + 150, -190}, {190, 60})->object(), "played_today",
                             34, kSoft, eng::TextAnchor::MiddleCenter, true);
        shell::ui::localized(&rect(e, holder, "WeekHeader", {0, 1}, {listX + 340, -190}, {190, 60})->object(), "played_7_days",
                             34, kSoft, eng::TextAnchor::MiddleCenter, true);
        size_t shown = std::min<size_t>(f.rows.size(), 7);
        for (size_t k = 0; k < shown; ++k) {
            const shell::PlayedRow& r = f.rows[k];
            float y = -270 - float(k) * 88;
            eng::Object* row = &rect(e, holder, "Row" + std::to_string(k), {0, 1}, {listX, y}, {860, 80})->object();
            eng::Object* icon = &rect(e, row, "Icon", {0, 0.5f}, {40, 0}, {72, 72})->object();
            std::string picture = shell::iconPicture(r.game);
            shell::ui::image(icon, e.resources().exists(picture, {".png"}) ? picture : "Pictures/UI/play")->setRaycastTarget(false);
            shell::ui::label(&rect(e, row, "Name", {0, 0.5f}, {250, 0}, {320, 72})->object(), shell::gameTitle(e, r.game), 36,
                             kInk, eng::TextAnchor::MiddleLeft, true);
            shell::ui::label(&rect(e, row, "Today", {0, 0.5f}, {580, 0}, {190, 72})->object(),
                             r.todaySeconds > 0 ? minutesText(e, r.todaySeconds) : "-", 34, kInk);
            shell::ui::label(&rect(e, row, "Week", {0, 0.5f}, {770, 0}, {190, 72})->object(), minutesText(e, r.weekSeconds), 34,
                             kInk);
        }
    }
    e.endBuild();
}

namespace shell {

PlayedPage* makePlayedPage(eng::Engine& e) {
    Model::MultilanguageManager::Init(e);
    e.beginBuild();
    eng::Canvas* layer = ui::overlay(e, "PlayedLayer", 31500);
    eng::Object* panel = &ui::fill(e, &layer->object(), "PlayedPanel")->object();
    ui::image(panel, "", kDim);
    auto* page = panel->add<PlayedPage>();
    eng::Object* card = &ui::rect(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {1720, 960})->object();
    rounded(card, kCard, 48);
    card->add<ui::FitInParent>();
    ui::localized(&ui::rect(e, card, "Title", {0.5f, 1}, {0, -80}, {900, 100})->object(), "played_title", 66, kInk,
                  eng::TextAnchor::MiddleCenter, true);
    eng::Object* holder = &ui::fill(e, card, "Content")->object();
    page->content = eng::Ref<eng::Object>(holder);
    eng::Object* close = &ui::rect(e, card, "Close", {1, 1}, {-60, -60}, {100, 100})->object();
    ui::image(close, "Pictures/UI/close");
    eng::Ref<PlayedPage> self(page);
    ui::button(close)->onClick().add([self] {
        if (self) self->close();
    });
    auto* source = layer->object().add<eng::AudioSource>();
    source->playOnAwake = false;
    auto* s = close->add<ui::PressSound>();
    s->clip = e.system<eng::Audio>().load("Sounds/button-config");
    s->source = eng::Ref<eng::AudioSource>(source);
    panel->setActive(false);
    e.endBuild();
    return page;
}

}  // namespace shell
