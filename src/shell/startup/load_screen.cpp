#include "shell/startup/load_screen.h"

#include "engine/render/sprite_renderer.h"

void LoadScreen::start() {
    image = object().get<eng::Image>();
    if (image) logoColor = image->color();
    imageChilds.clear();
    for (eng::Image* i : object().getAllInChildren<eng::Image>()) imageChilds.emplace_back(i);
    changeScene = object().get<ChangeScene>();
    startRoutine(hide(), "hide");
}

eng::Routine LoadScreen::hide() {
    co_await eng::seconds(0.5);
    if (changeScene) changeScene->load();
    else engine().log().error("LoadScreen " + describe() + " has no ChangeScene");
    onHide();
}

void LoadScreen::fade(float alpha) {
    if (image) image->setColor(logoColor.withAlpha(alpha));
    for (auto& child : imageChilds) {
        if (!child) continue;
        childColor = child->color();
        child->setColor(childColor.withAlpha(alpha));
    }
}

void SceneLoader::start() {
    loadScene = true;
    startRoutine(loading(), "loading");
}

eng::Routine SceneLoader::loading() {
    co_await eng::seconds(1.5);
    auto op = engine().loadSceneAsync(scene);
    while (!op->isDone) co_await eng::nextFrame();
}

void SceneLoader::update() {
    if (!loadScene || !loadingText) return;
    loadingText->setAlpha(eng::pingPong(float(engine().time().time), 1));
}
