#include <gtest/gtest.h>

#include <set>

#include "engine/services/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "shell/gate/gate_panel.h"
#include "shell/gate/parental_control.h"
#include "shell/helpers/tools.h"
#include "support/headless.h"

namespace {

const eng::Color kWhite = Helpers::Tools::hexToColor("FFFFFF");
const eng::Color kYellow = Helpers::Tools::hexToColor("FFD83A");

struct Gate {
    testkit::Headless h;
    Model::ParentalControl* gate = nullptr;
    int passed = 0, closed = 0;

    explicit Gate(std::string lang = "en") : h({.lang = lang}) {
        gate = shell::makeParentalGate(h.engine());
        h.frames(1);
        gate->addCompleteCallback([this] { ++passed; });
        gate->addCloseCallback([this] { ++closed; });
    }
    int answer(int i) const { return gate->passBlockPanel[size_t(i)]; }
    // A key that is not the next number of the question.
    int wrongKey() const {
        int want = answer(gate->indexNumberPass);
        return want == 0 ? 1 : 0;
    }
    std::string label(int i) const { return gate->modalLockPassTexts[size_t(i)]->text(); }
    eng::Color color(int i) const { return gate->modalLockPassTexts[size_t(i)]->color(); }
    bool shown() const { return gate->object().activeInHierarchy(); }
    // Taps key k of the keypad on the screen.
    void tapKey(int k) {
        eng::Object* key = gate->object().findDescendant("Key" + std::to_string(k));
        ASSERT_NE(key, nullptr);
        eng::Rect r = key->get<eng::RectTransform>()->screenRect();
        float fx = (r.x + r.w * 0.5f) / float(h.engine().screenWidth());
        float fy = 1 - (r.y + r.h * 0.5f) / float(h.engine().screenHeight());
        h.tap(fx, fy);
    }
};

std::string numberWord(int key) { return Model::MultilanguageStrings::instance->getText("numbers", key); }

}  // namespace

TEST(ParentalGate, AQuestionIsThreeDifferentNumberWordsInWhite) {
    Gate g;
    for (int opening = 0; opening < 20; ++opening) {
        g.gate->openUnlockPanel();
        EXPECT_TRUE(g.shown());
        EXPECT_TRUE(g.gate->modalIsOpen);
        EXPECT_EQ(g.gate->blockPanelAttemps, 3);
        EXPECT_EQ(g.gate->indexNumberPass, 0);
        std::set<int> keys(g.gate->passBlockPanel.begin(), g.gate->passBlockPanel.end());
        EXPECT_EQ(keys, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_NE(g.answer(0), g.answer(1));
        EXPECT_NE(g.answer(1), g.answer(2));
        EXPECT_NE(g.answer(0), g.answer(2));
        EXPECT_EQ(g.label(0), numberWord(g.answer(0)) + ",");
        EXPECT_EQ(g.label(1), numberWord(g.answer(1)) + ",");
        EXPECT_EQ(g.label(2), numberWord(g.answer(2)));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g.color(i), kWhite);
    }
}

