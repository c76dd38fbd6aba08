#include "shell/startup/change_scene.h"

void ChangeScene::start() { prepare(); }

void ChangeScene::prepare() {
    if (prepared_) return;
    prepared_ = true;
    button = object().get<eng::Button>();
    if (!button && runOnClick) button = object().add<eng::Button>();
    eng::Ref<ChangeScene> self(this);
    if (hasFadeTransition) {
        if (fade) {
            eng::Object& tpl = fade->object();
            eng::Object* copy = engine().instantiate(tpl, tpl.position());
            fade = copy->get<FadeTransition>();
            fade->fadeOutCallback = [self] {
                if (self) self->LoadScene();
            };
            if (runOnClick)
                button->onClick().add([self] {
                    if (!self || !self->fade) return;
                    self->fade->BeginFade();
                    self->playSound();
                });
        } else {
            engine().log().error("Add FadeTransition obj, or unselect hasFadeTransition");
        }
    } else if (runOnClick) {
        button->onClick().add([self] {
            if (!self) return;
            self->LoadScene();
            self->playSound();
        });
    }
    if (sound) {
        auto* source = object().add<eng::AudioSource>();
        source->playOnAwake = false;
        source->clip = sound;
        audio = source;
    }
}

void ChangeScene::load(const std::string& name) {
    sceneName = name;
    load();
}

void ChangeScene::load() {
    prepare();
    if (hasFadeTransition) {
        if (fade) fade->BeginFade();
        else engine().log().error("Add FadeTransition obj, or unselect hasFadeTransition");
    } else {
        LoadScene();
    }
    playSound();
}

void ChangeScene::LoadScene() {
    beforeChange();
    engine().loadScene(sceneName);
}

void ChangeScene::playSound() {
    if (sound && audio) audio->play();
}
