#include <chrono>
#include <cstdio>

#include "app/build_list.h"
#include "app/options.h"
#include "app/runner.h"

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "playdesk: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    options->launched = launched;
    auto list = app::buildList();
    if (options->listScenes) {
        for (size_t i = 0; i < list.size(); ++i) std::printf("%zu %s\n", i, list[i].name.c_str());
        return 0;
    }
    return app::run(*options, std::move(list));
}
