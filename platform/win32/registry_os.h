// registry_os.h: the system calls the registry stand-in makes, behind one narrow seam.
//
// Every call goes through these wrappers, which count it. A test can make the N-th call from
// now fail with a chosen errno (RegOsFailAt) to show that a failure at any step is returned
// and leaves the hive file as it was. Each wrapper returns what the system call returns
// (-1 with errno set on failure).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace vt::win32::regos {

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* buf, size_t size);
ssize_t Write(int fd, const void* buf, size_t size);
int Fsync(int fd);
int Fstat(int fd, struct stat* st);
int Stat(const char* path, struct stat* st);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
int Flock(int fd, int op);
int Close(int fd); // not counted and never failed: a close is not retried

// Test controls. FailAt(n, err): the n-th counted call from now fails with errno `err`
// (n >= 1); FailAt(0, 0) turns failing off. Calls() is the number of counted calls so far.
void FailAt(long n, int err);
long Calls();

} // namespace vt::win32::regos
