// FolderLock.h: an exclusive lock on a folder, held by one run of the main job at a time (an
// advisory flock on the folder itself, so no lock file is left behind; it ends with the process).
#pragma once

#include <functional>
#include <string>

namespace vt::mainjob {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the folder (POSIX path), waiting for another holder; `waiting` is
    // called once before a wait. False with the system's reason.
    bool Take(const std::string& folder, const std::function<void()>& waiting, std::string& why);
    void Release();

private:
    int m_fd = -1;
};

} // namespace vt::mainjob
