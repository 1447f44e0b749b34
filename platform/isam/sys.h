// sys.h: the engine's table of operating-system calls, and a fault switch for tests.
//
// Every file-system call the engine makes itself (lock file, folder handles, stat, unlink,
// fsync, record locks) goes through the table below, and so do the database library's file
// opens and writes once a fault is armed. A test arms a fault with FailAt(n): the n-th routed
// call from then on fails with the given errno, once. The engine must then return a failure
// and lose nothing that was committed before.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace vt::isam::sys {

struct Calls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*openat)(int dirfd, const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    int (*fcntlLock)(int fd, int cmd, struct flock* lock);
    int (*fsync)(int fd);
    int (*unlinkat)(int dirfd, const char* path, int flags);
    int (*fstatat)(int dirfd, const char* path, struct stat* st, int flags);
};

// The calls the engine uses (counting, and failing when a fault is armed).
const Calls& Get();

// Arms a fault: the n-th routed call from now fails with errno error (n = 0 disarms).
// Also routes the database library's opens and writes through the counter.
void FailAt(long n, int error = 5 /* EIO */);
// Routed calls made since the last FailAt.
long CallCount();
// True once the armed fault has fired.
bool Fired();

} // namespace vt::isam::sys
