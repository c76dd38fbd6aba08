#include "localisation/multilanguage_text.h"

#include "localisation/multilanguage_manager.h"

namespace Model {

void MultilanguageText::updateText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    shown = out;
}

void MultilanguageText::start() {
    if (!MultilanguageManager::instance) {
        engine().log().error("MultilanguageText " + describe() + ": no MultilanguageManager (Init was not called)");
        return;
    }
    MultilanguageManager::instance->addMultilanguageText(this);
}

void MultilanguageText::onDestroy() {
    if (MultilanguageManager::instance) MultilanguageManager::instance->removeMultilanguageText(this);
}

}  // namespace Model
