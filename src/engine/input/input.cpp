#include "engine/input/input.h"

#include <algorithm>
#include <cctype>

namespace eng {

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "cancelled";
    }
    return "?";
}

void Input::touchDown(int64_t source, Vec2 pos, int fingerId) { queue_.push_back({Raw::Down, source, pos, fingerId, {}}); }
void Input::touchMove(int64_t source, Vec2 pos) { queue_.push_back({Raw::Move, source, pos, -1, {}}); }
void Input::touchUp(int64_t source, Vec2 pos) { queue_.push_back({Raw::Up, source, pos, -1, {}}); }
void Input::touchCancel(int64_t source) { queue_.push_back({Raw::Cancel, source, {}, -1, {}}); }
void Input::mouseButton(int button, bool down, Vec2 pos) {
    queue_.push_back({down ? Raw::MouseDown : Raw::MouseUp, button, pos, -1, {}});
}
void Input::mouseMove(Vec2 pos) { queue_.push_back({Raw::MouseMove, 0, pos, -1, {}}); }
void Input::keyDown(const std::string& name) { queue_.push_back({Raw::KeyDown, 0, {}, -1, name}); }
void Input::keyUp(const std::string& name) { queue_.push_back({Raw::KeyUp, 0, {}, -1, name}); }

Vec2 Input::fromSdlNormalized(float x, float y) const {
    return {x * float(engine_.screenWidth()), (1.0f - y) * float(engine_.screenHeight())};
}

