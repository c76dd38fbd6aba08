#include "app/demo/demo_scene.h"

#include "app/demo/demo_parts.h"

#include <cmath>

namespace demo {

namespace {

// Swings its object left and right and reports where it is once a second.
class Swinger : public eng::Component {
public:
    float amplitude = 3;
    void start() override { startRoutine(swing(), "swing"); }

private:
    eng::Routine swing() {
        int second = 0;
        while (true) {
            double t = engine().time().time;
            object().setLocalPosition({amplitude * float(std::sin(t * 2.0)), 0, 0});
            if (int(t) != second) {
                second = int(t);
                engine().log().info("demo: ball at x=" + std::to_string(object().localPosition().x));
            }
            co_await eng::nextFrame();
        }
    }
};

}  // namespace

void buildDemoScene(eng::Engine& engine) {
    eng::Object* ball = engine.create("Ball");
    ball->add<Swinger>()->amplitude = 3;
    addDrawingDemo(engine);
    addMotionDemo(engine);
    addSoundDemo(engine);
    addCharacterDemo(engine);
}

}  // namespace demo
