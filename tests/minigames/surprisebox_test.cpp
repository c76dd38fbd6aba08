#include <gtest/gtest.h>

#include <map>
#include <set>

#include "minigames/surprisebox/surprisebox.h"
#include "minigames/surprisebox/surprisebox_scene.h"
#include "support/headless.h"

namespace {

const std::vector<std::string> kKinds = {"elf", "drone", "fairy", "rocket", "rainbow", "hamster"};

struct Stage {
    testkit::Headless h;
    MagicBox* box = nullptr;

    explicit Stage(uint32_t seed = 1) : h(options(seed)) {
        h.engine().setBuildList({{"SurpriseBoxLandscape", surprisebox::buildSurpriseBoxScene}});
        h.engine().loadSceneNow(0);
        h.frames(2);
        box = h.engine().findComponent<MagicBox>();
    }
    static testkit::HeadlessOptions options(uint32_t seed) {
        testkit::HeadlessOptions o;
        o.seed = seed;
        return o;
    }
    void tap() { box->onTouchBegan(0, {0, 0}); }
    int clips(const std::string& path) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "") == path;
        return n;
    }
    int clipsStartingWith(const std::string& prefix) {
        int n = 0;
        for (auto& r : h.trace().recordsOf("clip")) n += r.value("clip", "").rfind(prefix, 0) == 0;
        return n;
    }
    // One tap opens the box; returns the kind shown, after the box has closed again.
    std::string openOnce() {
        box->touchStart = 1;
        box->TouchCount = 0;
        tap();
        std::string kind;
        for (int i = 0; i < 1200; ++i) {
            h.frames(1);
            if (kind.empty() && box->shown) kind = box->shown->object().name;
            if (i > 60 && box->work && box->boxContentParent->childCount() == 0) break;
        }
        EXPECT_TRUE(box->work);
        return kind;
    }
};

}  // namespace

TEST(SurpriseBox, TheBoxOpensAfterThreeFourOrFiveTaps) {
    std::set<int> seen;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        Stage s(seed);
        ASSERT_NE(s.box, nullptr);
        int need = s.box->touchStart;
        EXPECT_GE(need, 3);
        EXPECT_LE(need, 5);
        int taps = 0;
        while (s.box->work && taps < 10) {
            s.tap();
            ++taps;
            s.h.seconds(0.6);
        }
        EXPECT_EQ(taps, need) << "seed " << seed;
        seen.insert(taps);
    }
    EXPECT_GE(seen.size(), 2u);
}

TEST(SurpriseBox, RapidTapsShakeOnceAtATimeAndATapInTheSecondHalfShakesOnceMore) {
    struct Case {
        std::vector<double> later;
        int shakes;
    };
    const std::vector<Case> cases = {
        {{0.05, 0.1}, 1},       // the first 0.15 s: dropped
        {{0.2}, 2},             // the second part: one more shake right after
        {{0.2, 0.3, 0.4}, 2},   // one remembered at most
    };
    for (const Case& c : cases) {
        Stage s;
        s.box->touchStart = 99;
        s.tap();
        double at = 0;
        for (double t : c.later) {
            s.h.seconds(t - at);
            at = t;
            s.tap();
        }
        s.h.seconds(1.5);
        EXPECT_EQ(s.box->TouchCount, c.shakes);
        EXPECT_EQ(s.clips("Sounds/boing"), c.shakes);
        EXPECT_TRUE(s.box->CanTouch);
    }
}

TEST(SurpriseBox, TapsWhileOpenOrClosingDoNothing) {
    Stage s;
    s.box->touchStart = 1;
    s.tap();
    s.h.seconds(0.6);
    ASSERT_FALSE(s.box->work);
    int before = s.clips("Sounds/boing");
    for (int i = 0; i < 40 && !s.box->work; ++i) {
        s.tap();
        s.h.seconds(0.25);
    }
    EXPECT_EQ(s.clips("Sounds/boing"), before);
    EXPECT_TRUE(s.box->work);
    EXPECT_EQ(s.box->TouchCount, 0) << "counting starts again after the close";
}

