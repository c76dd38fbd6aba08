#pragma once
// A lock on a data folder held for as long as the object lives, so that a second copy of the game
// does not write the same files at the same time. The system drops it when the process ends,
// however it ends.
#include <string>

namespace eng {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Held, Busy, Failed };
    // Busy when another process (or another lock in this one) holds the folder; Failed, with a reason,
    // when the lock file cannot be made (a read-only folder, say).
    Result acquire(const std::string& folder, std::string& error);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace eng
