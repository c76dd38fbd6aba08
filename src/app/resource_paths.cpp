#include "app/resource_paths.h"

#include <filesystem>
#include <system_error>

namespace app {

std::vector<std::string> resourceCandidates(const std::string& programDir) {
    return {programDir + "resources", programDir + "../share/playdesk"};
}

std::string findResources(const std::string& programDir) {
    auto candidates = resourceCandidates(programDir);
    for (const auto& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::path(c) / "Game", ec)) {
            return std::filesystem::path(c).lexically_normal().string();
        }
    }
    return candidates.front();
}

}  // namespace app
