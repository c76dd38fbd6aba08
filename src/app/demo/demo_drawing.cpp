#include <cmath>
#include <string>

#include "app/demo/demo_parts.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mask.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace demo {

namespace {

using namespace eng;

// Turns its object about an axis, in degrees per second.
class Spinner : public Component {
public:
    Vec3 axis{0, 1, 0};
    float speed = 90;
    void update() override {
        angle_ += speed * engine().time().deltaTime;
        object().setLocalRotation(Quat::axisAngle(axis, angle_));
    }

private:
    float angle_ = 0;
};

// Rocks its object back and forth about an axis.
class Rocker : public Component {
public:
    Vec3 axis{1, 0, 0};
    float amplitude = 60, speed = 2;
    void update() override {
        float a = amplitude * 0.5f * (1 - std::cos(float(engine().time().time) * speed));
        object().setLocalRotation(Quat::axisAngle(axis, a));
    }
};

// Moves a sponge over a dusty window, leaving a cleaning mark every other frame.
class Wiper : public Component {
public:
    Object* window = nullptr;
    Vec2 half{1.6f, 1.1f};
    float headStart = 1.5f;  // seconds of wiping done before the first frame
    void start() override {
        for (float t = 0; t < headStart; t += 1.0f / 30.0f) wipeAt(t);
        t_ = headStart;
    }
    void update() override {
        t_ += engine().time().deltaTime;
        if (++frames_ % 2 == 0) wipeAt(t_);
    }

private:
    void wipeAt(float t) {
        // A zig-zag from the top downwards, then around again.
        float x = std::sin(t * 3.2f) * half.x * 0.9f;
        float y = half.y * 0.85f - std::fmod(t * 0.55f, half.y * 1.7f);
        object().setLocalPosition({x, y, -0.1f});
        if (!window) return;
        // Three rounds of the zig-zag leave the window clean: the sponge goes on, marks made after
        // that would lie under older ones (the mask is the union of them all).
        const float round = half.y * 1.7f / 0.55f;
        if (t > 3 * round) return;
        Object* mark = engine().create("mark", window);
        mark->setLocalPosition({x, y, 0});
        auto* m = mark->add<MaskMark>();
        m->setRadius(0.32f);
        m->setSoftness(0.35f);
        m->setScope(window);
        // Kept by the dust once stamped, then gone: hundreds of live marks were walked every frame.
        m->setStampOnce(true);
    }
    float t_ = 0;
    int frames_ = 0;
};

Sprite pictureOr(Engine& e, const char* path, Sprite fallback) {
    if (e.resources().exists(path, {".png"})) {
        Sprite s = Sprite::load(e, path);
        if (s.valid()) return s;
    }
    return fallback;
}

SpriteRenderer* sprite(Engine& e, const char* name, Sprite s, Vec3 pos, const char* layer, int order = 0,
                       Object* parent = nullptr) {
    Object* o = e.create(name, parent);
    o->setLocalPosition(pos);
    auto* r = o->add<SpriteRenderer>();
    r->setSprite(std::move(s));
    r->setSortingLayerName(layer);
    r->setSortingOrder(order);
    return r;
}

TextLabel* label(Engine& e, const char* text, Vec3 pos, float size, Color c, Object* parent = nullptr) {
    Object* o = e.create(std::string("label ") + text, parent);
    o->setLocalPosition(pos);
    auto* t = o->add<TextLabel>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(c);
    t->setSortingLayerName("FrontUI");
    return t;
}

// A dusty layer: brown with speckles, nearly opaque.
TexturePtr dustTexture(Engine& e, int w, int h) {
    auto t = Texture::create(w, h);
    auto& px = t->rgba();
    Random r(42);
    for (int i = 0; i < w * h; ++i) {
        float n = r.value();
        uint8_t* p = &px[size_t(i) * 4];
        p[0] = uint8_t(150 + 40 * n), p[1] = uint8_t(120 + 35 * n), p[2] = uint8_t(85 + 30 * n), p[3] = 235;
    }
    t->markDirty();
    (void)e;
    return t;
}

}  // namespace

