#pragma once
// Touches, mouse, keys and the back key, gathered once per frame from SDL, scripts and tests.
// Screen positions are pixels with the origin at the bottom left.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* touchPhaseName(TouchPhase p);

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;
};

class Input : public Subsystem {
public:
    explicit Input(Engine& e) : engine_(e) {}

    // Raw feeds; they take effect at the start of the next frame, in order.
    // A finger id < 0 picks the lowest free one.
    void touchDown(int64_t source, Vec2 pos, int fingerId = -1);
    void touchMove(int64_t source, Vec2 pos);
    void touchUp(int64_t source, Vec2 pos);
    void touchCancel(int64_t source);
    void mouseButton(int button, bool down, Vec2 pos);
    void mouseMove(Vec2 pos);
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);
    void keyTap(const std::string& name) { keyDown(name); keyUp(name); }
    void back() { keyTap("escape"); }
    // SDL events from the window.
    void handleSdlEvent(const SDL_Event& ev);
    // Called at the start of every frame, before the events are applied (window pump, scripts).
    void addFeeder(std::function<void()> f) { feeders_.push_back(std::move(f)); }

    // This frame's state.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    bool mouseHeld(int button = 0) const { return button >= 0 && button < 3 && mouseHeld_[button]; }
    bool mousePressed(int button = 0) const { return button >= 0 && button < 3 && mouseDown_[button]; }
    bool mouseReleased(int button = 0) const { return button >= 0 && button < 3 && mouseUp_[button]; }
    Vec2 mousePosition() const { return mousePos_; }
    // The pointer's button for the frame: the left mouse button and every finger count as one
    // button, down when the first of them goes down, held while any is, up when the last lets go.
    bool pointerPressed() const { return pointerDown_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerReleased() const { return pointerUp_; }
    // Where the button is: the oldest finger still down (or the one that just lifted), else the mouse.
    Vec2 pointerPosition() const { return pointerPos_; }
    bool keyPressed(const std::string& name) const { return pressed_.count(name) != 0; }
    bool keyHeld(const std::string& name) const { return held_.count(name) != 0; }
    const std::vector<std::string>& keysPressedInOrder() const { return pressedOrder_; }
    // The device's back key (Escape on the desktop) this frame.
    bool backPressed() const { return keyPressed("escape") || keyPressed("ac back"); }

    void phase(Phase p) override;
    // While anything is queued, held or scripted.
    double secondsUntilDue() const override;
    // Unscaled time of the last frame with input coming or held (-1: none yet).
    double lastActivity() const { return lastActivity_; }

private:
    struct Raw {
        enum Kind { Down, Move, Up, Cancel, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp } kind;
        int64_t source = 0;
        Vec2 pos;
        int finger = -1;
        std::string key;
    };
    void apply(std::deque<Raw>& deferred, Raw& r);
    Vec2 fromSdlNormalized(float x, float y) const;
    void updatePointer();

    Engine& engine_;
    std::vector<std::function<void()>> feeders_;
    std::deque<Raw> queue_;
    std::vector<Touch> touches_;
    std::map<int64_t, int> sourceToFinger_;
    std::set<int> beganThisFrame_;
    bool mouseHeld_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
    Vec2 mousePos_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec2 pointerPos_;
    std::set<std::string> pressed_, held_;
    std::vector<std::string> pressedOrder_;
    double lastActivity_ = -1;
};

}  // namespace eng
