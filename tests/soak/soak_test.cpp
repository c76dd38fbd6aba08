// Every scene of the build list survives what a small child does to it: one to five fingers,
// taps, long presses, fast drags across the screen, the back key now and then, random keys.
// Each scene is entered through the run's loading screen from the menu, played, and left back to
// the menu; the objects alive in the menu afterwards must be the ones alive before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "app/build_list.h"
#include "engine/render/renderer.h"
#include "engine/services/ads.h"
#include "shell/leaving/home_button_script.h"
#include "shell/loading/game_loading_screen.h"
#include "support/headless.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define PLAYDESK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYDESK_SANITIZED 1
#endif
#endif

constexpr int kStart = 0, kMenu = 1;
// One frame in this many is drawn. Drawing is most of a soak's cost, many times more so under the
// sanitizers, where a few hundred frames per scene still show the drawing code every state.
#ifdef PLAYDESK_SANITIZED
constexpr int kDrawEvery = 30;
#else
constexpr int kDrawEvery = 6;
#endif

double soakSeconds() {
    const char* s = std::getenv("PLAYDESK_SOAK_SECONDS");
    double v = s ? std::atof(s) : 0;
    return v > 0 ? v : 60.0;
}

// PLAYDESK_SOAK_SEED picks other children than the usual ones, to look for new faults.
uint32_t seedOffset() {
    const char* s = std::getenv("PLAYDESK_SOAK_SEED");
    return s ? uint32_t(std::strtoul(s, nullptr, 10)) * 7919u : 0u;
}

// One child's worth of random input.
class Child {
public:
    Child(testkit::Headless& h, uint32_t seed) : h_(h), rng_(seed) {}

    // One frame of play.
    void step() {
        act();
        // Some frames are drawn, as on a screen, so that drawing sees the states the child makes;
        // not all of them, to keep the soak quick.
        auto& renderer = h_.engine().system<eng::Renderer>();
        renderer.setAlwaysDraw(h_.engine().time().frameCount % kDrawEvery == 0);
        h_.frames(1);
        renderer.setAlwaysDraw(false);
    }

    // Every finger lifted, every key let go.
    void release() {
        for (auto& [finger, st] : fingers_) h_.touchUp(finger, st.x, st.y);
        fingers_.clear();
        if (!heldKey_.empty()) h_.input().keyUp(heldKey_);
        heldKey_.clear();
        h_.frames(2);
    }

