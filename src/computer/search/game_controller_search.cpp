#include "computer/search/game_controller_search.h"

#include <algorithm>
#include <cmath>

#include "computer/game_ui.h"
#include "computer/keyboard_games.h"
#include "engine/audio/source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

namespace {

std::string localized(const char* id) {
    return Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->getText(id) : id;
}

int language() {
    return Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG
                                                 : Model::MultilanguageManager::ENG;
}

}  // namespace

void GameControllerSearch::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

void GameControllerSearch::start() { Init(); }

void GameControllerSearch::Init() {
    object().setActive(true);
    recordGameSearch.emplace(engine().prefs(), RECORD_KEY);
    if (!gameUI || int(tilesImageGameSearch.size()) < MIN_PLACES) {
        engine().log().error("GameControllerSearch needs its GameUI and at least four picture places");
        isGameOverGameSearch = true;
        return;
    }
    tilePostionGameSearch = Helpers::Tools::GenerateConsecutiveNumbers(0, int(tilesImageGameSearch.size()));
    gameUI->selectDevice(GameUI::Device::Tablet);
    initGameSearch();
}

void GameControllerSearch::initGameSearch() {
    if (!gameUI || tilePostionGameSearch.empty()) return;
    // A new game from the end panel: nothing of the last one goes on.
    stopRoutines("questionGameSearch");
    stopRoutines("repeatQuestionGameSearch");
    stopRoutines("completeGameSearch");
    blockTouchGameSearch = false;
    isGameOverGameSearch = false;
    scoreGameSearch = 0;
    countdownGameSearch = GAME_TIME;
    showScore();
    if (textCountdownGameSearch) textCountdownGameSearch->setText(std::to_string(int(std::ceil(countdownGameSearch))));
    if (gameOverModalGameSearch) gameOverModalGameSearch->setActive(false);
    newSearch();
}

void GameControllerSearch::showScore() {
    if (textScoreGameSearch) textScoreGameSearch->setText(localized("instruction_score") + ": " + std::to_string(scoreGameSearch));
}

void GameControllerSearch::update() {
    if (isGameOverGameSearch) return;
    countdownGameSearch -= float(engine().time().deltaTime);
    int shown = int(std::ceil(countdownGameSearch));
    if (textCountdownGameSearch) textCountdownGameSearch->setText(std::to_string(std::max(shown, 0)));
    if (shown <= 0) gameOverGameSearch();
}

void GameControllerSearch::gameOverGameSearch() {
    blockTouchGameSearch = true;
    stopRoutines("questionGameSearch");
    stopRoutines("repeatQuestionGameSearch");
    // A find just before the end would otherwise pose a new search behind the end panel.
    stopRoutines("completeGameSearch");
    isGameOverGameSearch = true;
    float best = recordGameSearch ? recordGameSearch->updateRecord(scoreGameSearch) : float(scoreGameSearch);
    gameOverGameSearch(scoreGameSearch, int(best));
}

void GameControllerSearch::gameOverGameSearch(int score, int record) {
    if (gameOverModalGameSearch) gameOverModalGameSearch->setActive(true);
    if (textScorePointsGameSearch)
        textScorePointsGameSearch->setText(localized("instruction_score") + ": " + std::to_string(score));
    if (textRecordPointsGameSearch)
        textRecordPointsGameSearch->setText(localized("instruction_record") + ": " + std::to_string(record));
}

void GameControllerSearch::newSearch() {
    blockTouchGameSearch = true;
    eng::Random& random = engine().random();
    Helpers::Tools::ShuffleNumbers(tilePostionGameSearch, random);
    for (auto& tile : tilesImageGameSearch)
        if (tile) tile->object().setActive(false);

    int t = random.range(0, GameData::ABC_TOTAL);
    if (t == lastObjectSearchGameSearch) t = (t + 1) % GameData::ABC_TOTAL;
    // The Spanish W word is never asked (its article would be wrong).
    if (language() == Model::MultilanguageManager::SPA && t == SPANISH_W) t = SPANISH_X;
    objectIdSearchGameSearch = int16_t(t);

    auto show = [&](int position, int picture, float delay) {
        eng::SpriteRenderer* place = tilesImageGameSearch[size_t(tilePostionGameSearch[size_t(position)])].get();
        if (!place) return;
        place->object().setActive(true);
        place->setSprite(gameUI->getImageObjectABC(picture));
        gameUI->animateImageIn(place, delay);
    };
    answerTileIdGameSearch = tilePostionGameSearch[0];
    show(0, t, 0);

    int places = int(tilesImageGameSearch.size());
    int decoys = std::min<int>(scoreGameSearch, places - MIN_PLACES) + random.range(0, 3) + 1;
    decoys = std::min(decoys, places - 1);
    for (int j = 1; j <= decoys; ++j) {
        int d = random.range(0, GameData::ABC_TOTAL);
        if (d == t) d = (d + 1) % GameData::ABC_TOTAL;
        show(j, d, float(j) * DECOY_STAGGER);
    }
    lastObjectSearchGameSearch = int16_t(t);
    startRoutine(questionGameSearch(), "questionGameSearch");
}

eng::Routine GameControllerSearch::questionGameSearch() {
    int t = objectIdSearchGameSearch;
    float wait = playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_FIND_THE));
    co_await eng::seconds(wait);
    if (language() == Model::MultilanguageManager::SPA && gameUI) {
        int sex = int((GameData::ABC_SEX_BIN >> t) & 1);
        co_await eng::seconds(gameUI->playEspArticleAudio(sex));
    }
    float word = playAudioClip(computer::voice([t](auto& s) { return s.getSoundWords(t); }));
    co_await eng::seconds(std::max(0.0f, word - WORD_OVERLAP));
    blockTouchGameSearch = false;
    startRoutine(repeatQuestionGameSearch(), "repeatQuestionGameSearch");
}

eng::Routine GameControllerSearch::repeatQuestionGameSearch() {
    co_await eng::seconds(REPEAT_WAIT);
    startRoutine(questionGameSearch(), "questionGameSearch");
}

void GameControllerSearch::pressImageGameSearch(int id) {
    if (blockTouchGameSearch) return;
    stopRoutines("questionGameSearch");
    stopRoutines("repeatQuestionGameSearch");
    if (id != answerTileIdGameSearch) {
        startRoutine(repeatQuestionGameSearch(), "repeatQuestionGameSearch");
        playAudioClip(computer::instruction(SoundsLangManager::AUDIO_INST_TRY_AGAIN));
        return;
    }
    ++scoreGameSearch;
    showScore();
    countdownGameSearch = std::min(countdownGameSearch + FIND_BONUS, MAX_TIME);
    startRoutine(completeGameSearch(), "completeGameSearch");
    blockTouchGameSearch = true;
}

eng::Routine GameControllerSearch::completeGameSearch() {
    float wait = playAudioClip(gameUI ? gameUI->correctSound : nullptr) + COMPLETE_PAUSE;
    co_await eng::seconds(wait);
    newSearch();
}

float GameControllerSearch::playAudioClip(const std::shared_ptr<eng::AudioClip>& clip) {
    return computer::playOn(audioSource.get(), clip);
}

int GameControllerSearch::shownPictures() const {
    int n = 0;
    for (auto& tile : tilesImageGameSearch)
        if (tile && tile->object().activeSelf()) ++n;
    return n;
}
