// sys.cpp: the engine's routed operating-system calls and the fault switch tests arm.
#include "platform/isam/sys_calls.h"

#include <sqlite3.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vt::isam::sys {
namespace {

long g_count = 0;
long g_failAt = 0;
int g_error = EIO;
bool g_fired = false;
bool g_diskFull = false;

// Counts one call; true when this is the call that must fail (errno is then set).
bool Trip()
{
    ++g_count;
    if (g_failAt != 0 && g_count == g_failAt) {
        g_fired = true;
        errno = g_error;
        return true;
    }
    return false;
}

int Open(const char* path, int flags, mode_t mode)
{
    return Trip() ? -1 : ::open(path, flags, mode);
}
int OpenAt(int dirfd, const char* path, int flags, mode_t mode)
{
    return Trip() ? -1 : ::openat(dirfd, path, flags, mode);
}
int Close(int fd)
{
    // A close always happens (the descriptor must not leak); only its answer is faulted.
    int rc = ::close(fd);
    return Trip() ? -1 : rc;
}
int FcntlLock(int fd, int cmd, struct flock* lock)
{
    return Trip() ? -1 : ::fcntl(fd, cmd, lock);
}
int Fsync(int fd)
{
    return Trip() ? -1 : ::fsync(fd);
}
int UnlinkAt(int dirfd, const char* path, int flags)
{
    return Trip() ? -1 : ::unlinkat(dirfd, path, flags);
}
int FstatAt(int dirfd, const char* path, struct stat* st, int flags)
{
    return Trip() ? -1 : ::fstatat(dirfd, path, st, flags);
}

int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (Trip())
        return -1;
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    // A file system without the no-replace rename: a hard link fails the same way on an
    // existing name, and the old name is dropped after.
    if (::linkat(fromDir, from, toDir, to, 0) != 0)
        return -1;
    ::unlinkat(fromDir, from, 0);
    return 0;
}

const Calls g_calls = {Open, OpenAt, Close, FcntlLock, Fsync, UnlinkAt, FstatAt, RenameNoReplace};

// The database library's own calls, routed once a fault is armed.
typedef int (*OpenFn)(const char*, int, int);
typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
OpenFn g_libOpen = nullptr;
WriteFn g_libWrite = nullptr;
PwriteFn g_libPwrite = nullptr;
PwriteFn g_libPwrite64 = nullptr;

int LibOpen(const char* path, int flags, int mode)
{
    return Trip() ? -1 : g_libOpen(path, flags, mode);
}
// A write refused by a full disk (errno set).
bool Full()
{
    if (!g_diskFull)
        return false;
    errno = ENOSPC;
    return true;
}
ssize_t LibWrite(int fd, const void* buf, size_t n)
{
    return Trip() || Full() ? -1 : g_libWrite(fd, buf, n);
}
ssize_t LibPwrite(int fd, const void* buf, size_t n, off_t off)
{
    return Trip() || Full() ? -1 : g_libPwrite(fd, buf, n, off);
}
ssize_t LibPwrite64(int fd, const void* buf, size_t n, off_t off)
{
    return Trip() || Full() ? -1 : g_libPwrite64(fd, buf, n, off);
}

template <class Fn>
void Route(sqlite3_vfs* vfs, const char* name, Fn& original, Fn wrapper)
{
    if (original)
        return;
    sqlite3_syscall_ptr p = vfs->xGetSystemCall(vfs, name);
    if (!p)
        return;
    original = reinterpret_cast<Fn>(p);
    vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(wrapper));
}

void RouteLibrary()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall)
        return;
    Route(vfs, "open", g_libOpen, LibOpen);
    Route(vfs, "write", g_libWrite, LibWrite);
    Route(vfs, "pwrite", g_libPwrite, LibPwrite);
    Route(vfs, "pwrite64", g_libPwrite64, LibPwrite64);
}

// File-system types (statfs f_type) whose files are reached over a network, or through a
// user-space file system that may be one.
const unsigned long kNetworkTypes[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFE534D42, // SMB2
    0xFF534D42, // CIFS
    0x01021997, // 9P
    0x5346414F, // AFS (OpenAFS)
    0x6B414653, // AFS (kernel)
    0x00C36400, // Ceph
    0x01161970, // GFS2
    0x7461636F, // OCFS2
    0x0BD00BD0, // Lustre
    0x73757245, // Coda
    0x564C,     // NCP
    0x65735546, // FUSE
};

FileSystemKind KernelProbe(int dirFd, const char*)
{
    struct statfs st;
    if (::fstatfs(dirFd, &st) != 0)
        return FileSystemKind::kLocal;
    const unsigned long type = static_cast<unsigned long>(st.f_type) & 0xFFFFFFFFul;
    for (unsigned long t : kNetworkTypes)
        if (type == t)
            return FileSystemKind::kNetwork;
    return FileSystemKind::kLocal;
}

FileSystemProbe g_probe = KernelProbe;

} // namespace

const Calls& Get() { return g_calls; }

void FileSystemProbeSet(FileSystemProbe probe)
{
    g_probe = probe ? probe : KernelProbe;
}

FileSystemKind FileSystemOf(int dirFd, const char* folder)
{
    return g_probe(dirFd, folder ? folder : "");
}

void FailAt(long n, int error)
{
    RouteLibrary();
    g_count = 0;
    g_failAt = n;
    g_error = error;
    g_fired = false;
}

void DiskFullSet(bool full)
{
    RouteLibrary();
    g_diskFull = full;
}

long CallCount() { return g_count; }
bool Fired() { return g_fired; }

} // namespace vt::isam::sys