    void play(double seconds) {
        for (int f = 0; f < int(seconds * 60); ++f) step();
        release();
    }

private:
    struct Finger {
        float x, y, vx, vy;
        int framesLeft;
    };
    float r01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
    int ri(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string randomKey() {
        static const char* named[] = {"space", "return", "backspace", "tab",  "left", "right", "up",
                                      "down",  "f1",     "delete",    "home", "end",  "shift", "ctrl"};
        int k = ri(0, 35 + int(std::size(named)) - 1);
        if (k < 26) return std::string(1, char('a' + k));
        if (k < 36) return std::string(1, char('0' + (k - 26)));
        return named[k - 36];
    }

    void act() {
        for (auto it = fingers_.begin(); it != fingers_.end();) {
            Finger& st = it->second;
            st.x = std::clamp(st.x + st.vx, 0.0f, 1.0f);
            st.y = std::clamp(st.y + st.vy, 0.0f, 1.0f);
            if (--st.framesLeft <= 0) {
                h_.touchUp(it->first, st.x, st.y);
                it = fingers_.erase(it);
            } else {
                if (st.vx != 0 || st.vy != 0) h_.touchMove(it->first, st.x, st.y);
                ++it;
            }
        }
        if (fingers_.size() < 5 && r01() < 0.12f) {
            int finger = 0;
            while (fingers_.count(finger)) ++finger;
            float kind = r01();
            Finger st{r01(), r01(), 0, 0, 2};
            if (kind < 0.5f) st.framesLeft = ri(1, 6);              // tap
            else if (kind < 0.7f) st.framesLeft = ri(40, 150);      // long press
            else {                                                  // drag, sometimes very fast
                float speed = kind < 0.9f ? 0.01f : 0.08f;
                st.vx = (r01() - 0.5f) * 2 * speed;
                st.vy = (r01() - 0.5f) * 2 * speed;
                st.framesLeft = ri(10, 90);
            }
            h_.touchDown(finger, st.x, st.y);
            fingers_[finger] = st;
        }
        if (r01() < 0.0008f) h_.input().back();  // about every 20 s
        if (r01() < 0.02f) h_.key(randomKey());
        // Now and then a key held down for a while.
        if (heldKey_.empty() && r01() < 0.002f) {
            heldKey_ = randomKey();
            h_.input().keyDown(heldKey_);
            heldFrames_ = ri(10, 120);
        } else if (!heldKey_.empty() && --heldFrames_ <= 0) {
            h_.input().keyUp(heldKey_);
            heldKey_.clear();
        }
    }

    testkit::Headless& h_;
    std::mt19937 rng_;
    std::map<int, Finger> fingers_;
    std::string heldKey_;
    int heldFrames_ = 0;
};

// What is alive: the scene's own objects by count, the long-lived ones by root and name.
struct Census {
    int scenePlain = 0;
    std::map<std::string, std::multiset<std::string>> kept;  // root name -> "root/object" names
    std::map<std::string, int> roots;                         // root name -> how many
};

Census census(eng::Engine& e) {
    Census c;
    for (auto& o : e.objects()) {
        if (o->destroying()) continue;
        if (!o->keptAcrossScenes()) {
            ++c.scenePlain;
            continue;
        }
        eng::Object* root = o->root();
        c.kept[root->name].insert(root->name + "/" + o->name);
        if (root == o.get()) ++c.roots[root->name];
    }
    return c;
}

std::string difference(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
    std::vector<std::string> d;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
    std::string out;
    for (auto& s : d) out += " " + s;
    return out.empty() ? " (none)" : out;
}

// A long-lived helper seen for the first time (say the ads' layer, made at the first banner the
// child reached) may appear; one that was there must not grow or shrink, nor be made twice.
void expectSameLiving(const Census& before, const Census& after) {
    EXPECT_EQ(after.scenePlain, before.scenePlain) << "objects left behind or lost in the menu";
    for (auto& [root, names] : before.kept) {
        auto it = after.kept.find(root);
        const std::multiset<std::string> none;
        const auto& now = it == after.kept.end() ? none : it->second;
        EXPECT_EQ(now.size(), names.size()) << "long-lived objects under " << root << " changed; new:"
                                            << difference(now, names) << "; gone:" << difference(names, now);
    }
    for (auto& [root, n] : after.roots) {
        auto it = before.roots.find(root);
        if (it != before.roots.end()) {
            EXPECT_EQ(n, it->second) << "long-lived " << root << " made again";
        }
    }
}

GameLoadingScreen* loadingScreen() { return GameLoadingScreen::myGameLoadingScreen.get(); }

// Steps until the loading screen has finished its change of scene (at most `limit` seconds).
bool settle(testkit::Headless& h, double limit = 20) {
    for (int f = 0; f < int(limit * 60); ++f) {
        GameLoadingScreen* ls = loadingScreen();
        if (!ls || !ls->onTransition) return true;
        h.frames(1);
    }
    return false;
}

// Into a scene as the menu's icons do: through the loading screen when the run has one.
void enter(testkit::Headless& h, const std::string& scene) {
    ASSERT_TRUE(settle(h)) << "a change of scene never ended";
    GameLoadingScreen* ls = loadingScreen();
    if (scene == h.engine().buildList()[kMenu].name) {
        if (ls) ls->doTransitionToMain();
        else h.engine().loadScene(kMenu);
    } else {
        if (ls) ls->doTransitionToMg(scene);
        else h.engine().loadScene(scene);
    }
    h.frames(2);
    ASSERT_TRUE(settle(h)) << "entering " << scene << " never ended";
    EXPECT_EQ(h.engine().activeSceneName(), scene);
}

// An interstitial shown on the way back is closed as soon as its close button is there.
void closeFullScreenAd(testkit::Headless& h) {
    auto* ads = h.engine().findSystem<eng::MobileAds>();
    if (!ads || !ads->showing()) return;
    for (int f = 0; f < 60 * 60 && !ads->closeFullScreen(); ++f) h.frames(1);
    h.frames(2);
    EXPECT_FALSE(ads->showing()) << "a full-screen ad could not be closed";
}

// Back to a freshly loaded menu, from wherever the child left the run: out of a minigame the way
// its home button leaves, out of the menu through the loading screen.
void backToMenu(testkit::Headless& h) {
    ASSERT_TRUE(settle(h)) << "a change of scene never ended";
    GameLoadingScreen* ls = loadingScreen();
    if (!ls) h.engine().loadScene(kMenu);
    else if (h.engine().activeSceneIndex() > kMenu) HomeButtonScript::OnChangeScene(h.engine());
    else ls->doTransitionToMain();
    h.frames(2);
    ASSERT_TRUE(settle(h)) << "the return to the menu never ended";
    h.seconds(2);
    EXPECT_EQ(h.engine().activeSceneIndex(), kMenu);
    closeFullScreenAd(h);
}

// The objects alive once the child has let go and the scene has had a few seconds to settle (effects
// of the last touches end); -1 when the scene changed meanwhile.
int settledCount(testkit::Headless& h, Child& child, int scene) {
    child.release();
    h.seconds(3);
    GameLoadingScreen* ls = loadingScreen();
    if (h.engine().activeSceneIndex() != scene || (ls && ls->onTransition)) return -1;
    return h.engine().liveObjectCount();
}

// The child plays in `scene` for `seconds` of its time there: when it leaves (the home button,
// the back key, an icon of the menu) it is brought back the way it would come back, through the
// menu. Returns how many times it left. With `checkGrowth`, the settled object count halfway and at
// the end of one stay in the scene must be about the same: a scene that keeps making objects
// slows down for ever.
int playIn(testkit::Headless& h, Child& child, const std::string& scene, double seconds, bool checkGrowth = false) {
    const int target = h.engine().sceneIndex(scene);
    int inScene = 0, left = 0;
    int midCount = -1, midStay = -1;
    for (int f = 0; inScene < int(seconds * 60) && f < int(seconds * 60) * 4; ++f) {
        if (checkGrowth && midStay < 0 && inScene == int(seconds * 30) && h.engine().activeSceneIndex() == target) {
            midCount = settledCount(h, child, target);
            midStay = left;
        }
        child.step();
        GameLoadingScreen* ls = loadingScreen();
        bool moving = ls && ls->onTransition;
        if (h.engine().activeSceneIndex() == target && !moving) {
            ++inScene;
        } else if (!moving) {
            child.release();
            ++left;
            if (h.engine().activeSceneIndex() != kMenu) backToMenu(h);
            if (target != kMenu) enter(h, scene);
        }
    }
    child.release();
    EXPECT_GE(inScene, int(seconds * 60)) << "the child could not stay in " << scene;
    if (checkGrowth && midCount >= 0 && midStay == left) {
        int endCount = settledCount(h, child, target);
        if (endCount >= 0) {
            EXPECT_LE(endCount, midCount + std::max(10, midCount / 10))
                << scene << " keeps making objects: " << midCount << " halfway, " << endCount << " at the end";
        }
        testing::Test::RecordProperty("objects_halfway", midCount);
        testing::Test::RecordProperty("objects_end", endCount);
    }
    return left;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (auto& s : app::buildList()) names.push_back(s.name);
    return names;
}

class Soak : public testing::TestWithParam<std::string> {
protected:
    testkit::Headless h{{.width = 480, .height = 270, .seed = 1 + seedOffset()}};
    void SetUp() override { h.engine().setBuildList(app::buildList()); }
};

// The start scene at launch: the intro, then the menu it opens, and whatever the child opens there.
TEST(SoakLaunch, TheStartSceneAndWhatFollowsSurviveAChild) {
    testkit::Headless h({.width = 480, .height = 270, .seed = 1 + seedOffset()});
    auto list = app::buildList();
    ASSERT_GT(list.size(), size_t(kMenu));
    h.engine().setBuildList(list);
    h.engine().loadSceneNow(kStart);
    Child(h, 99 + seedOffset()).play(soakSeconds());
    backToMenu(h);
    EXPECT_EQ(h.errors(), "");
}

TEST_P(Soak, SurvivesAChild) {
    const std::string scene = GetParam();
    ASSERT_NE(h.engine().sceneIndex(scene), kStart);
    h.engine().loadSceneNow(kMenu);
    h.seconds(3);
    EXPECT_EQ(h.errors(), "") << "in the menu before " << scene;
    h.log().clear();
    uint32_t seed = uint32_t(1234 + h.engine().sceneIndex(scene) * 7) + seedOffset();
    // A first visit may bring the run's long-lived helpers to life; the second must add nothing.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        Census before = census(h.engine());
        enter(h, scene);
        Child child(h, seed + uint32_t(visit));
        int left = playIn(h, child, scene, visit == 0 ? 2.0 : soakSeconds(), visit == 1);
        RecordProperty("left_" + std::to_string(visit + 1), left);
        backToMenu(h);
        EXPECT_EQ(h.errors(), "");
        h.log().clear();
        if (visit == 1) expectSameLiving(before, census(h.engine()));
    }
}

std::vector<std::string> soakedScenes() {
    auto names = sceneNames();
    names.erase(names.begin());  // the start scene only runs at launch
    return names;
}

INSTANTIATE_TEST_SUITE_P(BuildList, Soak, testing::ValuesIn(soakedScenes()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
