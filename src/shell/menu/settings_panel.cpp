#include "shell/menu/settings_panel.h"

#include "ads/admob.h"
#include "ads/new_tarvelo_ads.h"
#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/render/shapes.h"
#include "localisation/multilanguage_manager.h"
#include "engine/input/input.h"
#include "shell/gate/gate_panel.h"
#include "shell/menu/ui_parts.h"
#include "shell/rest/play_time.h"
#include "shell/rest/played_page.h"

namespace {

using eng::Color;

const Color kDim = Color::rgba8(20, 24, 48, 190);
const Color kCard = Color::rgba8(255, 250, 240);
const Color kInk = Color::rgba8(43, 43, 60);
const Color kChosen = Color::rgba8(255, 196, 61);
const Color kChoice = Color::rgba8(214, 226, 255);
const Color kOn = Color::rgba8(120, 214, 140);
const Color kOff = Color::rgba8(226, 226, 232);

eng::Image* rounded(eng::Object* o, Color c, int radius = 30) {
    auto* img = o->add<eng::Image>();
    img->setSprite(eng::shapes::roundedRectSprite(4 * radius + 8, 4 * radius + 8, radius));
    img->setType(eng::ImageType::Sliced);
    img->setColor(c);
    return img;
}

std::string text(const std::string& id) {
    auto* m = Model::MultilanguageManager::instance.get();
    if (!m) return id;
    try {
        return m->getText(id);
    } catch (const std::exception&) {
        m->engine().log().error("Settings: no text \"" + id + "\"");
        return id;
    }
}

}  // namespace

bool GrownUpsSettings::musicOn(eng::Engine& engine) {
    if (auto* m = Model::MusicManager::instance.get()) return m->isEnabled();
    return engine.prefs().getInt(Model::MusicManager::MUSIC_KEY, 1) == 1;
}

bool GrownUpsSettings::adsOn(eng::Engine& engine) { return engine.prefs().getInt(Admob::NOADS_KEY, 0) != 1; }

void GrownUpsSettings::open() {
    object().setActive(true);
    refresh();
}

void GrownUpsSettings::close() { object().setActive(false); }

void GrownUpsSettings::setLanguage(int lang) {
    Model::MultilanguageManager::Init(engine());
    if (auto* m = Model::MultilanguageManager::instance.get()) m->changeLanguage(lang);
    refresh();
}

void GrownUpsSettings::toggleMusic() {
    bool on = !musicOn(engine());
    if (auto* m = Model::MusicManager::instance.get()) m->enabled(on);
    else engine().prefs().setInt(Model::MusicManager::MUSIC_KEY, on ? 1 : 0);
    refresh();
}

void GrownUpsSettings::turnAdsOff() {
    if (!adsOn(engine())) return;
    if (Admob* a = Admob::instance.get()) a->ActiveNoAds();
    else engine().prefs().setInt(Admob::NOADS_KEY, 1);
    // The more-apps button goes with the ads.
    if (NewTarveloAds* more = NewTarveloAds::instance.get()) more->hide();
    refresh();
}

void GrownUpsSettings::nextPlayTime() {
    shell::PlayTime::setLimitMinutes(engine(), shell::PlayTime::nextChoice(shell::PlayTime::limitMinutes(engine())));
    refresh();
}

void GrownUpsSettings::playMoreToday() {
    shell::PlayTime::allowMoreToday(engine());
    refresh();
}

void GrownUpsSettings::openPlayed() {
    if (!played) played = eng::Ref<PlayedPage>(shell::makePlayedPage(engine()));
    if (played) played->open();
}

void GrownUpsBackKey::update() {
    auto* input = engine().findSystem<eng::Input>();
    if (!input || !input->backPressed()) return;
    if (Model::ParentalControl* gate = shell::parentalGate(engine()); gate && gate->modalIsOpen) {
        gate->closeUnlockPanel();
        gate->object().setActive(false);
        return;
    }
    if (settings && settings->played && settings->played->object().activeSelf()) {
        settings->played->close();
        return;
    }
    if (settings && settings->object().activeSelf()) settings->close();
}

void GrownUpsSettings::refresh() {
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    for (int i = 0; i < 3; ++i)
        if (languageButtons[size_t(i)]) languageButtons[size_t(i)]->setColor(i == lang ? kChosen : kChoice);
    bool music = musicOn(engine()), ads = adsOn(engine());
    if (musicState) musicState->setText(text(music ? "settings_on" : "settings_off"));
    if (musicButton) musicButton->setColor(music ? kOn : kOff);
    if (adsState) adsState->setText(text(ads ? "settings_on" : "settings_off"));
    if (adsButton) adsButton->setColor(ads ? kOn : kOff);
    int limit = shell::PlayTime::limitMinutes(engine());
    if (playTimeState) {
        std::string pattern = text("played_minutes");
        size_t at = pattern.find("{0}");
        std::string minutes = at == std::string::npos ? std::to_string(limit) : pattern.replace(at, 3, std::to_string(limit));
        playTimeState->setText(limit == 0 ? text("settings_off") : minutes);
    }
    if (playTimeButton) playTimeButton->setColor(limit == 0 ? kOff : kOn);
    bool more = shell::PlayTime::restDue(engine());
    if (playMoreButton) playMoreButton->setActive(more);
    // "Played" alone sits in the middle.
    if (playedButton)
        if (auto* rt = playedButton->get<eng::RectTransform>()) rt->setAnchoredPosition({more ? -260.0f : 0.0f, 130});
}

