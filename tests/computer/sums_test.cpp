#include <gtest/gtest.h>

#include <set>

#include "computer/game_ui.h"
#include "computer/sums/game_controller_additions.h"
#include "computer/sums/math_item.h"
#include "computer/sums/sums_scene.h"
#include "computer_fixture.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/text.h"
#include "localisation/sounds_lang_manager.h"

using eng::Vec2;
using eng::Vec3;
using Model::MultilanguageManager;

namespace {

struct SumsScene {
    testkit::Headless h;
    GameControllerAdditions* game = nullptr;
    int64_t nextSource = 900;

    explicit SumsScene(int appLang = MultilanguageManager::ENG, int fps = 30) : h(computertest::options("en", fps)) {
        h.engine().prefs().setInt("LENGUAGE", appLang);
        h.engine().setBuildList({{sums::SCENE_NAME, sums::buildSumsScene}});
        h.engine().loadSceneNow(0);
        game = h.engine().findComponent<GameControllerAdditions>();
        h.frames(1);
    }
    int clipsPlayed(const std::string& name) { return computertest::clipsEndingWith(h.trace(), name); }
    Vec2 screenOf(Vec3 world) { return eng::Camera::main(h.engine())->worldToScreen(world).xy(); }
    Vec2 screenOf(eng::Object* o) { return screenOf(o->position()); }
    int number(int card) { return std::stoi(game->texts[size_t(card)]->text()); }
    int rightCard() {
        for (int i = 0; i < 3; ++i)
            if (number(i) == game->additionAnswer) return i;
        return -1;
    }
    int wrongCard() { return (rightCard() + 1) % 3; }
    eng::Object* card(int i) { return game->cards[size_t(i)].get(); }
    eng::Object* slot() { return game->panelAnswer.get(); }
    bool atHome(int i) {
        Vec3 a = card(i)->position(), b = game->positions[size_t(i)]->position();
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
    }
    bool allHome() { return atHome(0) && atHome(1) && atHome(2); }

    // A finger put down, moved in steps and lifted.
    int64_t down(Vec2 at, int finger) {
        int64_t src = nextSource++;
        h.input().touchDown(src, at, finger);
        h.frames(1);
        return src;
    }
    void move(int64_t src, Vec2 from, Vec2 to) {
        for (int i = 1; i <= 5; ++i) {
            h.input().touchMove(src, from + (to - from) * (float(i) / 5));
            h.frames(1);
        }
    }
    void up(int64_t src, Vec2 at) {
        h.input().touchUp(src, at);
        h.frames(1);
    }
    void drag(int card, Vec2 to, int finger = 0) {
        Vec2 from = screenOf(this->card(card));
        int64_t src = down(from, finger);
        move(src, from, to);
        up(src, to);
    }
    void waitUntil(const std::function<bool()>& done, double limit = 30) {
        for (double t = 0; t < limit && !done(); t += 0.05) h.seconds(0.05);
    }
    double firstAskingLength() {
        double total = 0;
        for (auto& c : game->questionClips()) total += c ? c->length() : 0;
        return total;
    }
    void solve() {
        drag(rightCard(), screenOf(slot()));
        ASSERT_TRUE(game->isComplete);
        waitUntil([&] { return !game->isComplete; });
        ASSERT_FALSE(game->isComplete);
    }
};

}  // namespace