TEST(SurpriseBox, TheHamsterSaddensTheOnlookersAndTheOthersMakeThemCheer) {
    for (int k : {5, 0, 2}) {
        Stage s;
        s.box->ObjectsUseds.clear();
        for (int i = 0; i < 6; ++i)
            if (i != k) s.box->ObjectsUseds.push_back(i);
        std::string kind = s.openOnce();
        EXPECT_EQ(kind, kKinds[size_t(k)]);
        int sad = s.clips("Game/MultilangSounds/ENG/people_oh_no") + s.clips("Game/MultilangSounds/ENG/people_uh_oh");
        int cheer = s.clipsStartingWith("Game/MultilangSounds/ENG/people_") - sad;
        if (k == 5) {
            EXPECT_EQ(sad, 3);
            EXPECT_EQ(cheer, 0);
        } else {
            EXPECT_EQ(sad, 0);
            EXPECT_EQ(cheer, 4) << "a cheer and three surprised voices";
        }
    }
}

TEST(SurpriseBox, TwelveOpeningsShowEverySurpriseOncePerSeriesAndNoneTwiceInARow) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        Stage s(seed);
        std::vector<std::string> kinds;
        for (int i = 0; i < 12; ++i) kinds.push_back(s.openOnce());
        std::set<std::string> first(kinds.begin(), kinds.begin() + 6), second(kinds.begin() + 6, kinds.end());
        EXPECT_EQ(first.size(), 6u) << "seed " << seed;
        EXPECT_EQ(second.size(), 6u) << "seed " << seed;
        for (size_t i = 1; i < kinds.size(); ++i) EXPECT_NE(kinds[i], kinds[i - 1]) << "seed " << seed << " opening " << i;
        EXPECT_EQ(s.h.errors(), "");
    }
}

TEST(SurpriseBox, OneSevenOrNoSurprisesNeverStickTheBox) {
    {
        Stage s;
        s.box->boxContents.resize(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.openOnce(), "elf");
        EXPECT_EQ(s.h.errors(), "");
    }
    {
        Stage s;
        s.box->boxContents.push_back(s.box->boxContents[4]);  // a second rainbow
        std::vector<int> picks;
        for (int i = 0; i < 8; ++i) {
            s.openOnce();
            picks.push_back(s.box->lastShown == MagicBox::NONE ? s.box->ObjectsUseds.back() : s.box->lastShown);
        }
        std::set<int> series(picks.begin(), picks.begin() + 7);
        EXPECT_EQ(series.size(), 7u);
        EXPECT_NE(picks[7], picks[6]);
        EXPECT_EQ(s.h.errors(), "");
    }
    {
        Stage s;
        s.box->boxContents.clear();
        EXPECT_EQ(s.openOnce(), "");
        EXPECT_NE(s.h.errors().find("no surprise"), std::string::npos);
        EXPECT_TRUE(s.box->work) << "the box closed and waits for taps again";
    }
}

TEST(SurpriseBox, EveryShowEndsRemovesItselfAndTheBoxCloses) {
    // Longest shows: the elf's 2 + 2.5 + 0.5 s and the hamster's 1 + 0.5 + 3 + 0.5 s, then the lid.
    for (int k = 0; k < 6; ++k) {
        Stage s;
        for (int i = 0; i < 6; ++i)
            if (i != k) s.box->ObjectsUseds.push_back(i);
        double t0 = s.h.engine().time().time;
        std::string kind = s.openOnce();
        double took = s.h.engine().time().time - t0;
        EXPECT_EQ(kind, kKinds[size_t(k)]);
        EXPECT_EQ(s.box->boxContentParent->childCount(), 0) << kind;
        EXPECT_LT(took, 8.5) << kind;
        EXPECT_GT(took, 2.5) << kind;
        EXPECT_EQ(s.h.errors(), "") << kind;
    }
}
