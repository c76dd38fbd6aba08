#pragma once
// Changes to a named scene from a button or a script, optionally through a fade overlay and with
// a click sound.
#include <memory>
#include <string>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/ui/button.h"
#include "shell/startup/fade_transition.h"

class ChangeScene : public eng::Copyable<ChangeScene> {
public:
    std::string sceneName;
    bool runOnClick = true;
    bool hasFadeTransition = false;
    // A fade template in the scene; at the first frame replaced by this component's own copy.
    eng::Ref<FadeTransition> fade;
    eng::Event<> beforeChange;
    std::shared_ptr<eng::AudioClip> sound;
    eng::Ref<eng::AudioSource> audio;
    eng::Ref<eng::Button> button;

    void load(const std::string& name);
    void load();
    // Raises beforeChange, then loads sceneName as the only scene.
    void LoadScene();

    void start() override;
    void remapRefs(const eng::CopyMap& m) override {
        m.remap(fade);
        m.remap(audio);
        m.remap(button);
    }

private:
    // The first-frame set-up; run early when load() comes first.
    void prepare();
    void playSound();
    bool prepared_ = false;
};
