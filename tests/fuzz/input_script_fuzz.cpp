// Scripted input of any content parses or is refused with a line number; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::InputScript s;
    std::string error;
    s.parse(std::string(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
