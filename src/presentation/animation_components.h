#pragma once
// Reusable motion for scene objects and interface panels: configurable looping or one-shot tweens
// for objects and interface elements, sliding modal panels, a button that opens a panel, a sine
// wobble and a snapping, zooming scroll list.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "input/touch_handler.h"

class AnimateGameObject : public eng::Component {
public:
    enum TypeAnimation { Transition = 0, Rotation = 1, Scale = 2 };
    enum OrientationType { X = 0, Y = 1 };

    TypeAnimation typeAnimation = Transition;
    eng::Ease ease = eng::Ease::OutQuad;  // the tween library's default
    float duration = 0;
    float delay = 0;  // before the looping tween; only when > 0
    bool repeat = false;
    bool playInit = true;
    bool infinite = false;
    int loops = 2;
    bool localAnimation = false;
    eng::LoopType loopType = eng::LoopType::Restart;
    bool invertedInit = false;
    float transitionRange = 0;
    OrientationType transitionOrientation = X;
    float scale = 1.5f;
    float rotationRange = 0;
    eng::RotateMode rotateMode = eng::RotateMode::Fast;
    eng::Tween tweener;

    void start() override;
    // Restarts the stored tween from its beginning (delay included) and keeps it after it ends.
    void Play();
    void Pause();

    void continueTransitionAnimX();
    void continueTransitionAnimY();
    void setCofig();

private:
    float sign() const { return invertedInit ? -1.0f : 1.0f; }
    void continueTransition(bool x);
};

class AnimateUI : public eng::Component {
public:
    enum TypeAnimation { Entrance = 0, Transition = 1, Rotation = 2, Scale = 3 };
    enum EntranceDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    enum EntranceOrientation { In = 0, Out = 1 };
    enum OrientationType { X = 0, Y = 1 };

    TypeAnimation typeAnimation = Entrance;
    eng::Ease ease = eng::Ease::OutQuad;
    float duration = 0;
    float delay = 0;
    bool playInit = false;
    bool repeat = false;
    bool infinite = false;
    int loops = 2;
    eng::LoopType loopType = eng::LoopType::Restart;
    bool invertedInit = false;
    OrientationType transitionOrientation = X;
    float transitionRange = 0;
    float scale = 1.5f;
    float rotationRange = 0;
    eng::RotateMode rotateMode = eng::RotateMode::Fast;
    EntranceDirection entranceDirection = Top;
    EntranceOrientation entranceOrientation = In;
    bool transitionBackEffect = false;
    bool runAgain = false;
    eng::Tween tweener;

    void start() override;
    void onEnable() override;
    void play();
    void stop();

    void build();
    void setCofig();
    void isComplete() { runAgain = true; }
    // Mirrors the element at a turn of a Transition (with transitionBackEffect).
    void invertSprite();

private:
    void continueTransition(bool x);
    bool built_ = false;
};

class ModalAnimation : public eng::Component {
public:
    enum AnimationDirection { Top = 0, Right = 1, Bottom = 2, Left = 3 };

    float delay = 0;
    eng::Ease enterEase = eng::Ease::OutQuad;
    AnimationDirection enterDirection = Top;
    float enterDuration = 0.5f;
    std::shared_ptr<eng::AudioClip> enterSound;
    eng::Ease exitEase = eng::Ease::OutQuad;
    AnimationDirection exitDirection = Bottom;
    float exitDuration = 0.5f;
    std::shared_ptr<eng::AudioClip> exitSound;
    eng::Event<> onCompleteExit;
    eng::Ref<eng::AudioSource> enterAudio, exitAudio;
    eng::Tween tweener;
    bool runAgain = false;
    eng::Vec2 transformPositionOrigin{};

    void start() override;
    void onEnable() override;
    void show();
    void hide();
    void forceHide();
    // One screen (in pixels, as world units) beyond `position` on that side.
    static eng::Vec3 getNewPosition(const eng::Engine& engine, eng::Vec3 position, AnimationDirection animDirection);

private:
    eng::Vec3 origin() const;
    bool started_ = false;
};

class OpenPanel : public eng::Component {
public:
    eng::Ref<eng::Object> panel;
    std::shared_ptr<eng::AudioClip> sound;
    eng::Ref<eng::AudioSource> audio;
    eng::Ref<eng::Button> button;

    void start() override;
    void ShowPanel();
};

class SenoidalAnimation : public eng::Component {
public:
    bool work = true;
    bool sinInX = true;
    float velocityInX = 1, factorOfX = 1;
    bool sinInY = false;
    float velocityInY = 1, factorOfY = 1;
    bool sinInAngle = false;
    float rps = 1, rangeOfAngle = 45;
    bool activeWithDistance = false;
    float minDistance = 5;
    bool startValueWithDistance = false;
    float startValue = 0;
    eng::Ref<eng::Object> target;
    float progress = 0;
    float startAngle = 0;
    bool hasCome = false;
    eng::Vec3 position{};

    void awake() override;
    void update() override;
    // Advances the phase and returns the offset (x, y, 0); sets the angle when sinInAngle.
    eng::Vec3 calculateNormalSin();

private:
    void wobble();
};

class ScrollZoom : public eng::Component {
public:
    enum ScrollType { X = 0, Y = 1, ANY = 2 };

    ScrollType scrollType = X;
    eng::Ref<eng::ScrollRect> scrollRect;
    eng::Ref<eng::RectTransform> maskTransform;
    eng::Ref<eng::RectTransform> content;
    eng::Ref<TouchHandler> touchHandler;
    float animTime = 0.15f;
    std::vector<eng::Vec3> panelSizes;
    float zoomSize = 0;
    float zoomTime = 0;

    void awake() override;
    void defaultPosition();
    // The item nearest the window's centre (the earlier one on a tie); null when there is none.
    eng::Object* getCloseItem();
    void CenterOnItem(eng::Object* target);
    void zoomOnItem(eng::Object* target, float scale);
    void forceToCenterOnItem(eng::Object* target);
    void touchEnded(int touchFingerId, eng::Vec2 touchPosition);
    void touchMoved(int touchFingerId, eng::Vec2 touchPosition);

    eng::Vec3 windowCentre();
};
