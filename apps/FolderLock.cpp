// FolderLock.cpp: flock on an open folder: a try first, so that a wait can be told, then a
// blocking take.
#include "apps/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vt::mainjob {

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FolderLock::Take(const std::string& folder, const std::function<void()>& waiting, std::string& why)
{
    if (m_fd >= 0)
        return true;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (waiting)
            waiting();
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    return true;
}

} // namespace vt::mainjob
