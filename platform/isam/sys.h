// sys.h: the fault switch of the engine's routed operating-system calls, and the probe that
// tells a network folder from a local one, for tests.
//
// Every file-system call the engine makes itself (lock file, folder handles, stat, unlink,
// fsync, record locks) goes through one table of calls (sys_calls.h), and so do the database
// library's file opens and writes once a fault is armed. A test arms a fault with FailAt(n):
// the n-th routed call from then on fails with the given errno, once. The engine must then
// return a failure and lose nothing that was committed before.
#pragma once

namespace vt::isam::sys {

// Arms a fault: the n-th routed call from now fails with errno error (n = 0 disarms).
// Also routes the database library's opens and writes through the counter.
void FailAt(long n, int error = 5 /* EIO */);
// Routed calls made since the last FailAt.
long CallCount();
// True once the armed fault has fired.
bool Fired();
// A full disk: while set, every write of the database library fails with ENOSPC (opens,
// reads, locks and the engine's own calls still work), until it is cleared. Routes the
// library's writes as FailAt does.
void DiskFullSet(bool full);

// The kind of file system a folder is on. On a network file system the database library's
// write-ahead log cannot be shared between machines (its index lives in memory that only the
// processes of one machine share), so the engine keeps such files in rollback-journal mode.
enum class FileSystemKind { kLocal, kNetwork };
// Answers for a folder, given as an open descriptor and as its POSIX path.
typedef FileSystemKind (*FileSystemProbe)(int dirFd, const char* folder);
// Replaces the probe (tests answer "network" or "local" for their folders); null puts back
// the real one, which asks the kernel for the folder's file-system type (fstatfs): NFS,
// SMB/SMB2/CIFS, 9P, AFS, Ceph, GFS2, OCFS2, Lustre, Coda, NCP and every FUSE file system
// count as network ones.
void FileSystemProbeSet(FileSystemProbe probe);
FileSystemKind FileSystemOf(int dirFd, const char* folder);

} // namespace vt::isam::sys
