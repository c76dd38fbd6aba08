#include "computer/sums/game_controller_additions.h"

#include <algorithm>
#include <cstdlib>

#include "computer/game_parts.h"
#include "computer/game_ui.h"
#include "computer/sums/math_item.h"
#include "engine/audio/source.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "input/touch_handler.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

using computer::voice;
using Clip = std::shared_ptr<eng::AudioClip>;

namespace {

constexpr const char* CARD_TAG = "CardNumbers";
// Sorting orders are raised this much while a card is held, so that it passes over the others.
constexpr int LIFT = 4;

void lift(eng::Object* card, bool up) {
    if (!card) return;
    for (auto* r : card->getAllInChildren<eng::Renderable>(true)) r->setSortingOrder(r->sortingOrder() + (up ? LIFT : -LIFT));
}

int labelNumber(const eng::Object* card) {
    if (!card || card->childCount() == 0) return -1;
    auto* t = card->child(0)->get<eng::TextLabel>();
    if (!t) return -1;
    char* end = nullptr;
    long v = std::strtol(t->text().c_str(), &end, 10);
    return end && *end == 0 && !t->text().empty() ? int(v) : -1;
}

}  // namespace

bool GameControllerAdditions::feminine(int language, int kind) {
    // The nine nouns of each language, in slot order; every one of them is masculine today, but a
    // list that changes must not make the voice say "un manzana".
    static constexpr bool kFeminine[3][KINDS] = {
        {false, false, false, false, false, false, false, false, false},
        {false, false, false, false, false, false, false, false, false},
        {false, false, false, false, false, false, false, false, false},
    };
    if (language < 0 || language > 2 || kind < 0 || kind >= KINDS) return false;
    return kFeminine[language][kind];
}

void GameControllerAdditions::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
}

int GameControllerAdditions::language() const {
    int lang = Model::MultilanguageManager::instance ? Model::MultilanguageManager::instance->LANG : 0;
    return lang >= 0 && lang <= 2 ? lang : 0;
}

void GameControllerAdditions::Init() {
    object().setActive(true);
    if (!gameUI || !screenAdditions || !panelAnswer) {
        engine().log().error("GameControllerAdditions needs its GameUI, picture area and answer slot");
        return;
    }
    // The two groups are on the desktop screen; the cards below it take the keyboard's place.
    gameUI->selectDevice(GameUI::Device::Screen);
    gameUI->selectKeyBoard(GameUI::Keyboard::None);
    placeCards();
    if (TouchHandler* th = touchHandler.get()) {
        eng::Ref<eng::Component> alive(this);
        th->onTouchBegan([this, alive](int f, eng::Vec2 p) { if (alive) onTouchBegan(f, p); });
        th->onTouchMoved([this, alive](int f, eng::Vec2 p) { if (alive) onTouchMoved(f, p); });
        th->onTouchEnded([this, alive](int f, eng::Vec2 p) { if (alive) onTouchEnded(f, p); });
    }
    newQuestion();
    cancelTuto = false;
    for (int i = 0; i < 3; ++i) {
        eng::Object* card = cards[size_t(i)].get();
        if (!card) continue;
        eng::Sequence seq = eng::tween::sequence(engine());
        seq.append(eng::tween::scaleTo(card, eng::Vec3{1, 1.05f, 1}, 0.2f));
        seq.append(eng::tween::scaleTo(card, eng::Vec3{1.05f, 1, 1}, 0.2f));
        seq.setEase(eng::Ease::InOutSine).setLoops(-1, eng::LoopType::Yoyo).setDelay(float(i) * 0.2f).setTarget(card);
    }
}

void GameControllerAdditions::placeCards() {
    for (size_t i = 0; i < cards.size(); ++i) {
        homeTweens_[i].kill();
        if (cards[i] && positions[i]) cards[i]->setPosition(positions[i]->position());
    }
}

void GameControllerAdditions::sendHome(eng::Object* card) {
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].get() != card || !positions[i]) continue;
        homeTweens_[i].kill();
        homeTweens_[i] = eng::tween::moveTo(card, positions[i]->position(), HOME_TIME).setEase(eng::Ease::OutQuad);
    }
}

void GameControllerAdditions::newQuestion() {
    if (movedCard && movedCardFinger != NO_FINGER) lift(movedCard.get(), false);
    movedCardFinger = NO_FINGER;
    movedCard = nullptr;
    placeCards();
    eng::Random& rnd = engine().random();
    additionPartA = rnd.range(2, 6);
    additionPartB = rnd.range(2, 6);
    additionAnswer = additionPartA + additionPartB;
    int wrong1 = 0, wrong2 = 0;
    do wrong1 = rnd.range(1, 10);
    while (wrong1 == additionAnswer);
    do wrong2 = rnd.range(1, 10);
    while (wrong2 == additionAnswer || wrong2 == wrong1);
    options = {std::to_string(additionAnswer), std::to_string(wrong1), std::to_string(wrong2)};
    for (auto& label : texts) {
        int pick = rnd.range(0, int(options.size()));
        if (label) label->setText(options[size_t(pick)]);
        options.erase(options.begin() + pick);
    }
    int kind = rnd.range(0, KINDS);
    if (kind == lastIndexImageABCGameAddition) kind = (kind + 1) % KINDS;
    indexImageABCGameAddition = kind;
    lastIndexImageABCGameAddition = kind;
    MathItem::countNumbers = 0;
    showAdditionRepresentation(additionPartA, kind, Addition::PartA);
    showAdditionRepresentation(additionPartB, kind, Addition::PartB);
    isComplete = false;
    startRoutine(questionSoundsGameAdditions(), "questionSoundsGameAdditions");
}

