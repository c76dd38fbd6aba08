#pragma once
// A label that shows the text of nameID in the current language and follows language changes.
#include <string>

#include "engine/core/engine.h"
#include "engine/render/text.h"
#include "engine/ui/graphic.h"

namespace Model {

class MultilanguageText : public eng::Copyable<MultilanguageText> {
public:
    std::string nameID;  // set in the scene
    // The label: an interface label on the object, or else a world-space one (found at first frame).
    eng::Ref<eng::Text> text;
    eng::Ref<eng::TextLabel> worldText;

    // Puts the text on the label, backslash-n pairs turned into line breaks.
    void updateText(const std::string& value);
    // What the label shows now.
    std::string shownText() const;

    void start() override;
    void onDestroy() override;
    void remapRefs(const eng::CopyMap& m) override {
        m.remap(text);
        m.remap(worldText);
    }
};

}  // namespace Model
