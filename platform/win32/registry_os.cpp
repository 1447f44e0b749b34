// registry_os.cpp: counted system-call wrappers for the registry, with a fail-at-call-N switch.
#include "platform/win32/registry_os.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vt::win32::regos {

namespace {

// Number of the latest counted call. The first call is number 1, which leaves 0 free to mean
// "none" in g_failAt.
std::atomic<long> g_calls{0};
std::atomic<long> g_failAt{0}; // absolute call number that fails; 0 = none
std::atomic<int> g_failErrno{0};

// Counts one call; true when this call is the one a test asked to fail.
bool Injected()
{
    // The increment and the read are one atomic step, so two threads never get the same number.
    long n = ++g_calls;
    long at = g_failAt.load();
    // Equality makes the failure one-shot: once the count has passed the chosen number, later
    // calls go through again without a reset.
    if (at != 0 && n == at) {
        errno = g_failErrno.load();
        return true;
    }
    return false;
}

} // namespace

int Open(const char* path, int flags, mode_t mode)
{
    // Tested before the system call, so an injected failure has no effect on the file system. The
    // retry after a signal lies below this test and is not counted again.
    if (Injected())
        return -1;
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t Read(int fd, void* buf, size_t size)
{
    if (Injected())
        return -1;
    ssize_t n;
    do
        n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t Write(int fd, const void* buf, size_t size)
{
    if (Injected())
        return -1;
    ssize_t n;
    do
        n = ::write(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int Fsync(int fd)
{
    if (Injected())
        return -1;
    return ::fsync(fd);
}

int Fstat(int fd, struct stat* st)
{
    if (Injected())
        return -1;
    return ::fstat(fd, st);
}

int Stat(const char* path, struct stat* st)
{
    if (Injected())
        return -1;
    return ::stat(path, st);
}

int Rename(const char* from, const char* to)
{
    if (Injected())
        return -1;
    return ::rename(from, to);
}

int Unlink(const char* path)
{
    if (Injected())
        return -1;
    return ::unlink(path);
}

int Mkdir(const char* path, mode_t mode)
{
    if (Injected())
        return -1;
    return ::mkdir(path, mode);
}

int Flock(int fd, int op)
{
    if (Injected())
        return -1;
    int r;
    do
        r = ::flock(fd, op);
    while (r < 0 && errno == EINTR);
    return r;
}

int Close(int fd)
{
    return ::close(fd);
}

void FailAt(long n, int err)
{
    // The errno is stored before the number, so the call that matches finds its errno in place.
    g_failErrno = err;
    // Turns a relative count into an absolute one: after 7 calls, FailAt(2, err) makes call 9
    // fail.
    g_failAt = n > 0 ? g_calls.load() + n : 0;
}

long Calls()
{
    return g_calls.load();
}

} // namespace vt::win32::regos
