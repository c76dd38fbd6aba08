#pragma once
// A best value kept in the persistent preferences under a key; it only grows.
#include <string>

namespace eng {
class Prefs;
}

namespace Helpers {

class Storage {
public:
    explicit Storage(std::string key_) : key(std::move(key_)) {}
    virtual ~Storage() = default;
    std::string key;
};

class StorageRecord : public Storage {
public:
    static inline const std::string DEFAULT_KEY = "record";
    static constexpr float INIT_VALUE = 0;

    // The preferences must outlive the record (they are the engine's).
    explicit StorageRecord(eng::Prefs& prefs, std::string key = DEFAULT_KEY);

    void initRecord();
    // Stores and returns new_record when it beats the record; otherwise returns the record unchanged.
    float updateRecord(float new_record);

    float record = INIT_VALUE;

private:
    eng::Prefs* prefs_;
};

}  // namespace Helpers