TEST(ParentalGate, WordsFollowTheAppLanguage) {
    Gate g("es");
    ASSERT_EQ(Model::MultilanguageManager::instance->LANG, Model::MultilanguageManager::SPA);
    g.gate->openUnlockPanel();
    // Key k shows the digit k + 1; Spanish words for it.
    const char* es[9] = {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    EXPECT_EQ(g.label(2), es[g.answer(2)]);
}

TEST(ParentalGate, TheThreeNumbersInOrderPassAndHideThePanel) {
    Gate g;
    g.gate->openUnlockPanel();
    g.gate->pressKeyUnlockPanel(g.answer(0));
    EXPECT_EQ(g.color(0), kYellow);
    EXPECT_EQ(g.color(1), kWhite);
    g.gate->pressKeyUnlockPanel(g.answer(1));
    EXPECT_EQ(g.color(1), kYellow);
    EXPECT_EQ(g.passed, 0);
    g.gate->pressKeyUnlockPanel(g.answer(2));
    EXPECT_EQ(g.passed, 1);
    EXPECT_EQ(g.closed, 0);
    EXPECT_FALSE(g.shown());
    EXPECT_FALSE(g.gate->modalIsOpen);
}

TEST(ParentalGate, TheSecondNumberFirstIsAWrongKey) {
    Gate g;
    g.gate->openUnlockPanel();
    g.gate->pressKeyUnlockPanel(g.answer(1));
    EXPECT_EQ(g.gate->indexNumberPass, 0);
    EXPECT_EQ(g.gate->blockPanelAttemps, 2);
    EXPECT_EQ(g.color(0), kWhite);
    EXPECT_TRUE(g.shown());
}

TEST(ParentalGate, AWrongKeyStartsOverAndTheThirdClosesWithTheCloseCallback) {
    Gate g;
    g.gate->openUnlockPanel();
    int q[3] = {g.answer(0), g.answer(1), g.answer(2)};
    g.gate->pressKeyUnlockPanel(q[0]);
    g.gate->pressKeyUnlockPanel(q[1]);
    g.gate->pressKeyUnlockPanel(g.wrongKey());  // not the third
    EXPECT_EQ(g.color(0), kWhite);
    EXPECT_EQ(g.color(1), kWhite);
    EXPECT_EQ(g.gate->indexNumberPass, 0);
    // The same question stays.
    EXPECT_EQ(g.answer(0), q[0]);
    EXPECT_EQ(g.answer(2), q[2]);
    g.gate->pressKeyUnlockPanel(g.wrongKey());
    EXPECT_TRUE(g.shown());
    EXPECT_EQ(g.closed, 0);
    g.gate->pressKeyUnlockPanel(g.wrongKey());
    EXPECT_EQ(g.closed, 1);
    EXPECT_EQ(g.passed, 0);
    EXPECT_FALSE(g.shown());
    EXPECT_FALSE(g.gate->modalIsOpen);
}

TEST(ParentalGate, AfterSuccessANewOpeningHasANewQuestionAndThreeAttempts) {
    Gate g;
    std::set<std::vector<int>> questions;
    for (int round = 0; round < 4; ++round) {
        g.gate->openUnlockPanel();
        EXPECT_EQ(g.gate->blockPanelAttemps, 3);
        questions.insert({g.answer(0), g.answer(1), g.answer(2)});
        g.gate->pressKeyUnlockPanel(g.wrongKey());
        for (int i = 0; i < 3; ++i) g.gate->pressKeyUnlockPanel(g.answer(i));
        EXPECT_FALSE(g.shown());
    }
    EXPECT_EQ(g.passed, 4);
    EXPECT_GT(questions.size(), 1u);
}

TEST(ParentalGate, KeysOnTheScreenTypeTheirNumberWithAClick) {
    Gate g;
    g.gate->openUnlockPanel();
    g.h.frames(1);
    for (int i = 0; i < 3; ++i) g.tapKey(g.answer(i));
    EXPECT_EQ(g.passed, 1);
    int clicks = 0;
    for (auto& r : g.h.trace().recordsOf("clip"))
        if (r.value("clip", "").find("key-click") != std::string::npos) ++clicks;
    EXPECT_EQ(clicks, 3);  // the last one too, though the panel is hidden by then
}

TEST(ParentalGate, TheCloseButtonCallsTheCloseCallbackAndHides) {
    Gate g;
    g.gate->openUnlockPanel();
    eng::Object* close = g.gate->object().findDescendant("Close");
    ASSERT_NE(close, nullptr);
    close->get<eng::Button>()->click();
    EXPECT_EQ(g.closed, 1);
    EXPECT_FALSE(g.gate->modalIsOpen);
    EXPECT_FALSE(g.shown());
}

TEST(ParentalGate, WithoutAGateNothingPassesUnasked) {
    testkit::Headless h;
    bool passed = false, closed = false;
    shell::askGrownUp(h.engine(), [&] { passed = true; }, [&] { closed = true; });
    EXPECT_FALSE(passed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(h.log().contains("Parental gate: there is no gate in this run; the grown-ups' step is not taken",
                                 eng::LogLevel::Warning));
}

TEST(ParentalGate, AnAdsCallToActionOpensItsPageOnlyThroughTheGate) {
    Gate g;
    shell::gateAdsLeaving(g.h.engine());
    auto net = std::make_unique<eng::ScriptedAdNetwork>();
    auto* scripted = net.get();
    auto& ads = g.h.engine().system<eng::MobileAds>();
    ads.setNetwork(std::move(net));
    auto banner = eng::BannerView::create(g.h.engine(), "unit", {320, 50}, eng::AdPosition::TopRight);
    banner->loadAd(eng::AdRequest{});
    scripted->fillNext(eng::AdFormat::Banner);
    g.h.frames(2);
    ASSERT_TRUE(banner->isLoaded());
    ads.clickAd(*banner);
    EXPECT_TRUE(shell::parentalGate(g.h.engine())->modalIsOpen);
    EXPECT_TRUE(g.h.trace().recordsOf("url").empty());
    for (int i = 0; i < 3; ++i) g.gate->pressKeyUnlockPanel(g.answer(i));
    auto urls = g.h.trace().recordsOf("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].value("url", ""), scripted->creative.url);
}

// A child who watches must not learn the question: each launch asks anew, unless a seed is given.
TEST(ParentalControl, LaunchesWithoutASeedAskDifferentQuestionsTheSameSeedTheSame) {
    auto firstQuestion = [](std::optional<uint32_t> seed) {
        testkit::Headless h({.seed = seed});
        Model::ParentalControl* gate = shell::makeParentalGate(h.engine());
        h.frames(1);
        gate->openUnlockPanel();
        return std::vector<int>(gate->passBlockPanel.begin(), gate->passBlockPanel.begin() + 3);
    };
    std::set<std::vector<int>> unseeded;
    for (int launch = 0; launch < 6; ++launch) unseeded.insert(firstQuestion(std::nullopt));
    // 504 questions: six launches asking one and the same would be a fault, not chance.
    EXPECT_GE(unseeded.size(), 2u);
    EXPECT_EQ(firstQuestion(42), firstQuestion(42));
}
