// The remote value of the more-apps panel, whatever it holds, yields only package ids that are
// safe to put in a file name and a URL; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ads/new_tarvelo_ads.h"
#include "engine/services/http.h"
#include "fuzz_engine.h"

namespace {

bool isDefault(const std::string& id) {
    for (const char* d : NewTarveloAds::DEFAULT_PACKAGE_APPS)
        if (id == d) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzing::require;
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    // Walked as the panel walks it: entry after entry until the first that names nothing.
    for (int index = 0; index < 4096; ++index) {
        std::optional<std::string> id = NewTarveloAds::getRemotePanelString(index, value);
        if (!id || id->empty()) break;
        if (isDefault(*id)) continue;
        if (!NewTarveloAds::isPlainPackageId(*id)) continue;
        // What becomes "<data folder>/<id>.png" and ".../api/<id>.png".
        require(id->size() <= NewTarveloAds::MAX_PACKAGE_ID_LENGTH);
        require(id->find('/') == std::string::npos && id->find('\\') == std::string::npos);
        require(id->find("..") == std::string::npos && id->front() != '.');
        for (char ch : eng::percentEncode(*id))
            require((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                    ch == '_' || ch == '-' || ch == '~' || ch == '%');
    }
    NewTarveloAds::isPlainPackageId(value);
    return 0;
}