void Input::handleSdlEvent(const SDL_Event& ev) {
    float h = float(engine_.screenHeight());
    switch (ev.type) {
        case SDL_FINGERDOWN: touchDown(int64_t(ev.tfinger.fingerId), fromSdlNormalized(ev.tfinger.x, ev.tfinger.y)); break;
        case SDL_FINGERMOTION: touchMove(int64_t(ev.tfinger.fingerId), fromSdlNormalized(ev.tfinger.x, ev.tfinger.y)); break;
        case SDL_FINGERUP: touchUp(int64_t(ev.tfinger.fingerId), fromSdlNormalized(ev.tfinger.x, ev.tfinger.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // a touch screen's echo; the touch itself counts
            int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            mouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN, {float(ev.button.x), h - float(ev.button.y)});
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseMove({float(ev.motion.x), h - float(ev.motion.y)});
            break;
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;
            keyDown(SDL_GetKeyName(ev.key.keysym.sym));
            break;
        case SDL_KEYUP: keyUp(SDL_GetKeyName(ev.key.keysym.sym)); break;
        default: break;
    }
}

static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Input::apply(std::deque<Raw>& deferred, Raw& r) {
    auto findTouch = [&](int64_t source) -> Touch* {
        auto it = sourceToFinger_.find(source);
        if (it == sourceToFinger_.end()) return nullptr;
        for (auto& t : touches_)
            if (t.fingerId == it->second) return &t;
        return nullptr;
    };
    switch (r.kind) {
        case Raw::Down: {
            if (findTouch(r.source)) return;  // already down
            int id = r.finger;
            auto used = [&](int f) {
                return std::any_of(touches_.begin(), touches_.end(), [f](const Touch& t) { return t.fingerId == f; });
            };
            if (id < 0 || used(id)) {
                id = 0;
                while (used(id)) ++id;
            }
            sourceToFinger_[r.source] = id;
            touches_.push_back({id, TouchPhase::Began, r.pos, {}});
            beganThisFrame_.insert(id);
            return;
        }
        case Raw::Move: {
            Touch* t = findTouch(r.source);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
            t->deltaPosition += r.pos - t->position;
            t->position = r.pos;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return;
        }
        case Raw::Up:
        case Raw::Cancel: {
            Touch* t = findTouch(r.source);
            if (!t) return;
            // A touch shows its beginning for one whole frame before it ends.
            if (beganThisFrame_.count(t->fingerId)) {
                deferred.push_back(r);
                return;
            }
            if (r.kind == Raw::Up) {
                t->deltaPosition += r.pos - t->position;
                t->position = r.pos;
            }
            t->phase = r.kind == Raw::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            sourceToFinger_.erase(r.source);
            return;
        }
        case Raw::MouseDown: {
            int b = int(r.source);
            if (b < 0 || b > 2) return;
            mousePos_ = r.pos;
            if (mouseHeld_[b]) return;
            mouseHeld_[b] = true;
            mouseDown_[b] = true;
            return;
        }
        case Raw::MouseUp: {
            int b = int(r.source);
            if (b < 0 || b > 2) return;
            if (mouseDown_[b]) {  // pressed this frame: release next frame
                deferred.push_back(r);
                return;
            }
            mousePos_ = r.pos;
            if (!mouseHeld_[b]) return;
            mouseHeld_[b] = false;
            mouseUp_[b] = true;
            return;
        }
        case Raw::MouseMove: mousePos_ = r.pos; return;
        case Raw::KeyDown: {
            std::string k = lower(r.key);
            if (held_.count(k)) return;
            held_.insert(k);
            pressed_.insert(k);
            pressedOrder_.push_back(k);
            return;
        }
        case Raw::KeyUp: {
            std::string k = lower(r.key);
            if (pressed_.count(k)) {
                deferred.push_back(r);
                return;
            }
            held_.erase(k);
            return;
        }
    }
}

double Input::secondsUntilDue() const {
    bool mouse = mouseHeld_[0] || mouseHeld_[1] || mouseHeld_[2];
    bool busy = !queue_.empty() || !touches_.empty() || !feeders_.empty() || !held_.empty() || !pressed_.empty() || mouse;
    return busy ? 0 : std::numeric_limits<double>::infinity();
}

void Input::phase(Phase p) {
    if (p != Phase::FrameStart) return;
    for (auto& f : feeders_) f();
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    beganThisFrame_.clear();
    for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
    pressed_.clear();
    pressedOrder_.clear();
    std::deque<Raw> deferred;
    std::deque<Raw> now;
    now.swap(queue_);
    while (!now.empty()) {
        Raw r = std::move(now.front());
        now.pop_front();
        // Once one event of a source waits for the next frame, the later ones of it wait too.
        bool blocked = std::any_of(deferred.begin(), deferred.end(), [&](const Raw& d) {
            bool touchLike = d.kind <= Raw::Cancel && r.kind <= Raw::Cancel;
            bool mouseLike = d.kind >= Raw::MouseDown && d.kind <= Raw::MouseMove && r.kind >= Raw::MouseDown && r.kind <= Raw::MouseMove;
            bool keyLike = d.kind >= Raw::KeyDown && r.kind >= Raw::KeyDown && lower(d.key) == lower(r.key);
            return (touchLike && d.source == r.source) || mouseLike || keyLike;
        });
        if (blocked) deferred.push_back(std::move(r));
        else apply(deferred, r);
    }
    queue_ = std::move(deferred);
    updatePointer();
    if (secondsUntilDue() == 0 && feeders_.empty()) lastActivity_ = engine_.time().unscaledTime;
}

void Input::updatePointer() {
    auto live = [](const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; };
    const Touch* first = nullptr;
    for (auto& t : touches_)
        if (live(t)) {
            first = &t;
            break;
        }
    bool held = first != nullptr || mouseHeld_[0];
    pointerDown_ = held && !pointerHeld_;
    pointerUp_ = !held && pointerHeld_;
    pointerHeld_ = held;
    if (first) {
        pointerPos_ = first->position;
    } else if (mouseHeld_[0] || mouseUp_[0]) {
        pointerPos_ = mousePos_;
    } else if (!touches_.empty()) {
        pointerPos_ = touches_.back().position;  // the finger that just lifted
    } else {
        pointerPos_ = mousePos_;
    }
}

}  // namespace eng
