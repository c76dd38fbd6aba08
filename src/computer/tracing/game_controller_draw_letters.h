#pragma once
// The letter tracing game: the child writes each capital letter stroke by stroke along guide dots,
// with a pointing hand showing the way and a brush waiting at the start. Leaving the path, going back
// over the line or lifting early wipes the stroke; a finished letter is filled in its colour, named,
// celebrated, and the next letter follows. Before the first stroke the line colour may be picked on a
// palette that slides in from the right.
#include <functional>
#include <memory>
#include <vector>

#include "computer/tracing/follow_points.h"
#include "computer/tracing/letter_complete.h"
#include "engine/audio/clip.h"
#include "engine/physics/physics2d.h"
#include "engine/render/texture.h"
#include "input/touch_handler_interface.h"

namespace eng {
class AudioSource;
class LineRenderer;
class ParticleSystem;
}  // namespace eng
class GameUI;

class GameControllerDrawLetters : public TouchHandlerInterface {
public:
    using Clip = std::shared_ptr<eng::AudioClip>;
    static constexpr int COLOR_COUNT = 6;
    // Colour 3 is pink (its button and its name say pink); the 2nd and 3rd entries are not the same blue.
    static constexpr const char* COLORS[COLOR_COUNT] = {"FFCF08FF", "00E861FF", "18B5FFFF",
                                                       "FF608AFF", "EF3434FF", "8E44AEFF"};
    static constexpr float MIN_POINT_DISTANCE = 0.25f;
    static constexpr float LINE_WIDTH = 1.5f;
    // Colliders on this layer (the palette's buttons) are not seen by the tracing point query.
    static constexpr int BUTTON_LAYER = 9;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::Object> brush;
    eng::Ref<eng::Object> shineParticles;
    eng::Ref<eng::ParticleSystem> confettiParticles;
    eng::TexturePtr lineMaterial;  // null: plain lines
    Clip audioCorrectSound, audioIncorrectSound, audioLetterComplete, audioStrayTouch;
    eng::Ref<eng::Object> colorPalette;
    eng::Ref<FollowPoints> followHand;
    // The drawing panel's corners in world units (the scene takes them from the panel).
    eng::Vec2 minPosition, maxPosition;

    std::vector<eng::Vec3> pointsList;
    eng::Vec2 lastLinePosition;
    eng::Ref<eng::LineRenderer> actualLine;
    eng::Ref<eng::Object> lineObject;
    eng::Color paintColor;
    bool isActive = false;
    bool isComplete = false;
    eng::RaycastHit2D hitInformation;
    std::vector<eng::Ref<LetterCompleteABC>> letters;
    eng::Ref<LetterCompleteABC> actualLetter;
    static inline int16_t actualIndexLetter = 0;
    eng::Ref<eng::Object> wrapperlines;
    bool isInCelebration = false;
    eng::Ref<eng::AudioSource> audioSource;
    std::vector<eng::Color> colors;

    // Notifications a host may install.
    std::function<void()> onCompleteArea, onPreCompleteFreeLetters, onCompleteLetters;
    void setOnCompleteArea(std::function<void()> f) { onCompleteArea = std::move(f); }
    void setOnPreCompleteFreeLetters(std::function<void()> f) { onPreCompleteFreeLetters = std::move(f); }
    void setOnCompleteLetters(std::function<void()> f) { onCompleteLetters = std::move(f); }

    GameControllerDrawLetters();

    void Init();
    void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) override;
    void ontouchStationary(int, eng::Vec2) override {}
    void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) override;
    void changeColor(int index);
    void loadNextLetter(int index);
    void playAgainLetter();
    void letterSelectorON();
    void closeLetterSelector();
    void stop();
    float playSound(const Clip& clip);
    void completeAreaDrawLetter();
    void preCompleteFreeLetters();
    void completeLetterGameDrawLetter();

    // The finger drawing the stroke in progress (-1: none).
    int strokeFinger() const { return strokeFinger_; }

    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    void setUpLetter(bool fromLoad);
    void destroyLines();
    void tryStartStroke(int finger, eng::Vec2 p, bool began);
    void draw(eng::Vec2 p);
    void finishStroke();
    void wipeStroke(float paletteTarget);
    void showPalette(float targetX);
    void placeBrushOnStart();
    void strayTouch(eng::Vec2 p);
    eng::Collider2D* query(eng::Vec2 p);
    eng::Routine loadNextGuideAnimation(eng::Ref<LetterCompleteABC> letter, eng::Ref<LetterAreaCompleteABC> area);
    void startGuide();
    eng::Routine questionGameDrawLetter();
    eng::Routine letterComplete();
    eng::Routine successGameDrawLetter();
    int strokeFinger_ = -1;
    int64_t fingerSeenFrame_ = -1;
};
