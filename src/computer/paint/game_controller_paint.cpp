#include "computer/paint/game_controller_paint.h"

#include "engine/audio/source.h"
#include "engine/render/line_renderer.h"
#include "engine/render/paint_canvas.h"
#include "engine/render/sprite_renderer.h"
#include "input/touch_handler_extended.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "localisation/sounds_lang_manager.h"
#include "shell/game_data.h"
#include "shell/helpers/tools.h"

namespace {

template <class F>
SoundsLangManager::Clip voice(F get) {
    return SoundsLangManager::instance ? get(*SoundsLangManager::instance) : nullptr;
}

// The sorting order of the picture an object belongs to (its own, or its nearest parent's).
int pictureOrder(eng::Object* o) {
    for (; o; o = o->parent())
        if (auto* sr = o->get<eng::SpriteRenderer>()) return sr->sortingOrder();
    return 0;
}

}  // namespace

void GameControllerPaint::awake() {
    TouchHandlerExtended::Init(engine());
    Model::MultilanguageManager::Init(engine());
    Model::MultilanguageStrings::Init(engine());
    SoundsLangManager::Init(engine());
    audioSource = object().get<eng::AudioSource>();
    isPlayGame = false;
}

void GameControllerPaint::start() {
    TouchHandlerInterface::start();
    Init();
}

void GameControllerPaint::Init() {
    object().setActive(true);
    changeColor(1);  // not spoken: painting is not allowed yet
    isPlayGame = true;
    if (colorPalette) {
        eng::Vec3 p = colorPalette->position();
        colorPalette->setPosition({minPosition.x + 2, -0.25f, p.z});
    }
    if (!paintCanvas.empty()) nextImageID = engine().random().range(0, int(paintCanvas.size()));
    play();
}

void GameControllerPaint::play() {
    startRoutine(questionGame(), "questionGame");
    for (size_t i = 0; i < paintCanvas.size(); ++i)
        if (paintCanvas[i]) paintCanvas[i]->setActive(int(i) == nextImageID);
    removeLines();
}

eng::Routine GameControllerPaint::questionGame() {
    float wait = playAudioClip(voice([](auto& s) { return s.getSoundInstructions(SoundsLangManager::AUDIO_INST_PAINT); }));
    co_await eng::seconds(wait + 0.1f);
}

void GameControllerPaint::changeColor(int id) {
    if (id < 0 || id >= int(GameData::PAINT_COLORS.size())) return;
    if (isPlayGame) {
        if (id != WHITE) playAudioClip(voice([&](auto& s) { return s.getSoundColor(id); }));
        else playSound(whiteClip);
    }
    colorId = id;
    paintColor = Helpers::Tools::hexToColor(GameData::PAINT_COLORS[size_t(id)]);
    resetGameColors();
    if (id < int(crayons.size()) && crayons[size_t(id)]) crayons[size_t(id)]->setLocalScale(eng::Vec3{1.2f, 1.2f, 1});
}

void GameControllerPaint::resetGameColors() {
    for (auto& c : crayons)
        if (c) c->setLocalScale(1.0f);
}

void GameControllerPaint::nextImage() {
    // The line under a finger ends first, so that the next move cannot paint into a removed line.
    dropLine();
    nextImageID = paintCanvas.empty() ? 0 : (nextImageID + 1) % int(paintCanvas.size());
    for (size_t i = 0; i < paintCanvas.size(); ++i)
        if (paintCanvas[i]) paintCanvas[i]->setActive(int(i) == nextImageID);
    removeLines();
}

void GameControllerPaint::removeLines() {
    for (eng::Object* o : engine().findAllWithTag("PaintLine")) engine().destroy(o);
    for (eng::PaintCanvas* c : canvases()) c->clear();
}

void GameControllerPaint::reset() {
    if (isActive) {
        for (eng::Object* c : object().children()) engine().destroy(c);
        isActive = false;
        paintFinger_ = -1;
        actualLine = nullptr;
        lineObject = nullptr;
    }
    for (eng::PaintCanvas* c : canvases()) c->clear();
}