GrownUpsSettings* makeSettingsPanel(eng::Engine& e) {
    using shell::ui::rect;
    Model::MultilanguageManager::Init(e);
    e.beginBuild();
    eng::Canvas* layer = shell::ui::overlay(e, "SettingsLayer", 31000);
    auto* clickSound = layer->object().add<eng::AudioSource>();
    clickSound->playOnAwake = false;
    auto clip = e.system<eng::Audio>().load("Sounds/button-config");
    auto click = [&](eng::Object* o) {
        auto* s = o->add<shell::ui::PressSound>();
        s->clip = clip;
        s->source = eng::Ref<eng::AudioSource>(clickSound);
    };
    eng::Object* panel = &shell::ui::fill(e, &layer->object(), "SettingsPanel")->object();
    shell::ui::image(panel, "", kDim);
    auto* settings = panel->add<GrownUpsSettings>();
    eng::Ref<GrownUpsSettings> self(settings);

    eng::Object* card = &rect(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {1240, 1010})->object();
    rounded(card, kCard, 48);
    card->add<shell::ui::FitInParent>();
    shell::ui::localized(&rect(e, card, "Title", {0.5f, 1}, {0, -80}, {900, 100})->object(), "settings_title", 70, kInk,
                         eng::TextAnchor::MiddleCenter, true);

    auto rowLabel = [&](const char* name, const char* id, float y) {
        shell::ui::localized(&rect(e, card, name, {0, 1}, {230, y}, {360, 110})->object(), id, 50, kInk,
                             eng::TextAnchor::MiddleLeft, true);
    };
    rowLabel("LanguageLabel", "settings_language", -210);
    const char* langIds[3] = {"language_english", "language_spanish", "language_portuguese"};
    for (int i = 0; i < 3; ++i) {
        eng::Object* b = &rect(e, card, std::string("Language") + std::to_string(i), {0, 1}, {540 + float(i) * 250, -210},
                               {230, 110})->object();
        settings->languageButtons[size_t(i)] = eng::Ref<eng::Image>(rounded(b, kChoice));
        shell::ui::localized(&shell::ui::fill(e, b, "Label")->object(), langIds[i], 40, kInk);
        shell::ui::button(b, 0.94f)->onClick().add([self, i] {
            if (self) self->setLanguage(i);
        });
        click(b);
    }

    rowLabel("MusicLabel", "settings_music", -350);
    eng::Object* music = &rect(e, card, "Music", {0, 1}, {790, -350}, {300, 110})->object();
    settings->musicButton = eng::Ref<eng::Image>(rounded(music, kOn));
    settings->musicState = eng::Ref<eng::Text>(shell::ui::label(&shell::ui::fill(e, music, "State")->object(), "", 46, kInk,
                                                                 eng::TextAnchor::MiddleCenter, true));
    shell::ui::button(music, 0.94f)->onClick().add([self] {
        if (self) self->toggleMusic();
    });
    click(music);

    rowLabel("AdsLabel", "settings_ads", -490);
    eng::Object* ads = &rect(e, card, "Ads", {0, 1}, {790, -490}, {300, 110})->object();
    settings->adsButton = eng::Ref<eng::Image>(rounded(ads, kOn));
    settings->adsState = eng::Ref<eng::Text>(shell::ui::label(&shell::ui::fill(e, ads, "State")->object(), "", 46, kInk,
                                                               eng::TextAnchor::MiddleCenter, true));
    shell::ui::button(ads, 0.94f)->onClick().add([self] {
        if (self) self->turnAdsOff();
    });
    click(ads);

    rowLabel("PlayTimeLabel", "settings_play_time", -630);
    eng::Object* playTime = &rect(e, card, "PlayTime", {0, 1}, {790, -630}, {300, 110})->object();
    settings->playTimeButton = eng::Ref<eng::Image>(rounded(playTime, kOff));
    settings->playTimeState = eng::Ref<eng::Text>(shell::ui::label(&shell::ui::fill(e, playTime, "State")->object(), "", 46,
                                                                    kInk, eng::TextAnchor::MiddleCenter, true));
    shell::ui::button(playTime, 0.94f)->onClick().add([self] {
        if (self) self->nextPlayTime();
    });
    click(playTime);

    eng::Object* playedButton = &rect(e, card, "Played", {0.5f, 0}, {-260, 130}, {440, 120})->object();
    rounded(playedButton, kChoice);
    shell::ui::localized(&shell::ui::fill(e, playedButton, "Label")->object(), "settings_played", 46, kInk,
                         eng::TextAnchor::MiddleCenter, true);
    shell::ui::button(playedButton, 0.94f)->onClick().add([self] {
        if (self) self->openPlayed();
    });
    click(playedButton);

    eng::Object* more = &rect(e, card, "PlayMore", {0.5f, 0}, {260, 130}, {440, 120})->object();
    rounded(more, kChosen);
    shell::ui::localized(&shell::ui::fill(e, more, "Label")->object(), "settings_play_more", 42, kInk,
                         eng::TextAnchor::MiddleCenter, true);
    shell::ui::button(more, 0.94f)->onClick().add([self] {
        if (self) self->playMoreToday();
    });
    click(more);
    settings->playMoreButton = eng::Ref<eng::Object>(more);
    settings->playedButton = eng::Ref<eng::Object>(playedButton);

    eng::Object* close = &rect(e, card, "Close", {1, 1}, {-60, -60}, {100, 100})->object();
    shell::ui::image(close, "Pictures/UI/close");
    shell::ui::button(close)->onClick().add([self] {
        if (self) self->close();
    });
    click(close);

    panel->setActive(false);
    e.endBuild();
    return settings;
}
