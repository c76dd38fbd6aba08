// The interface ray cast, pointer events, buttons and scroll views.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "support/headless.h"

namespace {

using namespace eng;

struct Ui {
    testkit::Headless h{{.width = 1920, .height = 1080}};
    Object* canvas;
    Ui() {
        canvas = h.engine().create("Canvas");
        canvas->add<Canvas>();
    }
    Engine& e() { return h.engine(); }
    // A white image centred at canvas point `at` (from the bottom left) of `size`.
    Image* image(const char* name, Vec2 at, Vec2 size, Object* parent = nullptr) {
        Object* o = e().create(name, parent ? parent : canvas);
        auto* rt = o->add<RectTransform>();
        rt->setAnchor({0, 0});
        if (parent) rt->setAnchor({0.5f, 0.5f});
        rt->setAnchoredPosition(at);
        rt->setSizeDelta(size);
        return o->add<Image>();
    }
    std::vector<std::string> hits(Vec2 screen) {
        std::vector<std::string> out;
        for (auto& r : e().system<EventSystem>().raycastAll(screen)) out.push_back(r.object->name);
        return out;
    }
};

TEST(Raycast, TopElementFirstAndHiddenOnesIgnored) {
    Ui ui;
    ui.image("back", {960, 540}, {1000, 800});
    Image* front = ui.image("front", {960, 540}, {400, 400});
    Image* child = ui.image("child", {0, 0}, {100, 100}, &front->object());
    Vec2 centre{960, 540};
    EXPECT_EQ(ui.hits(centre), (std::vector<std::string>{"child", "front", "back"}));
    EXPECT_EQ(ui.hits({960 + 150, 540}), (std::vector<std::string>{"front", "back"}));
    EXPECT_TRUE(ui.hits({10, 10}).empty());

    child->object().setActive(false);
    EXPECT_EQ(ui.hits(centre), (std::vector<std::string>{"front", "back"}));
    child->object().setActive(true);
    front->setRaycastTarget(false);
    EXPECT_EQ(ui.hits(centre), (std::vector<std::string>{"child", "back"}));
    front->setRaycastTarget(true);
    front->setEnabled(false);
    EXPECT_EQ(ui.hits(centre), (std::vector<std::string>{"child", "back"}));
    front->setEnabled(true);
    auto* group = front->object().add<CanvasGroup>();
    group->setBlocksRaycasts(false);
    EXPECT_EQ(ui.hits(centre), (std::vector<std::string>{"back"}));
    group->setBlocksRaycasts(true);
    ui.canvas->setActive(false);
    EXPECT_TRUE(ui.hits(centre).empty());
}

// An element that waits at scale 0 for its pop-in must not catch touches meant for others.
TEST(Raycast, AnElementScaledToNothingCatchesNoTouch) {
    Ui ui;
    ui.image("visible", {300, 300}, {200, 200});
    Image* waiting = ui.image("waiting", {1500, 800}, {200, 200});
    waiting->object().setLocalScale(0.0f);
    EXPECT_EQ(ui.hits({300, 300}), (std::vector<std::string>{"visible"}));
    EXPECT_TRUE(ui.hits({1500, 800}).empty());
    waiting->object().setLocalScale(1.0f);
    EXPECT_EQ(ui.hits({1500, 800}), (std::vector<std::string>{"waiting"}));
}

TEST(Raycast, LaterCanvasOrHigherOrderIsOnTopAndMasksClip) {
    Ui ui;
    ui.image("low", {960, 540}, {400, 400});
    Object* top = ui.e().create("Top canvas");
    auto* c2 = top->add<Canvas>();
    c2->setSortingOrder(5);
    Object* o = ui.e().create("high", top);
    o->add<RectTransform>()->setSizeDelta({400, 400});
    o->add<Image>();
    ui.canvas->get<Canvas>()->setSortingOrder(10);
    EXPECT_EQ(ui.hits({960, 540}), (std::vector<std::string>{"low", "high"}));

    // A clipping parent: its child is only found inside it.
    Image* window = ui.image("window", {300, 300}, {200, 200});
    window->setRaycastTarget(false);
    window->object().add<RectMask>();
    ui.image("big", {0, 0}, {600, 600}, &window->object());
    EXPECT_EQ(ui.hits({300, 300}), (std::vector<std::string>{"big"}));
    EXPECT_TRUE(ui.hits({300 + 150, 300}).empty());
}

TEST(Raycast, ThroughACameraCanvasWithAnOffsetViewport) {
    testkit::Headless h({.width = 1000, .height = 500});
    Object* camObj = h.engine().create("Main Camera");
    camObj->setPosition({4, -2, -10});
    auto* cam = camObj->add<Camera>();
    cam->setViewport({0.5f, 0, 0.5f, 1});
    Object* co = h.engine().create("Canvas");
    auto* canvas = co->add<Canvas>();
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    Object* o = h.engine().create("target", co);
    auto* rt = o->add<RectTransform>();
    rt->setAnchor({0, 1});  // top-left corner of the camera's area
    rt->setPivot({0, 1});
    rt->setSizeDelta({200, 200});
    o->add<Image>();
    auto& es = h.engine().system<EventSystem>();
    // The camera draws the right half of the screen; the canvas's top-left corner is at (500, 500).
    ASSERT_EQ(es.raycastAll({510, 490}).size(), 1u);
    EXPECT_TRUE(es.raycastAll({490, 490}).empty());
    EXPECT_TRUE(es.raycastAll({510, 200}).empty());
    auto hit = es.raycastAll({520, 480});
    ASSERT_EQ(hit.size(), 1u);
    Vec3 w = cam->screenToWorld(Vec2{520, 480});
    EXPECT_NEAR(hit[0].worldPosition.x, w.x, 1e-3f);
    EXPECT_NEAR(hit[0].worldPosition.y, w.y, 1e-3f);
}

// Records the pointer events it hears.
class Listener : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
public:
    std::vector<std::string> heard;
    void onPointerDown(const PointerEvent&) override { heard.push_back("down"); }
    void onPointerUp(const PointerEvent&) override { heard.push_back("up"); }
    void onPointerClick(const PointerEvent& e) override { heard.push_back("click " + std::to_string(e.pointerId)); }
    void onPointerEnter(const PointerEvent&) override { heard.push_back("enter"); }
    void onPointerExit(const PointerEvent&) override { heard.push_back("exit"); }
};

