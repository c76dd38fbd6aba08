#pragma once
// The grown-ups' gate: three numbers written as words must be typed in order on a keypad of nine
// number keys; three wrong keys close it. The opener learns the outcome through two callbacks.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/source.h"
#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

namespace Model {

class ParentalControl : public eng::Component {
public:
    using ParentalControlCallback = std::function<void()>;

    static constexpr int KEYS = 9;
    static constexpr int QUESTION_LENGTH = 3;
    static constexpr int ATTEMPTS = 3;
    static constexpr const char* TYPED_COLOR = "FFD83A";
    static constexpr const char* WORD_COLOR = "FFFFFF";
    static constexpr const char* NUMBERS_GROUP = "numbers";

    // Key numbers 0..8, shuffled at each opening; the first three are the question.
    std::vector<int> passBlockPanel = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The three words of the question (set in the scene).
    std::vector<eng::Ref<eng::Text>> modalLockPassTexts;
    int16_t indexNumberPass = 0;
    int16_t blockPanelAttemps = ATTEMPTS;
    bool modalIsOpen = false;
    ParentalControlCallback onUnlockControlCallback;
    ParentalControlCallback onCloseControlCallback;
    // The key click: the source on this object, else the nearest one above it (which keeps
    // sounding when the panel is hidden on the last key).
    eng::Ref<eng::AudioSource> audioSource;

    void openUnlockPanel();
    // Key `key` (0..8) of the keypad was pressed.
    void pressKeyUnlockPanel(int key);
    // The panel's close control: the close callback, and the panel counts as closed. Hiding the
    // panel is left to the control.
    void closeUnlockPanel();
    void addCompleteCallback(ParentalControlCallback callback);
    void addCloseCallback(ParentalControlCallback callback);

    void awake() override;

private:
    void whiteLabels();
    void click();
};

}  // namespace Model
