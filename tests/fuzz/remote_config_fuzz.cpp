// A configuration document of any content (it comes from a URL) gives texts by key or is refused
// with a reason; never a crash.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/services/remote_config.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> values;
    std::string error;
    bool ok = eng::parseConfigDocument(std::string(reinterpret_cast<const char*>(data), size), values, error);
    fuzzing::require(ok == error.empty());
    return 0;
}
