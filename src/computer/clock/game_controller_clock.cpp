#include "computer/clock/game_controller_clock.h"

#include <algorithm>

#include "computer/clock/alarm_clock.h"
#include "computer/game_ui.h"
#include "computer/keyboard_games.h"
#include "engine/audio/source.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween/tween.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"

using computer::voice;
using Clip = std::shared_ptr<eng::AudioClip>;

void GameControllerClock::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioMy = object().get<eng::AudioSource>();
}

// The scene's references are set after creation: the game starts on its first frame.
void GameControllerClock::start() { Init(); }

GameControllerClock::Target GameControllerClock::targetFrom(int hour, int drawn) {
    int t = hour + drawn;
    if (t > 24) t = 2;
    if (t == 13) t = 14;
    if (t > 12) return {t, t - 12, t <= 19 ? SoundsLangManager::AUDIO_INST_IN_THE_AFTERNOON : SoundsLangManager::AUDIO_INST_AT_NIGHT};
    return {t, t, t == 12 ? SoundsLangManager::AUDIO_INST_IN_THE_AFTERNOON : SoundsLangManager::AUDIO_INST_IN_THE_MORNING};
}

std::string GameControllerClock::passingText(int displayHour, int minutes, int hourADD) {
    return std::string(displayHour < 10 ? "0" : "") + std::to_string(displayHour) + ":" + (minutes < 10 ? "0" : "") +
           std::to_string(minutes) + " " + (isAM(hourADD) ? " AM" : " PM");
}

std::string GameControllerClock::fullHourText(int displayHour, int hourADD) {
    return std::string(displayHour < 10 ? "0" : "") + std::to_string(displayHour) + ":00" + (isAM(hourADD) ? " AM" : " PM");
}

void GameControllerClock::Init() {
    object().setActive(true);
    if (gameUI) {
        gameUI->selectDevice(GameUI::Device::Screen);
        gameUI->selectKeyBoard(GameUI::Keyboard::None);
    }
    if (moon) moon->setActive(false);
    if (sun) sun->setActive(true);
    if (ring) ring->play("normal");
    hour = 6;
    newGameClock();
    startRoutine(showHelpGameClock(), "showHelpGameClock");
    minutesADD = 0;
    hourADD = 6;
    displayHour = 6;
    if (digitalClock) digitalClock->setText(std::string("0") + "6" + ":" + "0" + "0 AM");
    if (sun) sun->setLocalPosition(originSun);
}

eng::Routine GameControllerClock::showHelpGameClock() {
    co_await eng::seconds(2);
    if (littleHandGameClock) littleHandGameClock->setActive(true);
}

void GameControllerClock::newGameClock() {
    Target t = targetFrom(int(hour), engine().random().range(3, 5));
    finalHour = t.finalHour;
    hourObjective = t.hourObjective;
    DayPeriod = t.dayPeriod;
    minutesADD = 0;
    if (button) button->setActive(false);
    if (ArrowButton) ArrowButton->setActive(false);
    if (particleSystemClock) particleSystemClock->object().setActive(false);
    clockIsActive = false;
    startRoutine(questionGameClock(), "questionGameClock");
}

Clip GameControllerClock::hourClip() const {
    // Hours are feminine in Portuguese ("duas"): the hour 2 has a line of its own.
    if (hourObjective == 2) {
        int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
        if (lang >= 0 && lang <= 2 && hourTwo[lang]) return hourTwo[lang];
    }
    int n = hourObjective;
    return voice([&](auto& s) { return s.getSoundNumbers(n); });
}

eng::Routine GameControllerClock::questionGameClock() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_SET_CLOCK); }));
    co_await eng::seconds(wait);
    wait = playAudioClip(hourClip());
    co_await eng::seconds(wait);
    int period = DayPeriod;
    wait = playAudioClip(voice([&](auto& s) { return s.getSoundInstructions(period); }));
    co_await eng::seconds(wait);
    if (button) button->setActive(true);
    if (ArrowButton) ArrowButton->setActive(true);
    clockIsActive = true;
    stopAllRoutines();
    startRoutine(requestionGameClock(), "requestionGameClock");
}

eng::Routine GameControllerClock::requestionGameClock() {
    co_await eng::seconds(REQUESTION_WAIT);
    startRoutine(questionGameClock(), "questionGameClock");
}

void GameControllerClock::addOneHour() {
    if (!clockIsActive) return;
    stopRoutines("requestionGameClock");
    startRoutine(addTime(), "addTime");
}

