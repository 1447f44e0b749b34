// sys_calls.h: the table of operating-system calls the engine makes itself (counted, and
// failed when a test armed a fault; see sys.h).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/isam/sys.h"

namespace vt::isam::sys {

struct Calls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*openat)(int dirfd, const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    int (*fcntlLock)(int fd, int cmd, struct flock* lock);
    int (*fsync)(int fd);
    int (*unlinkat)(int dirfd, const char* path, int flags);
    int (*fstatat)(int dirfd, const char* path, struct stat* st, int flags);
    // Renames within or across folders, failing with EEXIST when the new name exists.
    int (*renameNoReplace)(int fromDir, const char* from, int toDir, const char* to);
};

const Calls& Get();

} // namespace vt::isam::sys
