#pragma once
// The start scene: the intro video plays while the next scene waits, then loads in the
// background behind an animated "Loading" label.
#include "engine/anim/video_player.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

class LoadIntro : public eng::Copyable<LoadIntro> {
public:
    int scene = 1;                    // build index loaded next
    eng::Ref<eng::Text> LoadingText;  // shows the loading animation
    bool isVideoLoaded = false;       // the video has played to its end
    std::string loadingWord = "Loading";  // the label's word, followed by 0 to 3 dots

    // 5.75 s: the label starts; 6.25 s: the next scene starts loading in the background.
    void LoadNewScene();

    void remapRefs(const eng::CopyMap& m) override { m.remap(LoadingText); }

private:
    eng::Routine loadNewScene();
    eng::Routine loadingLabel();
};

class Intro : public eng::Copyable<Intro> {
public:
    eng::Ref<eng::VideoPlayer> vp;
    eng::Ref<LoadIntro> loadIntro;

    void start() override;
    // The video has played to its end: hide it; the loading goes on.
    void EndReached(eng::VideoPlayer& player);

    void remapRefs(const eng::CopyMap& m) override {
        m.remap(vp);
        m.remap(loadIntro);
    }

private:
    eng::Routine changeScene();
};
