#pragma once
// The calm "time for a break" screen: an evening picture, a sleeping teddy, soft music and a voice
// line in the app's language. Only the gate leads on (to the settings, where the limit can be raised
// or play allowed once more today).
#include <memory>

#include "engine/audio/source.h"
#include "engine/core/engine.h"

class RestScreen : public eng::Component {
public:
    static constexpr const char* VOICE = "rest_time";
    // Shown in place of the menu: back to the menu as soon as play is allowed again.
    bool replacesMenu = false;
    eng::Ref<eng::AudioSource> voice;
    std::shared_ptr<eng::AudioClip> voices[3];  // 0 English, 1 Spanish, 2 Portuguese
    std::shared_ptr<eng::AudioClip> music;  // the soft track
    float voiceDelay = 0.8f;

    void start() override;
    void update() override;
    // Speaks the line in the app's language (again on a tap of the teddy).
    void speak();

private:
    eng::Routine greet();
    double nextCheck_ = 0;
};

namespace shell {

// The rest screen as a scene of its own (for looking at it), and in place of the menu.
void buildRestScene(eng::Engine& engine);
void buildRestInsteadOfMenu(eng::Engine& engine);

}  // namespace shell
