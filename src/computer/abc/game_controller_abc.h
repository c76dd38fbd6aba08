#pragma once
// The free alphabet game on the old-style computer: any letter key shows a lively thing whose name
// starts with that letter, writes the name with its first letter highlighted and says it. A
// press-a-key prompt, with its voice, comes back when the child stops playing.
#include <memory>
#include <string>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "computer/game_ui.h"

namespace eng {
class AudioSource;
class PictureReadAhead;
class SpriteRenderer;
class TextLabel;
}  // namespace eng

// A picture that loads when first shown: the alphabet scene holds 78 of them and a child sees few.
class LazyPicture : public eng::Component {
public:
    PictureSlot picture;
    eng::Ref<eng::SpriteRenderer> target;  // its own when unset
    void onEnable() override;
    void onDisable() override;
};

class GameControllerABC : public eng::Component {
public:
    static constexpr float PROMPT_AGAIN = 5.5f;
    static constexpr float PROMPT_REPEAT = 6.5f;
    static constexpr int F = 5, Y = 24;

    // Set by the scene.
    eng::Ref<GameUI> gameUI;
    eng::Ref<eng::TextLabel> textSampleGameABC;
    eng::Ref<eng::Object> pressKeyAnimation;
    eng::Ref<eng::Object> pressTutoAnimationGameABC;

    bool abcKeyboardIsActive = false;
    eng::Ref<eng::AudioSource> audioSource;  // found at creation
    // The files of the child's language's pictures, read beside the game at start, so that a key's
    // frame reads no file.
    std::shared_ptr<eng::PictureReadAhead> picturesAhead;

    void Init();
    void selectKeyGameABC(int keyNumber);
    void ShowPressKeyAnimation();
    void playPressKeyAudio();
    void SelectWordFree(const std::string& text, int index);
    void resetAnimationObjects();
    // The things of the language being played (none without the GameUI).
    const std::vector<eng::Ref<eng::Object>>& thingsOfLanguage() const;
    float playAudioClip(const std::shared_ptr<eng::AudioClip>& clip);

    void awake() override;
    void start() override;
};
