#pragma once
// A logo screen that changes scene through its ChangeScene half a second after it is shown.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "shell/startup/change_scene.h"

class LoadScreen : public eng::Copyable<LoadScreen> {
public:
    eng::Ref<eng::Image> image;
    eng::Color logoColor;
    std::vector<eng::Ref<eng::Image>> imageChilds;
    eng::Color childColor;
    eng::Ref<ChangeScene> changeScene;
    eng::Event<> onHide;

    // Sets the alpha of the logo and of every child image, each keeping its own colour.
    void fade(float alpha);

    void start() override;
    void remapRefs(const eng::CopyMap& m) override {
        m.remap(image);
        m.remap(imageChilds);
        m.remap(changeScene);
    }

private:
    eng::Routine hide();
};

// Loads a scene by build index after 1.5 seconds, pulsing a picture's alpha meanwhile.
class SceneLoader : public eng::Copyable<SceneLoader> {
public:
    bool loadScene = false;
    int scene = 1;
    eng::Ref<eng::SpriteRenderer> loadingText;

    void start() override;
    void update() override;
    void remapRefs(const eng::CopyMap& m) override { m.remap(loadingText); }

private:
    eng::Routine loading();
};