void GameControllerAdditions::showAdditionRepresentation(int number, int indexImage, Addition part) {
    eng::Object* area = screenAdditions.get();
    if (!area || area->childCount() == 0) return;
    eng::Object* groups = area->child(0);
    if (groups->childCount() <= int(part)) return;
    eng::Object* group = groups->child(int(part));
    eng::Sprite picture =
        gameUI ? gameUI->getImageObjectABC(GameData::GAME_NUMBERS_IMAGES_INDEX[size_t(language())][size_t(indexImage)])
               : eng::Sprite{};
    for (int k = 0; k < group->childCount(); ++k) {
        eng::Object* layout = group->child(k);
        bool shown = k + 1 == number;
        layout->setActive(shown);
        if (!shown) continue;
        for (int j = 0; j < layout->childCount(); ++j) {
            eng::Object* thing = layout->child(j);
            auto* item = thing->get<MathItem>();
            if (!item) continue;
            item->setSprite(picture);
            item->reset();
            eng::tween::kill(thing);
            thing->setLocalScale(0);
            eng::tween::scaleTo(thing, 0.6f, 0.75f).setEase(eng::Ease::OutBounce).setDelay(float(j) * 0.2f);
        }
    }
}

std::vector<Clip> GameControllerAdditions::groupClips(int n, int kind) const {
    if (n == 1) {
        int lang = language();
        return {oneBefore[size_t(lang)][feminine(lang, kind) ? 1 : 0], singulars[size_t(lang)][size_t(kind)]};
    }
    return {voice([&](auto& s) { return s.getSoundNumbers(n); }), voice([&](auto& s) { return s.getSoundPrural(kind); })};
}

std::vector<Clip> GameControllerAdditions::questionClips() const {
    int kind = indexImageABCGameAddition;
    std::vector<Clip> out{voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_HOW_MANY); }),
                          voice([&](auto& s) { return s.getSoundPrural(kind); }),
                          voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_ARE); })};
    for (const Clip& c : groupClips(additionPartA, kind)) out.push_back(c);
    out.push_back(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_PLUS); }));
    for (const Clip& c : groupClips(additionPartB, kind)) out.push_back(c);
    return out;
}

eng::Routine GameControllerAdditions::questionSoundsGameAdditions() {
    for (;;) {
        std::vector<Clip> clips = questionClips();
        for (size_t i = 0; i < clips.size(); ++i) {
            float wait = playAudioClip(clips[i]);
            co_await eng::seconds(wait);
        }
        if (!cancelTuto) playTutorial();
        co_await eng::seconds(REASK_WAIT);
        cancelTuto = true;
    }
}

void GameControllerAdditions::playTutorial() {
    if (isComplete || !tuto || !tutoHand || !panelAnswer) return;
    stopTutorial();
    tuto->setActive(true);
    answerCard = nullptr;
    for (auto& c : cards)
        if (c && labelNumber(c.get()) == additionAnswer) answerCard = c.get();
    eng::Object* card = answerCard.get();
    if (!card) return;
    tutoHand->setActive(true);
    // A see-through picture of the card for the eye only: no collider and no tag, so that a touch
    // always finds the real card.
    eng::Object* copy = engine().create("TutoCard", tutoHand->parent());
    if (auto* face = card->get<eng::SpriteRenderer>()) {
        auto* r = copy->add<eng::SpriteRenderer>();
        r->setSprite(face->sprite());
        r->setColor(Helpers::Tools::hexToColor("FFFFFF6C"));
        r->setSortingLayerName("FrontUI");
        r->setSortingOrder(40);
    }
    if (card->childCount() > 0)
        if (auto* label = card->child(0)->get<eng::TextLabel>()) {
            eng::Object* l = engine().create("Label", copy);
            l->setLocalPosition(card->child(0)->localPosition());
            auto* t = l->add<eng::TextLabel>();
            t->setText(label->text());
            t->setFontSize(label->style().fontSize);
            t->setAlignment(label->style().alignment);
            eng::Color c = label->color();
            c.a = 108.0f / 255.0f;
            t->setColor(c);
            t->setSortingLayerName("FrontUI");
            t->setSortingOrder(41);
        }
    tutoCard = copy;
    eng::Vec3 from = card->position(), to = panelAnswer->position();
    eng::Vec3 handOffset{0.35f, -0.9f, 0};
    copy->setPosition(from);
    tutoHand->setPosition(from + handOffset);
    handTween_ = eng::tween::moveTo(tutoHand.get(), to + handOffset, HINT_TIME)
                     .setEase(eng::Ease::InOutSine)
                     .setLoops(-1, eng::LoopType::Restart);
    copyTween_ = eng::tween::moveTo(copy, to, HINT_TIME).setEase(eng::Ease::InOutSine).setLoops(-1, eng::LoopType::Restart);
}

