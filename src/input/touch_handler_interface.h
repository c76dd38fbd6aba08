#pragma once
// Base of every component that receives the shared dispatcher's touches. It registers on its first
// frame and unregisters, releasing the finger it holds, when destroyed.
#include <vector>

#include "engine/core/engine.h"

class TouchHandlerInterface : public eng::Component {
public:
    // Finger ids claimed by some receiver; receivers claim, the base only releases.
    static inline std::vector<int> fingerIds;

    // The finger this receiver has claimed, -1 for none.
    int actualTouchFingerId = -1;

    // World positions; one call per touch and phase.
    virtual void onTouchBegan(int touchFingerId, eng::Vec2 touchPosition) = 0;
    virtual void ontouchStationary(int touchFingerId, eng::Vec2 touchPosition) = 0;
    virtual void onTouchMoved(int touchFingerId, eng::Vec2 touchPosition) = 0;
    virtual void onTouchEnded(int touchFingerId, eng::Vec2 touchPosition) = 0;
    virtual void onTouchPressed(int touchFingerId, eng::Vec2 touchPosition) = 0;

    // Registers with the shared dispatcher. A derived class with a start of its own calls this.
    void start() override;
    // A derived class with an onDestroy of its own calls this.
    void onDestroy() override;

    // True when an element of the screen-space interface lies under the pointer (the last touch,
    // else the mouse).
    bool isPointerOverUIObject() const;

    // Removes one occurrence of `id` from fingerIds.
    static void releaseFingerId(int id);
    static bool fingerClaimed(int id);
};
