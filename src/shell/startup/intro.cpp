#include "shell/startup/intro.h"

#include "engine/tween/tween.h"

void LoadIntro::LoadNewScene() { startRoutine(loadNewScene(), "LoadNewScene"); }

eng::Routine LoadIntro::loadNewScene() {
    co_await eng::seconds(5.75);
    startRoutine(loadingLabel(), "loadingLabel");
    co_await eng::seconds(0.5);
    // The engine replaces this scene with the loaded one as soon as it is ready.
    engine().loadSceneAsync(scene);
}

eng::Routine LoadIntro::loadingLabel() {
    if (!LoadingText) {
        engine().log().warning("LoadIntro " + describe() + " has no LoadingText");
        co_return;
    }
    eng::Ref<eng::Text> label = LoadingText;
    eng::tween::to<eng::Color>(
        engine(), static_cast<eng::Component*>(label.get()), [label] { return label ? label->color() : eng::Color{}; },
        [label](eng::Color c) {
            if (label) label->setColor(c);
        },
        eng::Color::black(), 1.0f);
    for (;;) {
        for (const char* dots : {"", ".", "..", "..."}) {
            if (label) label->setText(loadingWord + dots);
            co_await eng::seconds(0.2);
        }
    }
}

void Intro::start() {
    if (!vp) vp = object().get<eng::VideoPlayer>();
    if (!loadIntro) loadIntro = engine().findComponent<LoadIntro>();
    startRoutine(changeScene(), "changeScene");
}

eng::Routine Intro::changeScene() {
    if (!vp) {
        engine().log().error("Intro " + describe() + " has no video player");
        co_return;
    }
    vp->prepare();
    // A video that never gets ready keeps this waiting, and the next scene is not loaded.
    while (!vp || !vp->isPrepared()) co_await eng::seconds(0.1);
    if (loadIntro) loadIntro->LoadNewScene();
    else engine().log().error("Intro " + describe() + ": no LoadIntro in the scene");
    vp->play();
    eng::Ref<Intro> self(this);
    vp->loopPointReached.add([self](eng::VideoPlayer& p) {
        if (self) self->EndReached(p);
    });
}

void Intro::EndReached(eng::VideoPlayer& player) {
    if (loadIntro) loadIntro->isVideoLoaded = true;
    player.object().setActive(false);
}
