#pragma once
// The colouring game: a line picture over a white page, six crayons and a next-picture button. Paint
// goes one step below the touched picture in drawing order and shows through its open areas, like a
// colouring book. The line under the finger is a live line drawer; when it ends it is baked into the
// paint canvas of its sorting order, so that minutes of scribbling cost one picture a frame.
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/physics/physics2d.h"
#include "engine/render/texture.h"
#include "input/touch_handler_interface.h"

namespace eng {
class AudioSource;
class LineRenderer;
class PaintCanvas;
}  // namespace eng

class GameControllerPaint : public TouchHandlerInterface {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr float LINE_WIDTH = 0.65f;
    static constexpr int WHITE = 5;  // the last palette entry, which has no name
    // Colliders on this layer (crayons, holder, buttons) are not seen by the paint ray.
    static constexpr int BUTTON_LAYER = 9;

    // Set by the scene.
    eng::TexturePtr lineMaterial;  // null: plain
    eng::Vec2 minPosition, maxPosition;  // the painting area's corners in world units
    // Where paint stays (the page): canvases are clipped to it. Empty: the painting area.
    eng::Rect pageArea;
    std::vector<eng::Ref<eng::Object>> crayons;
    std::vector<eng::Ref<eng::Object>> paintCanvas;  // the line pictures
    eng::Ref<eng::Object> colorPalette;
    // Where the canvases live (not under the game object, whose children are the lines).
    eng::Ref<eng::Object> canvasParent;
    Clip whiteClip;  // white has no name: it answers with this sound

    eng::Ref<eng::LineRenderer> actualLine;
    eng::Ref<eng::Object> lineObject;
    std::vector<eng::Vec3> pointsList;
    eng::Vec2 lastLinePosition;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Color paintColor;
    bool isActive = false;
    eng::RaycastHit2D touchOn;
    int layerDraw = 0;
    bool isPlayGame = false;
    int nextImageID = 0;
    int colorId = 0;

    void Init();
    void changeColor(int id);
    void nextImage();
    void play();
    void removeLines();
    void reset();
    void resetGameColors();
    void createLine();
    void playSound(const Clip& clip);
    float playAudioClip(const Clip& clip);

    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;

    // The canvas paint of this sorting order is baked into (made on first use), and all of them.
    eng::PaintCanvas* canvasFor(int sortingOrder);
    std::vector<eng::PaintCanvas*> canvases() const;
    int paintFinger() const { return paintFinger_; }

    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    bool tryStart(int finger, eng::Vec2 p);
    void endLine();
    void dropLine();
    eng::Routine questionGame();
    std::map<int, eng::Ref<eng::PaintCanvas>> canvases_;
    int paintFinger_ = -1;
    int64_t fingerSeenFrame_ = -1;
};