void addDrawingDemo(Engine& engine) {
    // Camera: 10 world units high.
    Object* camObj = engine.create("Main Camera");
    camObj->tag = "MainCamera";
    camObj->setPosition({0, 0, -10});
    auto* cam = camObj->add<Camera>();
    cam->setOrthographicSize(5);
    cam->setBackgroundColor(Color::rgba8(120, 190, 240));

    // Background layer: the hills picture, or a sky gradient without it.
    if (engine.resources().exists("Pictures/Backgrounds/hills", {".png"})) {
        sprite(engine, "Hills", Sprite::load(engine, "Pictures/Backgrounds/hills"), {0, 0, 4}, "Background", -5);
    } else {
        auto* sky = sprite(engine, "Sky",
                           Sprite::fromTexture(Texture::gradient({Color::rgba8(120, 200, 90), Color::rgba8(170, 225, 255),
                                                                  Color::rgba8(95, 170, 240)})),
                           {0, 0, 5}, "Background", -10);
        sky->object().setLocalScale({1800, 340, 1});
    }

    // Three overlapping discs, made in reverse order, drawn by layer: Background, Default, FrontUI.
    sprite(engine, "Disc FrontUI", shapes::circleSprite(180, Color::rgba8(24, 181, 255), 8, Color::white()),
           {-4.3f, 2.0f, 0}, "FrontUI");
    sprite(engine, "Disc Default", shapes::circleSprite(180, Color::rgba8(76, 187, 23), 8, Color::white()),
           {-5.1f, 2.6f, 0}, "Default", 50);
    sprite(engine, "Disc Background", shapes::circleSprite(180, Color::rgba8(229, 82, 64), 8, Color::white()),
           {-5.9f, 2.0f, 0}, "Background", 100);
    label(engine, "layers", {-5.1f, 0.7f, 0}, 34, Color::rgba8(40, 50, 90));

    // Pictures turned in 3D: a duck and its copy facing the other way, a cat spinning, a frog tipping back.
    Sprite cat = pictureOr(engine, "Pictures/Things/cat", shapes::circleSprite(200, Color::rgba8(255, 180, 80)));
    Sprite frog = pictureOr(engine, "Pictures/Things/frog", shapes::circleSprite(200, Color::rgba8(90, 200, 90)));
    Sprite duck = pictureOr(engine, "Pictures/Things/duck", shapes::circleSprite(200, Color::rgba8(255, 220, 60)));
    sprite(engine, "Duck", duck, {-7.2f, -1.4f, 0}, "Default", 1)->object().setLocalScale(0.8f);
    auto* turned = sprite(engine, "Duck turned", duck, {-5.6f, -1.4f, 0}, "Default", 1);
    turned->object().setLocalEuler({0, 180, 0});
    turned->object().setLocalScale(0.8f);
    label(engine, "(0, 180, 0)", {-5.6f, -2.7f, 0}, 30, Color::rgba8(30, 60, 30));
    auto* spin = sprite(engine, "Cat spinning", cat, {-3.6f, -1.4f, 0}, "Default", 1);
    spin->object().setLocalScale(0.8f);
    spin->object().add<Spinner>()->speed = 120;
    Object* pivot = engine.create("Frog pivot");
    pivot->setPosition({-1.6f, -2.3f, 0});
    auto* tip = sprite(engine, "Frog tipping", frog, {0, 0.9f, 0}, "Default", 1, pivot);
    tip->object().setLocalScale(0.8f);
    pivot->add<Rocker>()->axis = {1, 0, 0};

    // A line with round corners and caps, coloured along its length.
    Object* lineObj = engine.create("Rainbow line");
    auto* line = lineObj->add<LineRenderer>();
    std::vector<Vec3> pts;
    for (int i = 0; i <= 12; ++i) {
        float x = -7.5f + float(i) * 0.62f;
        pts.push_back({x, -3.9f + 0.45f * std::sin(float(i) * 1.1f), 0});
    }
    line->setPositions(pts);
    line->setStartWidth(0.28f);
    line->setEndWidth(0.16f);
    line->setNumCornerVertices(6);
    line->setNumCapVertices(6);
    line->setColorGradient(Gradient::even({Color::rgba8(229, 82, 64), Color::rgba8(255, 207, 8), Color::rgba8(76, 187, 23),
                                           Color::rgba8(24, 181, 255), Color::rgba8(160, 90, 230)}));
    line->setSortingOrder(5);

    // Sparkles around a star, and confetti now and then.
    Sprite star = pictureOr(engine, "Pictures/Things/star", Sprite::fromTexture(shapes::star(200, Color::rgba8(255, 207, 8))));
    auto* starR = sprite(engine, "Star", star, {0.6f, 2.4f, 0}, "Default", 2);
    starR->object().setLocalScale(0.8f);
    Object* sparkObj = engine.create("Sparkles", &starR->object());
    auto* sparkles = sparkObj->add<ParticleSystem>();
    particles::sparkles(*sparkles);
    sparkles->shape.radius = 1.0f;
    sparkles->emission.rateOverTime = 30;
    sparkles->setSortingOrder(3);
    sparkles->simulate(1.0f);
    Object* confObj = engine.create("Confetti");
    confObj->setPosition({0.6f, -0.6f, 0});
    auto* confetti = confObj->add<ParticleSystem>();
    particles::confetti(*confetti);
    confetti->main.looping = true;
    confetti->main.duration = 2.5f;
    confetti->main.simulationSpace = SimulationSpace::World;
    confetti->setSortingOrder(4);
    confetti->simulate(0.7f);

    // A dusty window that a sponge wipes clean, showing the picture under it.
    Object* window = engine.create("Window");
    window->setPosition({5.0f, 0.9f, 0});
    Vec2 half{1.9f, 1.3f};
    auto* frame = sprite(engine, "Frame", shapes::roundedRectSprite(420, 300, 30, Color::white(), 0, Color::white(), 12),
                         {0.04f, -0.04f, 0.2f}, "Default", 10, window);
    (void)frame;
    Sprite view = pictureOr(engine, "Pictures/Backgrounds/pond", shapes::roundedRectSprite(380, 260, 20, Color::rgba8(80, 160, 230)));
    auto* viewR = sprite(engine, "View", view, {0, 0, 0.1f}, "Default", 11, window);
    if (view.rect.w > 0) viewR->object().setLocalScale({2 * half.x * 100 / view.rect.w, 2 * half.y * 100 / view.rect.h, 1});
    auto* dust = sprite(engine, "Dust", Sprite::fromTexture(dustTexture(engine, int(half.x * 200), int(half.y * 200))),
                        {0, 0, 0}, "Default", 12, window);
    dust->setMaskInteraction(MaskInteraction::VisibleOutsideMask);
    Sprite sponge = pictureOr(engine, "Pictures/Things/sponge", shapes::circleSprite(80, Color::rgba8(255, 230, 90)));
    auto* spongeR = sprite(engine, "Sponge", sponge, {0, 0, -0.1f}, "Default", 13, window);
    spongeR->object().setLocalScale(0.4f);
    auto* wiper = spongeR->object().add<Wiper>();
    wiper->window = window;
    wiper->half = half;
    label(engine, "mask", {5.0f, -0.8f, 0}, 34, Color::rgba8(40, 50, 90));

    // A world label with rich text.
    label(engine, "<color=#E55240>world</color> <b>text</b>", {0.6f, 0.9f, 0}, 44, Color::rgba8(40, 50, 90));

    // Interface layer: a rich-text title anchored at the top, a button anchored bottom right.
    Object* canvasObj = engine.create("Canvas");
    auto* canvas = canvasObj->add<Canvas>();
    canvas->setSortingLayerName("FrontUI");
    canvas->setMatchWidthOrHeight(0.5f);

    Object* titleBg = engine.create("Title", canvasObj);
    auto* titleRt = titleBg->add<RectTransform>();
    titleRt->setAnchor({0.5f, 1});
    titleRt->setPivot({0.5f, 1});
    titleRt->setAnchoredPosition({0, -24});
    titleRt->setSizeDelta({1500, 190});
    auto* titleImg = titleBg->add<Image>();
    titleImg->setSprite(shapes::roundedRectSprite(120, 120, 40, Color::white(), 0, Color::white(), 10));
    titleImg->setType(ImageType::Sliced);
    titleImg->setColor(Color(1, 1, 1, 0.85f));
    Object* titleText = engine.create("Text", titleBg);
    auto* ttRt = titleText->add<RectTransform>();
    ttRt->fillParent();
    ttRt->setSizeDelta({-40, -20});
    auto* tt = titleText->add<Text>();
    tt->setText("<color=#E55240>Hello!</color>  <color=#4CBB17>¡Hola, niño!</color>  <color=#18B5FF>Olá, criança!</color>\n"
                "<b>á é í ó ú ã ç</b>  <size=44><color=#9B59B6>Ñandú · Pinguim · Corazón</color></size>");
    tt->setFontSize(60);
    tt->setAlignment(TextAnchor::MiddleCenter);
    tt->setColor(Color::rgba8(40, 50, 90));

    Object* buttonObj = engine.create("Button", canvasObj);
    auto* brt = buttonObj->add<RectTransform>();
    brt->setAnchor({1, 0});
    brt->setPivot({1, 0});
    brt->setAnchoredPosition({-48, 48});
    brt->setSizeDelta({380, 150});
    auto* bimg = buttonObj->add<Image>();
    bimg->setSprite(shapes::roundedRectSprite(120, 120, 44, Color::white(), 0, Color::white(), 12));
    bimg->setType(ImageType::Sliced);
    bimg->setColor(Color::rgba8(255, 140, 40));
    auto* button = buttonObj->add<Button>();
    button->setPressedScale(0.92f);
    Object* btext = engine.create("Label", buttonObj);
    auto* btrt = btext->add<RectTransform>();
    btrt->fillParent();
    btrt->setSizeDelta({0, -12});
    auto* bt = btext->add<Text>();
    bt->setText("<b>¡Vamos!</b>");
    bt->setFontSize(70);
    bt->setAlignment(TextAnchor::MiddleCenter);
    bt->setColor(Color::white());
    Ref<ParticleSystem> confRef(confetti);
    Ref<Camera> camRef(cam);
    button->onClick().add([confRef, camRef, &engine] {
        engine.log().info("demo: button clicked");
        if (confRef) confRef->emit(60);
        if (camRef) camRef->shake(0.15f, 0.4f);
    });
}

}  // namespace demo
