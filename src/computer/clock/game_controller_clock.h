#pragma once
// The clock game: the voice asks to set the clock to an hour a few hours ahead; each press of the big
// button makes one hour pass (minutes in steps of five, the sky, sun, moon and stars moving); the
// alarm rings at the asked hour, the child is praised and a new hour is asked.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/render/gradient.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
class TextLabel;
}  // namespace eng
class GameUI;
class AlarmClock;

class GameControllerClock : public eng::Component {
public:
    static constexpr int TIME_PROGRESS = 5;
    static constexpr float REQUESTION_WAIT = 6;
    static constexpr float STEP_WAIT = 0.01f;
    static inline const eng::Vec3 originSun{1.09f, -1, 0};

    // Set by the scene.
    eng::Gradient Gradient1, Gradient2, Gradient3;
    std::shared_ptr<eng::AudioClip> ringSound;
    eng::Ref<AlarmClock> ring;
    eng::Ref<eng::SpriteRenderer> sky;
    eng::Ref<eng::Object> button, ArrowButton;
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> digitalClock;
    eng::Ref<eng::Object> littleHandGameClock;
    eng::Ref<eng::Object> sun, moon;
    eng::Ref<eng::Object> stars;  // the stars' effect object, shown and hidden
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::ParticleSystem> particleSystemClock;
    // The hour 2 said as an hour ("duas" in Portuguese), by language.
    std::shared_ptr<eng::AudioClip> hourTwo[3];

    eng::Ref<eng::AudioSource> audioMy;
    int hourObjective = 0, finalHour = 0;
    int hourADD = 6, displayHour = 6, minutesADD = 0;
    float hour = 6;
    int gradientcounter1 = 0, gradientcounter2 = 0, gradientcounter3 = 0, moonCounter = 0;
    int DayPeriod = 0;
    bool clockIsActive = false;

    struct Target {
        int finalHour, hourObjective, dayPeriod;
    };
    // The target from the hour that drives the window and a draw of 3 or 4.
    static Target targetFrom(int hour, int drawn);
    // The digital clock's text while an hour passes, and at a full hour.
    static std::string passingText(int displayHour, int minutes, int hourADD);
    static std::string fullHourText(int displayHour, int hourADD);
    // Midnight (24) reads AM, noon PM.
    static bool isAM(int hourADD) { return hourADD < 12 || hourADD == 24; }

    void Init();
    void addOneHour();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);
    // The clip that says the target hour.
    std::shared_ptr<eng::AudioClip> hourClip() const;

    void awake() override;
    void start() override;

private:
    void newGameClock();
    void updateWindowThings();
    void showTime();
    eng::Routine showHelpGameClock();
    eng::Routine questionGameClock();
    eng::Routine requestionGameClock();
    eng::Routine addTime();
    eng::Routine completeGameClock();
};
