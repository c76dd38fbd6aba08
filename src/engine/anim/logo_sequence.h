#pragma once
// An animated title card drawn live, for intros: a soft sky with drifting bubbles and hills, a
// friendly screen face that pops up and blinks, the title's letters bouncing in one by one, sparkles,
// a wave of the letters, confetti, and a soft fade at the end.
#include <string>
#include <vector>

#include "engine/anim/video_player.h"

namespace eng {

class LogoSequence : public VideoSource {
public:
    std::string title;  // UTF-8; spaces leave gaps
    double duration = 6;
    std::string font = "Fonts/Andika-Regular";
    std::vector<Color> letterColors = {Color::rgba8(255, 90, 95), Color::rgba8(255, 183, 3), Color::rgba8(61, 220, 151),
                                       Color::rgba8(79, 163, 247), Color::rgba8(167, 139, 250), Color::rgba8(255, 133, 192)};
    Color skyTop = Color::rgba8(191, 226, 255);
    Color skyBottom = Color::rgba8(255, 243, 224);
    Color faceColor = Color::rgba8(167, 139, 250);
    Color outroColor = Color::rgba8(255, 246, 233);  // the colour it fades to at the end

    double length() const override { return duration; }
    bool prepare(Engine& engine) override;
    void drawFrame(const VideoFrame& frame, double time) override;

    // Letters made for the title (for tests): 0 when the font is missing.
    int letterCount() const { return int(letters_.size()); }

private:
    struct Letter {
        TexturePtr texture;  // null for a space
        float aspect = 0.6f;  // width over height
    };
    void drawBackground(const VideoFrame& f, float t) const;
    void drawFace(const VideoFrame& f, float t) const;
    void drawTitle(const VideoFrame& f, float t) const;
    void drawSparkles(const VideoFrame& f, float t) const;
    void drawConfetti(const VideoFrame& f, float t) const;

    TexturePtr circle_, soft_, rounded_, star_;
    std::vector<Letter> letters_;
    bool prepared_ = false;
};

}  // namespace eng
