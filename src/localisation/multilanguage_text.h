#pragma once
// A label that shows the text of nameID in the current language and follows language changes.
#include <string>

#include "engine/core/engine.h"

namespace Model {

class MultilanguageText : public eng::Copyable<MultilanguageText> {
public:
    std::string nameID;

    // Puts the text on the label, backslash-n pairs turned into line breaks.
    void updateText(const std::string& text);
    void start() override;
    void onDestroy() override;

    std::string shown;
};

}  // namespace Model
