#pragma once
// Automation trace: one JSON object per line, each with the time and one record.
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class Trace {
public:
    ~Trace();
    bool open(const std::string& path);
    bool enabled() const { return file_ != nullptr || keep_; }
    // Records the time and the fields of `record` ("kind" names what happened).
    void record(double time, nlohmann::json record);
    // Tests keep the records in memory.
    void keepInMemory(bool keep) { keep_ = keep; }
    const std::vector<nlohmann::json>& records() const { return records_; }
    std::vector<nlohmann::json> recordsOf(const std::string& kind) const;

private:
    std::FILE* file_ = nullptr;
    bool keep_ = false;
    std::vector<nlohmann::json> records_;
};

}  // namespace eng