void GameControllerAdditions::stopTutorial() {
    if (tuto) tuto->setActive(false);
    if (tutoCard) {
        if (tutoHand) tutoHand->setActive(false);
        handTween_.kill();
        copyTween_.kill();
        engine().destroy(tutoCard.get());
        tutoCard = nullptr;
    }
}

void GameControllerAdditions::onTouchBegan(int fingerId, eng::Vec2 p) {
    // The same finger beginning again lost its end (a cancelled touch): its card goes home first.
    if (fingerId == movedCardFinger && movedCard) {
        lift(movedCard.get(), false);
        sendHome(movedCard.get());
        movedCardFinger = NO_FINGER;
        movedCard = nullptr;
    }
    if (isComplete) return;
    eng::Object* hit = nullptr;
    if (auto* phys = engine().findSystem<eng::Physics2D>())
        for (eng::Collider2D* c : phys->overlapPointAll(p))
            if (c->isActiveAndEnabled() && !c->object().destroying() && c->object().tag == CARD_TAG) {
                hit = &c->object();
                break;
            }
    if (!hit) return;
    if (movedCard && movedCardFinger != NO_FINGER) {
        lift(movedCard.get(), false);
        if (movedCard.get() != hit) sendHome(movedCard.get());
    }
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].get() == hit) homeTweens_[i].kill();
    movedCard = hit;
    movedCardOrigin = hit->position();
    movedCardFinger = fingerId;
    lift(hit, true);
    if (eng::ParticleSystem* ps = particlesMoveCard.get()) {
        ps->object().setActive(true);
        ps->object().setPosition({p.x, p.y, ps->object().position().z});
        ps->play();
    }
    cancelTuto = true;
    cancelInvoke("playTutorial");
    stopTutorial();
}

void GameControllerAdditions::onTouchMoved(int fingerId, eng::Vec2 p) {
    if (isComplete || fingerId != movedCardFinger || !movedCard) return;
    eng::Vec3 at = movedCard->position();
    movedCard->setPosition({p.x, p.y, at.z});
    if (eng::ParticleSystem* ps = particlesMoveCard.get())
        ps->object().setPosition({p.x, p.y, ps->object().position().z});
}

void GameControllerAdditions::onTouchEnded(int fingerId, eng::Vec2 p) {
    if (fingerId != movedCardFinger || !movedCard) return;
    eng::Object* card = movedCard.get();
    movedCardFinger = NO_FINGER;
    lift(card, false);
    if (isComplete) return;
    if (eng::ParticleSystem* ps = particlesMoveCard.get()) {
        ps->stop(eng::StopBehavior::StopEmittingAndClear);
        ps->object().setActive(false);
    }
    eng::Vec3 slot = panelAnswer ? panelAnswer->position() : eng::Vec3{};
    float dx = p.x - slot.x, dy = p.y - slot.y;
    if (panelAnswer && dx * dx + dy * dy < SLOT_DISTANCE * SLOT_DISTANCE) {
        if (labelNumber(card) == additionAnswer) {
            card->setPosition({slot.x, slot.y, card->position().z});
            stopAllRoutines();
            cancelInvoke("playTutorial");
            startRoutine(completeGameAdditions(), "completeGameAdditions");
            return;
        }
        stopAllRoutines();
        sendHome(card);
        playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_TRY_AGAIN); }));
        invoke("playTutorial", HINT_AFTER_WRONG, [this] { playTutorial(); });
    } else {
        sendHome(card);
        if (audioSource && audioReturnCard) audioSource->playOneShot(audioReturnCard);
        invoke("playTutorial", HINT_AFTER_AWAY, [this] { playTutorial(); });
    }
}

eng::Routine GameControllerAdditions::completeGameAdditions() {
    cancelTuto = false;
    isComplete = true;
    stopTutorial();
    int sum = additionAnswer;
    float wait = playAudioClip(voice([&](auto& s) { return s.getSoundNumbers(sum); }));
    co_await eng::seconds(wait + 0.25f);
    wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_CORRECT); }));
    co_await eng::seconds(wait + 0.1f);
    if (eng::ParticleSystem* ps = particlesCorrectAnswer.get()) {
        if (panelAnswer) ps->object().setPosition(panelAnswer->position());
        ps->play();
    }
    wait = playAudioClip(gameUI ? gameUI->successSound : nullptr);
    co_await eng::seconds(wait + 0.5f);
    newQuestion();
}

float GameControllerAdditions::playAudioClip(const Clip& clip) { return computer::playOn(audioSource.get(), clip); }
