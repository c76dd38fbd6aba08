#pragma once
// The balloon game: balloons of five colours float up; the voice asks for a number of balloons of
// one colour, in the word order of the language; each right balloon says its count, a wrong colour
// clears the sky with a message, and reaching the number brings a success clip and a new question.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/render/types.h"

namespace eng {
class AudioSource;
class ParticleSystem;
class TextLabel;
}  // namespace eng
class Balloon;

class GameControllerBalloons : public eng::Component {
public:
    static constexpr float TIME_GENERATOR = 1.4f;
    static constexpr int16_t TOTAL = 10;
    static constexpr int COLORS = 5;
    static inline const std::array<const char*, COLORS> textColors = {"#FFED00", "#6BFF7E", "#0900FF", "#FF00F8",
                                                                     "#FF0000"};

    // Set by the scene.
    eng::Ref<Balloon> modelBallon;
    std::vector<eng::Color> colors;
    eng::Ref<eng::TextLabel> balloonsScoreGameBalloons;
    // Labels drawn behind the counter (its outline); they follow its text.
    std::vector<eng::Ref<eng::TextLabel>> scoreOutline;
    std::shared_ptr<eng::AudioClip> audioClipSuccess;
    eng::Ref<eng::ParticleSystem> particle;
    // How far the play area reaches beyond the view, up and down: a balloon's height, so that
    // balloons enter and leave unseen.
    float beyondView = 0;

    eng::Ref<eng::Object> balloonsWrapper;
    eng::Ref<Balloon> ballon;
    float timeToGenerate = 0;
    int colorIndex = 0;
    bool isPlay = false;
    int targetQuantityBalloons = 0, counterQuantityBalloons = 0;
    int16_t targetColorBalloons = 0, lastTargetColorBalloons = 0;
    bool isQuestionActive = false;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Vec2 minPosition, maxPosition;

    void Init();
    void newGameBallons();
    void initGameBallons() { newGameBallons(); }
    void play() { isPlay = true; }
    void reset();
    void burstBalloon(int16_t colorType);
    void generateBallons();
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);
    // The question's clips in the language's word order.
    std::vector<std::shared_ptr<eng::AudioClip>> questionClips(int language) const;
    int liveBalloons() const;

    void awake() override;
    void start() override { Init(); }
    void update() override;

private:
    void measurePlayArea();
    void setScore(const std::string& text, eng::Color color);
    eng::Routine questionGameBalloons();
    eng::Routine errorGameBalloons();
    eng::Routine lastNumberGameBalloons();
};
