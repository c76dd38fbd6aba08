#include "shell/startup/scenes.h"

#include "engine/anim/logo_sequence.h"
#include "engine/anim/video_player.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_text.h"
#include "shell/game_data.h"
#include "shell/startup/intro.h"

namespace shell {

namespace {

// The colour the intro fades to: the "Loading" label reads on it once the video is hidden.
constexpr eng::Color kPaper = eng::Color::rgba8(255, 246, 233);

eng::Object* mainCamera(eng::Engine& e, eng::Color background) {
    eng::Object* o = e.create("Main Camera");
    o->tag = "MainCamera";
    o->setPosition({0, 0, -10});
    auto* cam = o->add<eng::Camera>();
    cam->setOrthographicSize(5);
    cam->setBackgroundColor(background);
    return o;
}

eng::Object* canvas(eng::Engine& e) {
    eng::Object* o = e.create("Canvas");
    auto* c = o->add<eng::Canvas>();
    c->setSortingLayerName("FrontUI");
    c->setMatchWidthOrHeight(0.5f);
    return o;
}

eng::Text* label(eng::Engine& e, eng::Object* parent, const char* name, eng::Vec2 anchor, eng::Vec2 size,
                 float fontSize, eng::Color color) {
    eng::Object* o = e.create(name, parent);
    auto* rt = o->add<eng::RectTransform>();
    rt->setAnchor(anchor);
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchoredPosition({0, 0});
    rt->setSizeDelta(size);
    auto* t = o->add<eng::Text>();
    t->setFontSize(fontSize);
    t->setAlignment(eng::TextAnchor::MiddleCenter);
    t->setColor(color);
    return t;
}

// The start screen's word in the device's language (the app's language may not be chosen yet).
std::string loadingWord(eng::Engine& e) {
    Model::MultilanguageManager::Init(e);
    auto* m = Model::MultilanguageManager::instance.get();
    if (!m) return "Loading";
    int lang = Model::MultilanguageManager::languageOfDevice(m->deviceLanguage(), m->langs);
    try {
        std::string word = m->getText("loading", lang);
        // The dots are the label's animation.
        while (!word.empty() && (word.back() == '.' || word.back() == ' ')) word.pop_back();
        if (word.size() >= 3 && word.compare(word.size() - 3, 3, "\xE2\x80\xA6") == 0) word.resize(word.size() - 3);
        return word.empty() ? "Loading" : word;
    } catch (const std::exception& ex) {
        e.log().error(std::string("Start screen: ") + ex.what());
        return "Loading";
    }
}

}  // namespace

void buildStartScene(eng::Engine& e) {
    GameData::loadConfig(e);
    mainCamera(e, kPaper);

    eng::Object* video = e.create("Intro");
    auto* vp = video->add<eng::VideoPlayer>();
    auto logo = std::make_shared<eng::LogoSequence>();
    logo->title = "playdesk";
    logo->outroColor = kPaper;
    vp->clip = logo;
    vp->fit = eng::VideoFit::CameraView;
    vp->playOnAwake = false;
    auto* intro = video->add<Intro>();
    intro->vp = vp;

    eng::Object* ui = canvas(e);
    // Invisible until the label routine turns it black.
    eng::Text* loading = label(e, ui, "LoadingText", {0.5f, 0.12f}, {900, 140}, 72, eng::Color::black().withAlpha(0));
    auto* loader = loading->object().add<LoadIntro>();
    loader->loadingWord = loadingWord(e);
    loading->setText(loader->loadingWord);
    loader->scene = 1;
    loader->LoadingText = loading;
    intro->loadIntro = loader;
}

void buildPlaceholderMenu(eng::Engine& e) {
    Model::MultilanguageManager::Init(e);
    mainCamera(e, eng::Color::rgba8(191, 226, 255));
    eng::Object* ui = canvas(e);
    eng::Text* title = label(e, ui, "Title", {0.5f, 0.5f}, {1600, 300}, 120, eng::Color::rgba8(40, 50, 90));
    auto* mt = title->object().add<Model::MultilanguageText>();
    mt->nameID = "menu_title";
}

}  // namespace shell