TEST(PointerEvents, TapDeliversToTheNearestListenerAbove) {
    Ui ui;
    Image* parent = ui.image("parent", {960, 540}, {600, 600});
    auto* l = parent->object().add<Listener>();
    ui.image("inner", {0, 0}, {200, 200}, &parent->object());  // no listener: the parent hears
    ui.h.tap(0.5f, 0.5f, 3);
    EXPECT_EQ(l->heard, (std::vector<std::string>{"enter", "down", "up", "click 3", "exit"}));
}

TEST(PointerEvents, ReleasingElsewhereIsNoClickAndHiddenListenersHearNothing) {
    Ui ui;
    Image* a = ui.image("a", {480, 540}, {300, 300});
    auto* l = a->object().add<Listener>();
    ui.h.touchDown(0, 0.25f, 0.5f);
    ui.h.frames(1);
    ui.h.touchMove(0, 0.9f, 0.5f);
    ui.h.frames(1);
    ui.h.touchUp(0, 0.9f, 0.5f);
    ui.h.frames(1);
    EXPECT_EQ(l->heard, (std::vector<std::string>{"enter", "down", "exit", "up"}));
    l->heard.clear();
    a->object().setActive(false);
    ui.h.tap(0.25f, 0.5f);
    EXPECT_TRUE(l->heard.empty());
}

TEST(PointerEvents, MouseIsPointerMinusOne) {
    Ui ui;
    Image* a = ui.image("a", {960, 540}, {300, 300});
    auto* l = a->object().add<Listener>();
    ui.h.input().mouseMove({960, 540});
    ui.h.frames(1);
    ui.h.input().mouseButton(0, true, {960, 540});
    ui.h.frames(1);
    ui.h.input().mouseButton(0, false, {960, 540});
    ui.h.frames(2);
    EXPECT_EQ(l->heard, (std::vector<std::string>{"enter", "down", "up", "click -1"}));  // the mouse stays over it
}

TEST(ButtonTest, ClickRaisesTheEventAndPressShowsThePressedLook) {
    Ui ui;
    Image* img = ui.image("button", {960, 540}, {300, 150});
    auto* b = img->object().add<Button>();
    b->setPressedScale(0.9f);
    int clicks = 0;
    b->onClick().add([&] { ++clicks; });
    ui.h.touchDown(0, 0.5f, 0.5f);
    ui.h.frames(1);
    EXPECT_TRUE(b->isPressed());
    EXPECT_NEAR(img->object().localScale().x, 0.9f, 1e-5f);
    EXPECT_LT(img->stateTint().r, 1.0f);
    ui.h.touchUp(0, 0.5f, 0.5f);
    ui.h.frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_NEAR(img->object().localScale().x, 1.0f, 1e-5f);
    b->setInteractable(false);
    ui.h.tap(0.5f, 0.5f);
    EXPECT_EQ(clicks, 1);
}