TEST(GameControllerAdditions, CardsHoldThreeNumbersOneTheSumAndKindsChange) {
    SumsScene s;
    ASSERT_TRUE(s.game);
    EXPECT_TRUE(s.game->gameUI->devices[0]->activeSelf());
    for (auto& kb : s.game->gameUI->keyboards) EXPECT_FALSE(kb->activeSelf());
    int lastKind = -1;
    for (int q = 0; q < 25; ++q) {
        SCOPED_TRACE(q);
        std::set<int> numbers;
        for (int i = 0; i < 3; ++i) {
            int n = s.number(i);
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 10);
            if (n == 10) {
                EXPECT_EQ(n, s.game->additionAnswer);
            }
            numbers.insert(n);
        }
        EXPECT_EQ(numbers.size(), 3u);
        EXPECT_EQ(numbers.count(s.game->additionAnswer), 1u);
        EXPECT_GE(s.game->additionPartA, 2);
        EXPECT_LE(s.game->additionPartA, 5);
        EXPECT_EQ(s.game->additionAnswer, s.game->additionPartA + s.game->additionPartB);
        EXPECT_NE(s.game->indexImageABCGameAddition, lastKind);
        lastKind = s.game->indexImageABCGameAddition;
        // The groups show A and B things of the kind.
        eng::Object* groups = s.game->screenAdditions->child(0);
        for (int part = 0; part < 2; ++part) {
            int n = part == 0 ? s.game->additionPartA : s.game->additionPartB;
            for (int k = 0; k < 5; ++k) EXPECT_EQ(groups->child(part)->child(k)->activeSelf(), k + 1 == n);
        }
        s.solve();
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GE(s.clipsPlayed("Sounds/success"), 25);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerAdditions, TapsCountTheThingsAcrossBothGroupsOnceEach) {
    SumsScene s;
    s.h.seconds(2);  // every thing has popped in
    std::vector<MathItem*> items;
    eng::Object* groups = s.game->screenAdditions->child(0);
    for (int part = 0; part < 2; ++part)
        for (auto* item : groups->child(part)->getAllInChildren<MathItem>()) items.push_back(item);
    ASSERT_EQ(int(items.size()), s.game->additionAnswer);
    int finger = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Vec2 at = s.screenOf(&items[i]->object());
        s.up(s.down(at, finger++ % 2), at);
        EXPECT_EQ(MathItem::countNumbers, int(i) + 1);
        EXPECT_EQ(items[i]->countLabel->text(), std::to_string(i + 1));
        EXPECT_TRUE(items[i]->objectCountNumber->activeSelf());
    }
    // Touching a counted thing again counts nothing.
    Vec2 at = s.screenOf(&items[0]->object());
    s.up(s.down(at, 0), at);
    EXPECT_EQ(MathItem::countNumbers, int(items.size()));
    s.h.seconds(1);
    EXPECT_EQ(s.clipsPlayed("/number_" + std::to_string(items.size())), 1);
    // A new question starts the count again with every thing uncounted.
    s.solve();
    EXPECT_EQ(MathItem::countNumbers, 0);
    for (auto* item : groups->getAllInChildren<MathItem>()) EXPECT_FALSE(item->isCounted);
}

TEST(GameControllerAdditions, ATapOnTheSlotAloneDoesNothing) {
    SumsScene s;
    s.h.seconds(1);
    Vec2 at = s.screenOf(s.slot());
    s.up(s.down(at, 0), at);
    s.h.seconds(0.5);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 0);
    EXPECT_EQ(s.clipsPlayed("Sounds/swish"), 0);
    EXPECT_FALSE(s.game->isComplete);
    EXPECT_TRUE(s.allHome());
    EXPECT_FALSE(s.game->cancelTuto);
}

TEST(GameControllerAdditions, TheHintComesAtTheEndOfTheFirstAskingUnlessACardWasTouched) {
    {
        SumsScene s;
        s.h.seconds(s.firstAskingLength() + 0.2);
        EXPECT_TRUE(s.game->tuto->activeSelf());
        ASSERT_TRUE(s.game->tutoCard);
        // The copy is for the eye only: nothing to touch, and it shows the sum.
        EXPECT_EQ(s.game->tutoCard->get<eng::Collider2D>(), nullptr);
        EXPECT_NE(s.game->tutoCard->tag, "CardNumbers");
        EXPECT_EQ(s.game->tutoCard->child(0)->get<eng::TextLabel>()->text(), std::to_string(s.game->additionAnswer));
        // After the 8 s wait the question is asked again, with no hint of its own.
        s.h.seconds(8.5 + s.firstAskingLength());
        EXPECT_EQ(s.clipsPlayed("/inst_plus"), 2);
    }
    {
        SumsScene s;
        s.h.seconds(0.5);
        // Held through the end of the asking: the asking shows no hint of itself.
        Vec2 at = s.screenOf(s.card(0));
        int64_t f = s.down(at, 0);
        EXPECT_TRUE(s.game->cancelTuto);
        s.h.seconds(s.firstAskingLength() + 0.5);
        EXPECT_FALSE(s.game->tuto->activeSelf());
        EXPECT_FALSE(s.game->tutoCard);
        s.up(f, at);
    }
}

