// sys.h: the fault switch of the engine's routed operating-system calls, for tests.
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

} // namespace vt::isam::sys
