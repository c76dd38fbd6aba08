#include "engine/core/trace.h"

#include <cmath>

namespace eng {

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::open(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::record(double time, nlohmann::json rec) {
    if (!enabled()) return;
    nlohmann::json line;
    // Milliseconds precision keeps traces of the same run byte-identical and readable.
    line["t"] = std::round(time * 1000.0) / 1000.0;
    for (auto& [k, v] : rec.items()) line[k] = v;
    if (file_) {
        // Strings from anywhere (a preference value, a file name) may hold bytes that are not UTF-8.
        std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fprintf(file_, "%s\n", s.c_str());
        std::fflush(file_);
    }
    if (keep_) records_.push_back(std::move(line));
}

std::vector<nlohmann::json> Trace::recordsOf(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& r : records_)
        if (r.value("kind", "") == kind) out.push_back(r);
    return out;
}

}  // namespace eng