TEST(GameControllerAdditions, ATouchOnTheHintsCopyTakesTheRealCardOrNothing) {
    SumsScene s;
    s.h.seconds(s.firstAskingLength() + 0.2);
    ASSERT_TRUE(s.game->tutoCard);
    int right = s.rightCard();
    // As the loop starts the copy lies on the right card: the touch takes the real card.
    Vec2 at = s.screenOf(s.game->tutoCard.get());
    int64_t src = s.down(at, 0);
    EXPECT_EQ(s.game->movedCard.get(), s.card(right));
    EXPECT_FALSE(s.game->tutoCard);
    Vec2 to = s.screenOf(s.slot());
    s.move(src, at, to);
    s.up(src, to);
    EXPECT_TRUE(s.game->isComplete);
    EXPECT_EQ(s.h.errors(), "");

    // Half way to the slot the copy is over nothing: a touch there holds nothing.
    SumsScene t;
    t.h.seconds(t.firstAskingLength() + 0.2 + GameControllerAdditions::HINT_TIME / 2);
    ASSERT_TRUE(t.game->tutoCard);
    at = t.screenOf(t.game->tutoCard.get());
    src = t.down(at, 0);
    EXPECT_FALSE(t.game->movedCard);
    t.up(src, at);
    EXPECT_EQ(t.clipsPlayed("Sounds/swish"), 0);
    EXPECT_TRUE(t.game->tutoCard);  // the hint goes on
}

TEST(GameControllerAdditions, AWrongCardSaysTryAgainAndAwayItSwishesHome) {
    SumsScene s;
    s.h.seconds(0.5);
    int wrong = s.wrongCard();
    s.drag(wrong, s.screenOf(s.slot()));
    EXPECT_FALSE(s.game->isComplete);
    s.h.seconds(0.1);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 1);
    s.h.seconds(GameControllerAdditions::HOME_TIME);
    EXPECT_TRUE(s.atHome(wrong));
    // The question is not asked on; the hint follows 2 s after the drop.
    s.h.seconds(1.5);
    EXPECT_FALSE(s.game->tutoCard);
    s.h.seconds(0.3);
    EXPECT_TRUE(s.game->tutoCard);
    EXPECT_EQ(s.clipsPlayed("/inst_plus"), 0);

    // Dropped away from the slot: the swish, home, and the hint 3 s later.
    int right = s.rightCard();
    Vec2 away = s.screenOf(Vec3{0, -1.5f, 0});
    s.drag(right, away);
    EXPECT_FALSE(s.game->tutoCard);
    s.h.seconds(GameControllerAdditions::HOME_TIME + 0.05);
    EXPECT_EQ(s.clipsPlayed("Sounds/swish"), 1);
    EXPECT_TRUE(s.allHome());
    s.h.seconds(2.5);
    EXPECT_FALSE(s.game->tutoCard);
    s.h.seconds(0.5);
    EXPECT_TRUE(s.game->tutoCard);
}

