#pragma once

#include <string>
#include <vector>

namespace app {

// Where the resources may be, in the order they are tried, for a program in the folder
// `programDir` (ending in a separator): beside it in a build folder, then ../share/playdesk
// as an installed tree lays it out.
std::vector<std::string> resourceCandidates(const std::string& programDir);

// The first candidate that holds the game's text resources; the first candidate when none does.
std::string findResources(const std::string& programDir);

}  // namespace app
