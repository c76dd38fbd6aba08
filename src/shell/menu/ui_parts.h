#pragma once
// Small builders for the shell's interface layers (menu, loading cover, gate, settings), so that a
// builder reads as a description of what is on screen.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace shell::ui {

// A rectangle child anchored at one point of its parent, with its pivot in the middle.
eng::RectTransform* rect(eng::Engine& e, eng::Object* parent, const std::string& name, eng::Vec2 anchor,
                         eng::Vec2 position, eng::Vec2 size);
// A rectangle child that covers its parent.
eng::RectTransform* fill(eng::Engine& e, eng::Object* parent, const std::string& name);
// A picture from the resources (aspect kept) or a plain colour when `picture` is empty.
eng::Image* image(eng::Object* o, const std::string& picture, eng::Color color = eng::Color::white());
// A label in the shell's font; with a text id it follows the app language.
eng::Text* label(eng::Object* o, const std::string& text, float size, eng::Color color,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter, bool bold = false);
eng::Text* localized(eng::Object* o, const std::string& nameID, float size, eng::Color color,
                     eng::TextAnchor align = eng::TextAnchor::MiddleCenter, bool bold = false);
// The text of an id in the app's language; `fallback` (and an error line) when it is missing.
std::string textOr(eng::Engine& e, const std::string& id, const std::string& fallback);
// A button that shrinks a little while held.
eng::Button* button(eng::Object* o, float pressedScale = 0.9f);
// A root interface layer drawn over the scene in screen space, scaled from a 1920 x 1080 reference
// by the screen's height.
eng::Canvas* overlay(eng::Engine& e, const std::string& name, int sortingOrder);

// Shrinks its rectangle (never grows it) so that it fits inside its parent with a margin: the
// cards of the gate and the settings stay whole on narrow and portrait screens.
class FitInParent : public eng::Copyable<FitInParent> {
public:
    float margin = 0.05f;  // of the parent's size, on each side
    void update() override;
};

// Plays a clip once on a source whenever its object is pressed: every touch answers with a sound.
class PressSound : public eng::Copyable<PressSound>, public eng::PointerDownHandler {
public:
    std::shared_ptr<eng::AudioClip> clip;
    eng::Ref<eng::AudioSource> source;
    float volume = 1;
    void onPointerDown(const eng::PointerEvent&) override;
    void remapRefs(const eng::CopyMap& m) override { m.remap(source); }
};

}  // namespace shell::ui