TEST(GameControllerAdditions, EveryCardIsHomeOnceAllFingersAreUp) {
    SumsScene s;
    s.h.seconds(0.5);
    Vec2 slotAt = s.screenOf(s.slot());
    int right = s.rightCard(), wrong = s.wrongCard();
    // Two cards at once: the second finger takes over, the first card goes home; the first finger
    // then drags nothing and its release judges nothing.
    Vec2 a = s.screenOf(s.card(wrong)), b = s.screenOf(s.card(right));
    int64_t fa = s.down(a, 0);
    s.move(fa, a, a + Vec2{0, 120});
    int64_t fb = s.down(b, 1);
    EXPECT_EQ(s.game->movedCard.get(), s.card(right));
    s.move(fa, a + Vec2{0, 120}, slotAt);
    s.up(fa, slotAt);
    EXPECT_FALSE(s.game->isComplete);
    EXPECT_EQ(s.clipsPlayed("/inst_try_again"), 0);
    s.move(fb, b, b + Vec2{0, 100});
    s.up(fb, b + Vec2{0, 100});
    s.h.seconds(GameControllerAdditions::HOME_TIME + 0.05);
    EXPECT_TRUE(s.allHome());

    // A second finger elsewhere mid-drag holds nothing and lets the drag go on.
    int64_t f1 = s.down(b, 0);
    Vec2 elsewhere = s.screenOf(Vec3{-7, 3, 0});
    int64_t f2 = s.down(elsewhere, 1);
    s.up(f2, elsewhere);
    EXPECT_EQ(s.game->movedCard.get(), s.card(right));
    s.move(f1, b, slotAt);
    s.up(f1, slotAt);
    EXPECT_TRUE(s.game->isComplete);
    // A touch begun while the question is solved holds nothing.
    Vec2 other = s.screenOf(s.card(wrong));
    int64_t f3 = s.down(other, 2);
    s.move(f3, other, other + Vec2{80, 80});
    s.up(f3, other + Vec2{80, 80});
    EXPECT_TRUE(s.atHome(wrong));
    s.waitUntil([&] { return !s.game->isComplete; });

    // The mouse beside a finger: each keeps to its own; all home once both are up.
    s.h.seconds(0.5);
    right = s.rightCard();
    wrong = s.wrongCard();
    a = s.screenOf(s.card(wrong));
    b = s.screenOf(s.card(right));
    int64_t finger = s.down(a, 0);
    s.move(finger, a, a + Vec2{-60, 150});
    s.h.input().mouseButton(0, true, b);
    s.h.frames(1);
    s.h.input().mouseMove(b + Vec2{50, 120});
    s.h.frames(2);
    s.move(finger, a + Vec2{-60, 150}, a + Vec2{-80, 200});
    s.up(finger, a + Vec2{-80, 200});
    s.h.input().mouseButton(0, false, b + Vec2{50, 120});
    s.h.frames(1);
    s.h.seconds(GameControllerAdditions::HOME_TIME + 0.05);
    EXPECT_TRUE(s.allHome());
    EXPECT_FALSE(s.game->isComplete);
    EXPECT_EQ(s.h.errors(), "");
}

TEST(GameControllerAdditions, AGroupOfOneIsSaidInTheSingular) {
    const char* langs[3] = {"ENG", "SPA", "POR"};
    for (int lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(langs[lang]);
        SumsScene s(lang);
        for (int kind = 0; kind < GameControllerAdditions::KINDS; ++kind) {
            auto one = s.game->groupClips(1, kind);
            ASSERT_EQ(one.size(), 2u);
            ASSERT_TRUE(one[0] && one[1]);
            EXPECT_EQ(one[0]->path(), std::string("Game/MultilangSounds/") + langs[lang] + "/one_before_" +
                                          (GameControllerAdditions::feminine(lang, kind) ? "f" : "m"));
            EXPECT_EQ(one[1]->path(), std::string("Game/MultilangSounds/") + langs[lang] + "/singular_" + std::to_string(kind));
            auto three = s.game->groupClips(3, kind);
            ASSERT_TRUE(three[0] && three[1]);
            EXPECT_EQ(three[0]->path(), std::string("Game/MultilangSounds/") + langs[lang] + "/number_3");
            EXPECT_EQ(three[1]->path(), std::string("Game/MultilangSounds/") + langs[lang] + "/plural_" + std::to_string(kind));
        }
        // The whole question with a group of one: "How many ... are one apple plus three apples".
        s.game->additionPartA = 1;
        s.game->additionPartB = 3;
        auto q = s.game->questionClips();
        ASSERT_EQ(q.size(), 8u);
        EXPECT_NE(q[3]->path().find("one_before_"), std::string::npos);
        EXPECT_NE(q[4]->path().find("singular_"), std::string::npos);
        EXPECT_NE(q[6]->path().find("number_3"), std::string::npos);
        EXPECT_EQ(s.h.errors(), "");
    }
}