TEST(ButtonTest, AClickHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    Ui ui;
    Image* img = ui.image("button", {960, 540}, {300, 150});
    auto* b = img->object().add<Button>();
    b->onClick().add([] { throw std::runtime_error("boom"); });
    ui.h.tap(0.5f, 0.5f);
    EXPECT_NE(ui.h.errors().find("boom"), std::string::npos);
}

struct Scroll {
    Ui ui;
    ScrollRect* scroll;
    RectTransform* content;
    Scroll() {
        Image* view = ui.image("view", {960, 540}, {400, 400});
        view->object().add<RectMask>();
        scroll = view->object().add<ScrollRect>();
        scroll->setHorizontal(false);
        Object* c = ui.e().create("content", &view->object());
        content = c->add<RectTransform>();
        content->setAnchor({0.5f, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({400, 1600});
        c->add<Image>();
        scroll->setContent(content);
    }
    // Drags from the view's centre by dy pixels (up) over n frames and lets go.
    void drag(float dy, int n, bool release = true) {
        ui.h.touchDown(0, 0.5f, 0.5f);
        ui.h.frames(1);
        for (int i = 1; i <= n; ++i) {
            ui.h.touchMove(0, 0.5f, 0.5f - dy * float(i) / float(n) / 1080.0f);
            ui.h.frames(1);
        }
        if (release) {
            ui.h.touchUp(0, 0.5f, 0.5f - dy / 1080.0f);
            ui.h.frames(1);
        }
    }
};

TEST(ScrollView, DragMovesTheContentAndMomentumCarriesOn) {
    Scroll s;
    s.drag(300, 6);
    float after = s.content->anchoredPosition().y;
    EXPECT_GT(after, 200);  // the first pixels only decide that it is a drag
    EXPECT_GT(s.scroll->velocity().y, 0);
    s.ui.h.frames(10);
    float later = s.content->anchoredPosition().y;
    EXPECT_GT(later, after + 10);
    s.scroll->stopMovement();
    s.ui.h.frames(5);
    EXPECT_EQ(s.scroll->velocity(), Vec2{});
    EXPECT_NEAR(s.content->anchoredPosition().y, later, 1.0f);
}

TEST(ScrollView, PulledPastTheEdgeItSpringsBack) {
    Scroll s;
    s.drag(-200, 4);  // pulls the content down past its top
    EXPECT_LT(s.content->anchoredPosition().y, -20);
    s.ui.h.seconds(1.5);
    EXPECT_NEAR(s.content->anchoredPosition().y, 0, 1.0f);
}

TEST(ScrollView, DraggingAButtonInsideScrollsInsteadOfClicking) {
    Scroll s;
    Object* bo = s.ui.e().create("item", &s.content->object());
    auto* brt = bo->add<RectTransform>();
    brt->setAnchor({0.5f, 1});
    brt->setAnchoredPosition({0, -200});
    brt->setSizeDelta({300, 300});
    bo->add<Image>();
    auto* b = bo->add<Button>();
    int clicks = 0;
    b->onClick().add([&] { ++clicks; });
    s.drag(150, 5);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPressed());
    EXPECT_GT(s.content->anchoredPosition().y, 100);
}

}  // namespace

namespace {

using namespace eng;

// The interface's own types are found by their kind bit: a subclass is found as its base but
// never as a sibling, copies keep their kinds, and one being destroyed is passed over.
TEST(ComponentKinds, FoundAsTheirTypeOnlyInCopiesTooAndNotWhileDestroyed) {
    testkit::Headless h;
    Engine& e = h.engine();
    Object* o = e.create("o");
    auto* rt = o->add<RectTransform>();
    auto* text = o->add<Text>();
    auto* image = o->add<Image>();
    o->add<CanvasGroup>();
    EXPECT_EQ(o->get<RectTransform>(), rt);
    EXPECT_EQ(o->get<Graphic>(), text);
    EXPECT_EQ(o->get<Image>(), image);
    EXPECT_EQ(o->get<Text>(), text);
    EXPECT_EQ(o->getAll<Graphic>().size(), 2u);
    EXPECT_EQ(o->get<RectMask>(), nullptr);
    EXPECT_NE(o->get<CanvasGroup>(), nullptr);

    Object* copy = e.instantiate(*o);
    EXPECT_NE(copy->get<Graphic>(), nullptr);
    EXPECT_NE(copy->get<Graphic>(), text);
    EXPECT_EQ(copy->getAll<Graphic>().size(), 2u);
    EXPECT_NE(copy->get<CanvasGroup>(), nullptr);

    e.destroy(text);
    EXPECT_EQ(o->get<Graphic>(), image);
}

}  // namespace
