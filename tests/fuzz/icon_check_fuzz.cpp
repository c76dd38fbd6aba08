// A downloaded icon of any content is accepted only as a whole PNG within the bounds, and an
// accepted one turns into a picture of the size it claimed; never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ads/new_tarvelo_ads.h"
#include "engine/render/texture.h"
#include "engine/services/image_check.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzing::require;
    const std::vector<uint8_t> bytes(data, data + size);
    const eng::ImageLimits limits = NewTarveloAds::ICON_LIMITS;
    eng::ImageCheck check = eng::checkPng(bytes, limits);
    if (!check.ok) {
        require(!check.reason.empty());
        return 0;
    }
    require(check.width > 0 && check.width <= limits.maxWidth);
    require(check.height > 0 && check.height <= limits.maxHeight);
    require(bytes.size() <= limits.maxBytes);
    // What the more-apps panel does next with an accepted icon.
    eng::TexturePtr t = eng::Texture::fromImageBytes(bytes, "icon");
    require(t && t->width() == check.width && t->height() == check.height);
    return 0;
}
