#include "shell/gate/parental_control.h"

#include <stdexcept>

#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"
#include "shell/helpers/tools.h"

namespace Model {

void ParentalControl::awake() {
    passBlockPanel = Helpers::Tools::GenerateConsecutiveNumbers(0, KEYS);
    audioSource = object().getInParent<eng::AudioSource>();
}

void ParentalControl::openUnlockPanel() {
    object().setActive(true);
    modalIsOpen = true;
    if (passBlockPanel.size() != size_t(KEYS)) passBlockPanel = Helpers::Tools::GenerateConsecutiveNumbers(0, KEYS);
    Helpers::Tools::ShuffleNumbers(passBlockPanel, engine().random());

    MultilanguageManager::Init(engine());
    MultilanguageStrings::Init(engine());
    for (int i = 0; i < QUESTION_LENGTH && i < int(modalLockPassTexts.size()); ++i) {
        eng::Text* t = modalLockPassTexts[size_t(i)].get();
        if (!t) continue;
        std::string word = "?";
        if (MultilanguageStrings* strings = MultilanguageStrings::instance.get()) {
            try {
                word = strings->getText(NUMBERS_GROUP, passBlockPanel[size_t(i)]);
            } catch (const std::out_of_range& e) {
                engine().log().error(std::string("ParentalControl: ") + e.what());
            }
        } else {
            engine().log().error("ParentalControl: no string table for the number words");
        }
        t->setText(i < QUESTION_LENGTH - 1 ? word + "," : word);
    }
    indexNumberPass = 0;
    blockPanelAttemps = ATTEMPTS;
    whiteLabels();
}

void ParentalControl::pressKeyUnlockPanel(int key) {
    // The keys live on the panel; a press that arrives after it closed (same frame) is dropped.
    if (!modalIsOpen) return;
    if (indexNumberPass < QUESTION_LENGTH && key == passBlockPanel[size_t(indexNumberPass)]) {
        ++indexNumberPass;
        size_t typed = size_t(indexNumberPass - 1);
        if (typed < modalLockPassTexts.size())
            if (eng::Text* t = modalLockPassTexts[typed].get()) t->setColor(Helpers::Tools::hexToColor(TYPED_COLOR));
        if (indexNumberPass >= QUESTION_LENGTH) {
            if (onUnlockControlCallback) onUnlockControlCallback();
            object().setActive(false);
            modalIsOpen = false;
        }
    } else {
        indexNumberPass = 0;
        whiteLabels();
        --blockPanelAttemps;
        if (blockPanelAttemps <= 0) {
            object().setActive(false);
            if (onCloseControlCallback) onCloseControlCallback();
            modalIsOpen = false;
        }
    }
    click();
}

void ParentalControl::closeUnlockPanel() {
    if (onCloseControlCallback) onCloseControlCallback();
    modalIsOpen = false;
}

void ParentalControl::addCompleteCallback(ParentalControlCallback callback) {
    onUnlockControlCallback = std::move(callback);
}

void ParentalControl::addCloseCallback(ParentalControlCallback callback) { onCloseControlCallback = std::move(callback); }

void ParentalControl::whiteLabels() {
    for (auto& t : modalLockPassTexts)
        if (t) t->setColor(Helpers::Tools::hexToColor(WORD_COLOR));
}

void ParentalControl::click() {
    if (!audioSource) audioSource = object().getInParent<eng::AudioSource>();
    if (eng::AudioSource* s = audioSource.get(); s && s->clip) s->playOneShot(s->clip);
}

}  // namespace Model