void GameControllerClock::showTime() {
    if (digitalClock) digitalClock->setText(passingText(displayHour, minutesADD, hourADD));
}

eng::Routine GameControllerClock::addTime() {
    clockIsActive = false;
    if (littleHandGameClock) littleHandGameClock->setActive(false);
    minutesADD = 0;
    hour = float(hourADD);
    while (minutesADD < 60) {
        showTime();
        updateWindowThings();
        minutesADD += TIME_PROGRESS;
        co_await eng::seconds(STEP_WAIT);
    }
    minutesADD = 0;
    hourADD = hourADD + 1 == 25 ? 1 : hourADD + 1;
    displayHour = displayHour + 1 == 13 ? 1 : displayHour + 1;
    if (audioSource && gameUI && gameUI->correctSound) audioSource->playOneShot(gameUI->correctSound);
    if (ring) {
        eng::Object* r = &ring->object();
        eng::tween::kill(r);
        r->setLocalScale(2.3f);
        eng::tween::scaleTo(r, 2.5f, 0.2f).setLoops(2, eng::LoopType::Yoyo);
    }
    showTime();
    if (hourADD != finalHour) {
        startRoutine(requestionGameClock(), "requestionGameClock");
        clockIsActive = true;
        co_return;
    }
    stopAllRoutines();
    if (digitalClock) digitalClock->setText(fullHourText(displayHour, hourADD));
    if (audioSource && ringSound) audioSource->playOneShot(ringSound);
    if (ring) ring->play("ring");
    startRoutine(completeGameClock(), "completeGameClock");
}

eng::Routine GameControllerClock::completeGameClock() {
    if (button) button->setActive(false);
    if (ArrowButton) ArrowButton->setActive(false);
    clockIsActive = false;
    if (particleSystemClock) {
        particleSystemClock->object().setActive(true);
        particleSystemClock->play();
    }
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_CORRECT); }));
    co_await eng::seconds(wait + 0.55f);
    co_await eng::seconds(1);
    if (particleSystemClock) particleSystemClock->object().setActive(false);
    co_await eng::seconds(1);
    newGameClock();
}

void GameControllerClock::updateWindowThings() {
    float h = hour;
    eng::Object* s = sun.get();
    if (h >= 5 && h <= 14) {
        gradientcounter1 += 5;
        if (sky) sky->setColor(Gradient1.evaluate(std::min(1.0f, gradientcounter1 * 0.002083f)));
        if (s) s->setLocalPosition({originSun.x, std::min(gradientcounter1 * 0.0095f - 1, 2.6f), 0});
    }
    if (h >= 15 && h <= 24) {
        if (s) s->setLocalPosition({originSun.x, 2.6f, 0});
        gradientcounter1 = 0;
        gradientcounter3 = 0;
        gradientcounter2 += 5;
        if (sky) sky->setColor(Gradient2.evaluate(std::min(1.0f, gradientcounter2 * 0.0033f)));
        if (s) s->setLocalPosition({originSun.x, 2.6f - std::min(gradientcounter2 * 0.0119f, 4.0f), 0});
    }
    if (h >= 1 && h < 6) {
        gradientcounter2 = 0;
        gradientcounter3 += 5;
        if (sky) sky->setColor(Gradient3.evaluate(std::min(1.0f, gradientcounter3 * 0.0033f)));
    }
    eng::Object* m = moon.get();
    if (h >= 18 && h <= 21) {
        if (m) {
            m->setActive(true);
            moonCounter += 5;
            eng::Vec3 p = m->localPosition();
            p.y -= moonCounter * 0.00015f + 0.1f;
            if (p.y < 2.2f) {
                p.y = 2.2f;
                moonCounter = 0;
            }
            m->setLocalPosition(p);
        }
    } else if (h >= 3 && h <= 5) {
        if (m) {
            moonCounter += 5;
            eng::Vec3 p = m->localPosition();
            p.y += moonCounter * 0.0003f + 0.1f;
            if (p.y > 4.902f) {
                p.y = 4.902f;
                m->setActive(false);
            }
            m->setLocalPosition(p);
        }
    } else if (h > 19) {
        if (stars) stars->setActive(true);
    } else if (h > 3 && h <= 19) {
        if (stars) stars->setActive(false);
    }
    if (s && s->localPosition().y > 3) s->setLocalPosition({originSun.x, 3, 0});
}

float GameControllerClock::playAudioClip(const Clip& clip) { return computer::playOn(audioMy.get(), clip); }
