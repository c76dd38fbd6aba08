#pragma once
// The timed picture search on the tablet: the letter picture asked for hides among others and the
// child taps it before the countdown runs out. Each find scores, adds time and brings more pictures;
// the best score is kept and shown at the end of each game.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "shell/helpers/storage.h"

namespace eng {
class AudioSource;
class SpriteRenderer;
class Text;
class TextLabel;
}  // namespace eng
class GameUI;

class GameControllerSearch : public eng::Component {
public:
    static inline const std::string RECORD_KEY = "GAME_SPACE_SEARCH";
    static constexpr float GAME_TIME = 29;
    static constexpr float FIND_BONUS = 2;
    static constexpr float MAX_TIME = 30;
    static constexpr float REPEAT_WAIT = 4;
    static constexpr float WORD_OVERLAP = 0.75f;
    static constexpr float DECOY_STAGGER = 0.2f;
    static constexpr float COMPLETE_PAUSE = 0.1f;
    static constexpr int MIN_PLACES = 4;
    static constexpr int SPANISH_W = 22, SPANISH_X = 23;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    std::vector<eng::Ref<eng::SpriteRenderer>> tilesImageGameSearch;
    eng::Ref<eng::TextLabel> textCountdownGameSearch, textScoreGameSearch;
    eng::Ref<eng::Object> gameOverModalGameSearch;
    eng::Ref<eng::Text> textScorePointsGameSearch, textRecordPointsGameSearch;

    eng::Ref<eng::AudioSource> audioSource;  // found at creation
    std::vector<int> tilePostionGameSearch;
    int16_t objectIdSearchGameSearch = 0;
    int16_t lastObjectSearchGameSearch = 0;
    int answerTileIdGameSearch = 0;
    bool blockTouchGameSearch = true;
    std::optional<Helpers::StorageRecord> recordGameSearch;
    float countdownGameSearch = GAME_TIME;
    bool isGameOverGameSearch = false;
    int16_t scoreGameSearch = 0;

    void Init();
    void initGameSearch();
    void pressImageGameSearch(int id);
    void gameOverGameSearch();
    void gameOverGameSearch(int score, int record);
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    // Pictures shown on the screen now.
    int shownPictures() const;

    void awake() override;
    void start() override;
    void update() override;

private:
    void newSearch();
    void showScore();
    eng::Routine questionGameSearch();
    eng::Routine repeatQuestionGameSearch();
    eng::Routine completeGameSearch();
};
