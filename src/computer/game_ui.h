#pragma once
// The pretend computer of a keyboard-game scene: device frames, keyboards, the alphabet keys and their
// highlights, the pictures and sounds the games share, and small animation and sound operations.
// It holds no game logic.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"

namespace eng {
class AudioSource;
class TextLabel;
}  // namespace eng

// A picture given by its resource path and loaded when first asked for: the letter pictures of three
// languages alone would hold some 40 MB of decoded pixels if all were loaded with the scene.
class PictureSlot {
public:
    PictureSlot() = default;
    explicit PictureSlot(std::string path) : path_(std::move(path)) {}
    explicit PictureSlot(eng::Sprite sprite) : sprite_(std::move(sprite)), loaded_(true) {}
    const std::string& path() const { return path_; }
    // The picture; an invalid sprite (with the loader's warning, once) when it cannot be loaded.
    const eng::Sprite& get(eng::Engine& engine) const;
    // The picture, which the slot then no longer holds: it lives while something shows it and is
    // loaded again when asked for after that. Holding every picture shown so far grew a long game
    // by megabytes, one picture per new word. A picture that failed stays failed (no new warning).
    eng::Sprite take(eng::Engine& engine) const;
    bool loaded() const { return loaded_; }

private:
    std::string path_;
    mutable eng::Sprite sprite_;
    mutable bool loaded_ = false;
};

class GameUI : public eng::Component {
public:
    enum class Device { Screen = 0, Tablet = 1, OldScreen = 2 };
    enum class Keyboard { ABC = 0, Image = 1, Game = 2, Numbers = 3, Options = 4, OldABC = 5, None = 6, All = 7 };
    static constexpr int DEVICE_COUNT = 3;
    static constexpr int KEYBOARD_COUNT = 6;
    static constexpr int ABC_KEYS = 26;
    static constexpr float BLINK_HALF = 0.5f;

    using Clip = std::shared_ptr<eng::AudioClip>;

    // Set by the scene.
    std::vector<eng::Ref<eng::Object>> devices;    // by Device
    std::vector<eng::Ref<eng::Object>> keyboards;  // by Keyboard; 0 is the alphabet keyboard
    std::vector<eng::Ref<eng::Object>> ABCKeys;    // 0 = A ... 25 = Z; child 2 is the highlight
    std::vector<eng::Ref<eng::TextLabel>> optionsTextKeyBoard;
    std::vector<eng::Ref<eng::Object>> gameKeyboardKeys;  // child 0 text face, child 1 picture face
    eng::Ref<eng::Object> computerBackground;
    std::vector<PictureSlot> ImageObjectABC, ImageObjectABC_ESP, ImageObjectABC_POR;
    std::vector<eng::Ref<eng::Object>> AnimationObjectABC, AnimationObjectABC_ESP, AnimationObjectABC_POR;
    std::vector<PictureSlot> ImageSound;
    std::vector<Clip> audiosSoundsImagesEffects;
    std::vector<PictureSlot> imagesSentences;
    std::vector<Clip> espArticleAudio;
    Clip successSound, correctSound, touchButtonSound, touchButtonSoundmain, touchButtonSoundconfig;

    // Read at creation: the device's system language ("en", "es", "pt", ...). The letter pictures do
    // not follow it (see getImageObjectABC).
    std::string language;
    eng::Ref<eng::AudioSource> audioSource;
    bool isBlinking = false;

    void selectKeyBoard(Keyboard keyboard) { selectKeyBoardId(int(keyboard)); }
    void selectKeyBoardId(int keyboard);
    void selectDevice(Device device) { selectDeviceId(int(device)); }
    void selectDeviceId(int device);
    void deactivateDevice();
    void highLightKey(int keyIndex, bool activeHighLight);
    void resetHighLightKeyboardComplete();
    void highLightBlinkKey(int keyIndex, bool active);
    void updateOptionsKeyBoard(const std::vector<std::string>& options);
    void showTextGameKeyboard(bool isText);
    void animateImageIn(eng::Component* item, float delay);
    void playButtonAudio();
    void playButtonAudiomain();
    void playButtonAudioconfig();
    float playEspArticleAudio(int sex);
    float playAudio(const Clip& audio);
    void addAnimation(eng::Object* img, int animation);
    // The letter picture of letter `index` in the app's language (not the device's: see the .cpp).
    eng::Sprite getImageObjectABC(int index) const;

    // Whether the alphabet keyboard is shown.
    bool abcKeyboardShown() const;

    void awake() override;

private:
    eng::Routine blinkKey(int keyIndex);
    bool keyOk(int keyIndex, const char* what) const;
    // Where each animated picture rests, so that a stopped slide does not drift the next one.
    struct Rest {
        eng::Ref<eng::Object> object;
        eng::Vec3 position;
    };
    std::vector<Rest> rests_;
};
