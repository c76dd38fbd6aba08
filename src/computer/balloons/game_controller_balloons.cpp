#include "computer/balloons/game_controller_balloons.h"

#include "computer/balloons/balloon.h"
#include "computer/game_parts.h"
#include "engine/audio/source.h"
#include "engine/render/camera.h"
#include "engine/render/text.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/helpers/tools.h"

using computer::voice;
using Clip = std::shared_ptr<eng::AudioClip>;

void GameControllerBalloons::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
}

void GameControllerBalloons::measurePlayArea() {
    // The whole view, in world units, as the camera is fitted to the screen now.
    if (eng::Camera* cam = eng::Camera::main(engine())) {
        eng::Rect r = cam->visibleWorldRect();
        minPosition = {r.x, r.y - beyondView};
        maxPosition = {r.xMax(), r.yMax() + beyondView};
    }
}

void GameControllerBalloons::Init() {
    timeToGenerate = 0;
    colorIndex = 0;
    measurePlayArea();
    if (object().childCount() > 0) balloonsWrapper = object().child(0);
    audioSource = object().get<eng::AudioSource>();
    object().setActive(true);
    if (colors.size() < size_t(COLORS)) {
        engine().log().error("GameControllerBalloons needs five balloon colours");
        return;
    }
    newGameBallons();
}

void GameControllerBalloons::setScore(const std::string& text, eng::Color color) {
    if (balloonsScoreGameBalloons) {
        balloonsScoreGameBalloons->setText(text);
        balloonsScoreGameBalloons->setColor(color);
    }
    for (auto& o : scoreOutline)
        if (o) o->setText(text);
}

void GameControllerBalloons::newGameBallons() {
    eng::Color white = Helpers::Tools::hexToColor("#FFFFFF");
    eng::Random& rnd = engine().random();
    targetQuantityBalloons = rnd.range(2, 6);
    int c = rnd.range(0, COLORS);
    if (c == lastTargetColorBalloons) c = (c + 1) % COLORS;
    targetColorBalloons = int16_t(c);
    lastTargetColorBalloons = int16_t(c);
    counterQuantityBalloons = 0;
    stopRoutines("questionGameBalloons");
    setScore("0/" + std::to_string(targetQuantityBalloons), white);
    play();
    startRoutine(questionGameBalloons(), "questionGameBalloons");
}

std::vector<Clip> GameControllerBalloons::questionClips(int language) const {
    int n = targetQuantityBalloons, c = targetColorBalloons;
    Clip burst = voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_BURST); });
    Clip number = voice([&](auto& s) { return s.getSoundNumbers(n); });
    Clip color = voice([&](auto& s) { return s.getSoundColor(c); });
    Clip balloons = voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_BALLOONS); });
    // English puts the colour before the noun; Spanish and Portuguese after it.
    if (language == Model::MultilanguageManager::ENG) return {burst, number, color, balloons};
    return {burst, number, balloons, color};
}

eng::Routine GameControllerBalloons::questionGameBalloons() {
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    std::vector<Clip> clips = questionClips(lang);
    size_t colorAt = lang == Model::MultilanguageManager::ENG ? 2 : 3;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (i == colorAt) {
            if (balloonsScoreGameBalloons)
                balloonsScoreGameBalloons->setColor(Helpers::Tools::hexToColor(textColors[size_t(targetColorBalloons)]));
            isQuestionActive = true;
        }
        float wait = playAudioClip(clips[i]);
        co_await eng::seconds(wait);
    }
}

void GameControllerBalloons::update() {
    // The window may change shape: balloons keep entering and leaving unseen.
    measurePlayArea();
    if (!isPlay || colors.size() < size_t(COLORS)) return;
    timeToGenerate += engine().time().deltaTime;
    if (timeToGenerate >= TIME_GENERATOR) {
        timeToGenerate = engine().random().range(0.0f, TIME_GENERATOR);
        generateBallons();
    }
}

void GameControllerBalloons::generateBallons() {
    if (!modelBallon) return;
    eng::Random& rnd = engine().random();
    int c = rnd.range(0, 8) < 4 ? targetColorBalloons : (colorIndex + 1) % int(colors.size());
    colorIndex = c;
    eng::Vec3 at{rnd.range(minPosition.x + 1, maxPosition.x - 1), minPosition.y, 0};
    eng::Object* o = engine().instantiate(modelBallon->object(), at, balloonsWrapper.get());
    o->setActive(true);
    o->setLocalEuler({0, 0, 0});
    auto* b = o->get<Balloon>();
    if (!b) return;
    b->changeColor(colors[size_t(c)], int16_t(c));
    eng::Ref<eng::Component> alive(this);
    b->setOnBurst([this, alive](int16_t k) {
        if (alive) burstBalloon(k);
    });
    b->setLimitY(maxPosition.y + 0.5f);
    b->particleSystem = particle;
    ballon = b;
}

int GameControllerBalloons::liveBalloons() const {
    int n = 0;
    if (balloonsWrapper)
        for (eng::Object* c : balloonsWrapper->children())
            if (!c->destroying()) ++n;
    return n;
}

void GameControllerBalloons::reset() {
    isPlay = false;
    if (balloonsWrapper)
        for (eng::Object* c : balloonsWrapper->children())
            if (auto* b = c->get<Balloon>()) b->destroy();
}

void GameControllerBalloons::burstBalloon(int16_t k) {
    if (!isQuestionActive) return;
    if (k != targetColorBalloons) {
        reset();
        startRoutine(errorGameBalloons(), "errorGameBalloons");
        return;
    }
    ++counterQuantityBalloons;
    if (balloonsScoreGameBalloons)
        setScore(std::to_string(counterQuantityBalloons) + "/" + std::to_string(targetQuantityBalloons),
                 balloonsScoreGameBalloons->color());
    if (counterQuantityBalloons >= targetQuantityBalloons) {
        startRoutine(lastNumberGameBalloons(), "lastNumberGameBalloons");
    } else {
        int n = counterQuantityBalloons;
        playAudioClip(voice([&](auto& s) { return s.getSoundNumbers(n); }));
    }
}

eng::Routine GameControllerBalloons::errorGameBalloons() {
    isQuestionActive = false;
    stopRoutines("questionGameBalloons");
    if (balloonsScoreGameBalloons) balloonsScoreGameBalloons->setColor(Helpers::Tools::hexToColor("#FFFFFF"));
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_WRONG_COLOR); }));
    co_await eng::seconds(wait + 0.5f);
    newGameBallons();
}

eng::Routine GameControllerBalloons::lastNumberGameBalloons() {
    isQuestionActive = false;
    stopRoutines("questionGameBalloons");
    int n = counterQuantityBalloons;
    float wait = playAudioClip(voice([&](auto& s) { return s.getSoundNumbers(n); }));
    co_await eng::seconds(wait + 0.2f);
    wait = playAudioClip(audioClipSuccess);
    co_await eng::seconds(wait);
    newGameBallons();
}

float GameControllerBalloons::playAudioClip(const Clip& clip) { return computer::playOn(audioSource.get(), clip); }
