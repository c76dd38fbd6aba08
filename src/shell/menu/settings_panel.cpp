#include "shell/menu/settings_panel.h"

#include "ads/admob.h"
#include "ads/new_tarvelo_ads.h"
#include "audio/music_manager.h"
#include "engine/audio/audio.h"
#include "engine/render/shapes.h"
#include "localisation/multilanguage_manager.h"
#include "shell/menu/ui_parts.h"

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

void GrownUpsSettings::refresh() {
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    for (int i = 0; i < 3; ++i)
        if (languageButtons[size_t(i)]) languageButtons[size_t(i)]->setColor(i == lang ? kChosen : kChoice);
    bool music = musicOn(engine()), ads = adsOn(engine());
    if (musicState) musicState->setText(text(music ? "settings_on" : "settings_off"));
    if (musicButton) musicButton->setColor(music ? kOn : kOff);
    if (adsState) adsState->setText(text(ads ? "settings_on" : "settings_off"));
    if (adsButton) adsButton->setColor(ads ? kOn : kOff);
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

    eng::Object* card = &rect(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {1240, 740})->object();
    rounded(card, kCard, 48);
    card->add<shell::ui::FitInParent>();
    shell::ui::localized(&rect(e, card, "Title", {0.5f, 1}, {0, -80}, {900, 100})->object(), "settings_title", 70, kInk,
                         eng::TextAnchor::MiddleCenter, true);

    auto rowLabel = [&](const char* name, const char* id, float y) {
        shell::ui::localized(&rect(e, card, name, {0, 1}, {230, y}, {360, 110})->object(), id, 50, kInk,
                             eng::TextAnchor::MiddleLeft, true);
    };
    rowLabel("LanguageLabel", "settings_language", -230);
    const char* langIds[3] = {"language_english", "language_spanish", "language_portuguese"};
    for (int i = 0; i < 3; ++i) {
        eng::Object* b = &rect(e, card, std::string("Language") + std::to_string(i), {0, 1}, {540 + float(i) * 250, -230},
                               {230, 110})->object();
        settings->languageButtons[size_t(i)] = eng::Ref<eng::Image>(rounded(b, kChoice));
        shell::ui::localized(&shell::ui::fill(e, b, "Label")->object(), langIds[i], 40, kInk);
        shell::ui::button(b, 0.94f)->onClick().add([self, i] {
            if (self) self->setLanguage(i);
        });
        click(b);
    }

    rowLabel("MusicLabel", "settings_music", -390);
    eng::Object* music = &rect(e, card, "Music", {0, 1}, {790, -390}, {300, 110})->object();
    settings->musicButton = eng::Ref<eng::Image>(rounded(music, kOn));
    settings->musicState = eng::Ref<eng::Text>(shell::ui::label(&shell::ui::fill(e, music, "State")->object(), "", 46, kInk,
                                                                 eng::TextAnchor::MiddleCenter, true));
    shell::ui::button(music, 0.94f)->onClick().add([self] {
        if (self) self->toggleMusic();
    });
    click(music);

    rowLabel("AdsLabel", "settings_ads", -550);
    eng::Object* ads = &rect(e, card, "Ads", {0, 1}, {790, -550}, {300, 110})->object();
    settings->adsButton = eng::Ref<eng::Image>(rounded(ads, kOn));
    settings->adsState = eng::Ref<eng::Text>(shell::ui::label(&shell::ui::fill(e, ads, "State")->object(), "", 46, kInk,
                                                               eng::TextAnchor::MiddleCenter, true));
    shell::ui::button(ads, 0.94f)->onClick().add([self] {
        if (self) self->turnAdsOff();
    });
    click(ads);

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
