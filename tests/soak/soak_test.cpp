// Every scene of the build list survives what a small child does to it: one to five fingers,
// taps, long presses, fast drags across the screen, the back key now and then, random keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "app/build_list.h"
#include "support/headless.h"

namespace {

double soakSeconds() {
    const char* s = std::getenv("PLAYDESK_SOAK_SECONDS");
    return s ? std::atof(s) : 60.0;
}

// One child's worth of random input, driven from the engine's own seeded random source.
class Child {
public:
    explicit Child(testkit::Headless& h, uint32_t seed) : h_(h), rng_(seed) {}

    void play(double seconds) {
        int frames = int(seconds * 60);
        for (int f = 0; f < frames; ++f) {
            act();
            h_.frames(1);
        }
        for (auto& [finger, st] : fingers_) h_.touchUp(finger, st.x, st.y);
        fingers_.clear();
        h_.frames(2);
    }

private:
    struct Finger {
        float x, y, vx, vy;
        int framesLeft;
    };
    float r01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
    int ri(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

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
            if (kind < 0.5f) st.framesLeft = ri(1, 6);                  // tap
            else if (kind < 0.7f) st.framesLeft = ri(40, 150);          // long press
            else {                                                      // drag, sometimes very fast
                float speed = kind < 0.9f ? 0.01f : 0.08f;
                st.vx = (r01() - 0.5f) * 2 * speed;
                st.vy = (r01() - 0.5f) * 2 * speed;
                st.framesLeft = ri(10, 90);
            }
            h_.touchDown(finger, st.x, st.y);
            fingers_[finger] = st;
        }
        if (r01() < 0.003f) h_.input().back();
        if (r01() < 0.02f) {
            static const char* keys[] = {"a", "b", "e", "o", "z", "1", "5", "space", "return", "backspace", "left", "f1"};
            h_.key(keys[ri(0, int(std::size(keys)) - 1)]);
        }
    }

    testkit::Headless& h_;
    std::mt19937 rng_;
    std::map<int, Finger> fingers_;
};

struct Census {
    int scenePlain = 0;
    std::multiset<std::string> kept;
};

Census census(eng::Engine& e) {
    Census c;
    for (auto& o : e.objects()) {
        if (o->destroying()) continue;
        if (o->keptAcrossScenes()) c.kept.insert(o->root()->name + "/" + o->name);
        else ++c.scenePlain;
    }
    return c;
}

}  // namespace

TEST(Soak, EverySceneSurvivesAChild) {
    testkit::Headless h({.width = 480, .height = 270});
    auto list = app::buildList();
    ASSERT_FALSE(list.empty());
    h.engine().setBuildList(list);
    int home = list.size() > 1 ? 1 : 0;
    h.engine().loadSceneNow(home);
    h.seconds(3);
    for (size_t i = 0; i < list.size(); ++i) {
        if (int(i) == home) continue;
        SCOPED_TRACE("scene " + list[i].name);
        // A first visit may bring the run's long-lived helpers to life; the second must add nothing.
        for (int visit = 0; visit < 2; ++visit) {
            Census before = census(h.engine());
            h.engine().loadScene(int(i));
            h.frames(2);
            Child(h, uint32_t(1234 + i * 7 + visit)).play(visit == 0 ? 2.0 : soakSeconds());
            h.engine().loadScene(home);
            h.seconds(3);
            EXPECT_EQ(h.errors(), "");
            h.log().clear();
            if (visit == 1) {
                Census after = census(h.engine());
                EXPECT_EQ(after.scenePlain, before.scenePlain) << "objects left behind or lost in the menu";
                EXPECT_EQ(after.kept, before.kept) << "long-lived objects grew on a second visit";
            }
        }
    }
}
