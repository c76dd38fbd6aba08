#pragma once
// Keeps what the ads SDK draws in the app's language: the "Ad" badge of banners and interstitials
// and the texts of the house ads that load from now on. Lives on the loading screen's object.
#include "engine/core/engine.h"

class AdsLanguage : public eng::Component {
public:
    // The language code the SDK is given for a language id: "en", "es", "pt".
    static const char* codeOf(int lang);
    void update() override;
    // Follows the language, which changes only in frames that run anyway.
    bool wantsFrames() const override { return false; }

private:
    int lang_ = -1;
};
