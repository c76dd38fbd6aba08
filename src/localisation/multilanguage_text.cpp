#include "localisation/multilanguage_text.h"

#include "localisation/multilanguage_manager.h"

namespace Model {

void MultilanguageText::updateText(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    if (text) text->setText(std::move(out));
    else if (worldText) worldText->setText(std::move(out));
    else engine().log().warning("MultilanguageText " + describe() + " has no label");
}

std::string MultilanguageText::shownText() const {
    if (text) return text->text();
    if (worldText) return worldText->text();
    return {};
}

void MultilanguageText::start() {
    text = object().get<eng::Text>();
    if (!text) worldText = object().get<eng::TextLabel>();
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
