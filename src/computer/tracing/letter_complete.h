#pragma once
// A tracing letter and its strokes. The letter's children are its strokes in drawing order, then the
// filled letter picture, then the pale track; a stroke's children are its checkpoints in path order
// (each with a circle collider) and, last, the guide whose children are the guide dots.
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider2d.h"

class LetterAreaCompleteABC : public eng::Component {
public:
    std::vector<eng::Ref<eng::Collider2D>> colliders;  // checkpoints, in path order
    int colliderCounter = 0;                           // the checkpoint reached so far

    eng::Collider2D* getFirstCollider();
    eng::Collider2D* getActualCollider() const;
    eng::Collider2D* getNextCollider() const;
    bool isLastCollider() const;
    // The guide (last child) and its dots.
    eng::Object* guide() const;
    std::vector<eng::Object*> guideDots() const;
};

class LetterCompleteABC : public eng::Component {
public:
    std::vector<eng::Ref<LetterAreaCompleteABC>> areas;  // its strokes
    eng::Ref<eng::Object> fullLetter;
    int areaCounter = 0;  // the stroke in progress
    eng::Color color = eng::Color::white();
    // Makes the strokes, the filled letter and the track the first time the letter is selected (a
    // scene holds 26 letters of a few dozen objects each, and a child sees one at a time).
    std::function<void(LetterCompleteABC&)> buildContent;

    // First stroke in progress, filled letter hidden, only the first stroke shown.
    void select();
    LetterAreaCompleteABC* actualArea() const;
    int actualAreaID() const { return areaCounter; }
    // True when the stroke in progress is the last; otherwise moves on to the next stroke (the only
    // one shown) and returns false.
    bool isComplete();
    void setColor(eng::Color c) { color = c; }
    // Tints the filled letter with `color` and shows it.
    void showFullLetter();
};
