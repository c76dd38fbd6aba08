#include "shell/helpers/storage.h"

#include "engine/core/prefs.h"

namespace Helpers {

StorageRecord::StorageRecord(eng::Prefs& prefs, std::string key_) : Storage(std::move(key_)), prefs_(&prefs) {
    initRecord();
}

void StorageRecord::initRecord() {
    if (prefs_->has(key)) {
        record = prefs_->getFloat(key, INIT_VALUE);
    } else {
        record = INIT_VALUE;
        prefs_->setFloat(key, record);
    }
}

float StorageRecord::updateRecord(float new_record) {
    if (new_record > record) {
        record = new_record;
        prefs_->setFloat(key, record);
    }
    return record;
}

}  // namespace Helpers
