#include "computer/tracing/letter_complete.h"

#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"

eng::Collider2D* LetterAreaCompleteABC::getFirstCollider() {
    colliderCounter = 0;
    return colliders.empty() ? nullptr : colliders.front().get();
}

eng::Collider2D* LetterAreaCompleteABC::getActualCollider() const {
    return colliderCounter >= 0 && colliderCounter < int(colliders.size()) ? colliders[size_t(colliderCounter)].get()
                                                                           : nullptr;
}

eng::Collider2D* LetterAreaCompleteABC::getNextCollider() const {
    int next = colliderCounter + 1;
    return next >= 0 && next < int(colliders.size()) ? colliders[size_t(next)].get() : nullptr;
}

bool LetterAreaCompleteABC::isLastCollider() const { return colliderCounter >= int(colliders.size()) - 1; }

eng::Object* LetterAreaCompleteABC::guide() const {
    int n = object().childCount();
    return n > 0 ? object().child(n - 1) : nullptr;
}

std::vector<eng::Object*> LetterAreaCompleteABC::guideDots() const {
    eng::Object* g = guide();
    return g ? g->children() : std::vector<eng::Object*>{};
}

void LetterCompleteABC::select() {
    if (buildContent) {
        auto build = std::move(buildContent);
        buildContent = nullptr;
        build(*this);
    }
    areaCounter = 0;
    if (fullLetter) fullLetter->setActive(false);
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i]) areas[i]->object().setActive(i == 0);
    if (LetterAreaCompleteABC* a = actualArea()) a->colliderCounter = 0;
}

LetterAreaCompleteABC* LetterCompleteABC::actualArea() const {
    return areaCounter >= 0 && areaCounter < int(areas.size()) ? areas[size_t(areaCounter)].get() : nullptr;
}

bool LetterCompleteABC::isComplete() {
    if (areaCounter >= int(areas.size()) - 1) return true;
    ++areaCounter;
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i]) areas[i]->object().setActive(int(i) == areaCounter);
    if (LetterAreaCompleteABC* a = actualArea()) a->colliderCounter = 0;
    return false;
}

void LetterCompleteABC::showFullLetter() {
    if (!fullLetter) return;
    // The filled letter is drawn with white lines (and pictures) that take the letter's colour.
    for (auto* l : fullLetter->getAllInChildren<eng::LineRenderer>(true)) l->setColor(color);
    for (auto* s : fullLetter->getAllInChildren<eng::SpriteRenderer>(true)) s->setColor(color);
    fullLetter->setActive(true);
}