void GameControllerPaint::createLine() {
    lineObject = engine().create("line", &object());
    lineObject->tag = "PaintLine";
    auto* line = lineObject->add<eng::LineRenderer>();
    line->setTexture(lineMaterial);
    line->setWidth(LINE_WIDTH);
    line->setColor(paintColor);
    line->setUseWorldSpace(true);
    line->setNumCornerVertices(10);
    line->setNumCapVertices(10);
    line->setSortingLayerName("Background");
    line->setSortingOrder(layerDraw);
    actualLine = line;
    pointsList.clear();
}

void GameControllerPaint::playSound(const Clip& clip) {
    if (eng::AudioSource* s = audioSource.get(); s && clip) s->playOneShot(clip);
}

float GameControllerPaint::playAudioClip(const Clip& clip) {
    if (eng::AudioSource* s = audioSource.get()) {
        s->stop();
        s->clip = clip;
        if (clip) s->play();
    }
    return clip ? float(clip->length()) : 0.0f;
}

// ---- canvases ----

eng::PaintCanvas* GameControllerPaint::canvasFor(int order) {
    auto it = canvases_.find(order);
    if (it != canvases_.end() && it->second) return it->second.get();
    eng::Object* o = engine().create("PaintCanvas-" + std::to_string(order), canvasParent ? canvasParent.get() : nullptr);
    auto* c = o->add<eng::PaintCanvas>();
    c->setArea(pageArea.w > 0 && pageArea.h > 0 ? pageArea : eng::Rect::minMax(minPosition, maxPosition));
    c->setSortingLayerName("Background");
    c->setSortingOrder(order);
    canvases_[order] = eng::Ref<eng::PaintCanvas>(c);
    return c;
}

std::vector<eng::PaintCanvas*> GameControllerPaint::canvases() const {
    std::vector<eng::PaintCanvas*> out;
    for (auto& [order, c] : canvases_)
        if (c) out.push_back(c.get());
    return out;
}

// ---- touches ----

bool GameControllerPaint::tryStart(int finger, eng::Vec2 p) {
    auto& physics = engine().system<eng::Physics2D>();
    touchOn = physics.raycast(p, {0, 0}, 0, eng::kDefaultRaycastLayers & ~(1u << BUTTON_LAYER));
    eng::Collider2D* hit = touchOn.collider.get();
    if (!hit) return false;
    layerDraw = pictureOrder(&hit->object()) - 1;
    isActive = true;
    paintFinger_ = finger;
    fingerSeenFrame_ = engine().time().frameCount;
    createLine();
    return true;
}

void GameControllerPaint::onTouchBegan(int finger, eng::Vec2 p) {
    if (!isPlayGame || isActive) return;  // a second finger waits until the line ends
    tryStart(finger, p);
}

void GameControllerPaint::onTouchMoved(int finger, eng::Vec2 p) {
    if (!isPlayGame) return;
    if (!isActive) {
        if (!tryStart(finger, p)) return;
    } else if (finger != paintFinger_) {
        return;
    }
    pointsList.push_back({p.x, p.y, 0});
    if (actualLine) actualLine->addPosition({p.x, p.y, 0});
    lastLinePosition = p;
}

void GameControllerPaint::onTouchEnded(int finger, eng::Vec2) {
    if (isActive && finger == paintFinger_) endLine();
}

void GameControllerPaint::onTouchPressed(int finger, eng::Vec2) {
    if (isActive && finger == paintFinger_) fingerSeenFrame_ = engine().time().frameCount;
}

void GameControllerPaint::lateUpdate() {
    // A finger that sent nothing this frame was lifted without an end (a cancelled touch).
    if (isActive && fingerSeenFrame_ != engine().time().frameCount) endLine();
}

void GameControllerPaint::endLine() {
    isActive = false;
    paintFinger_ = -1;
    eng::LineRenderer* line = actualLine.get();
    // A tap leaves no dot.
    if (line && line->positionCount() > 1) canvasFor(line->sortingOrder())->bake(*line);
    if (lineObject) engine().destroy(lineObject.get());
    lineObject = nullptr;
    actualLine = nullptr;
    pointsList.clear();
}

void GameControllerPaint::dropLine() {
    if (!isActive) return;
    isActive = false;
    paintFinger_ = -1;
    if (lineObject) engine().destroy(lineObject.get());
    lineObject = nullptr;
    actualLine = nullptr;
    pointsList.clear();
}
