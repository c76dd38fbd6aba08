// A preferences file of any content parses or is refused; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, eng::Prefs::Value> out;
    std::string error;
    eng::Prefs::parse(std::string(reinterpret_cast<const char*>(data), size), out, error);
    return 0;
}
