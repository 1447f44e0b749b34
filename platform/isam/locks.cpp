// locks.cpp: open-file-description locks on "<file>-lock": the open marker and record locks.
//
// Byte 0 of the lock file is the open marker: every open holds it shared, a create (and an
// open without the shared mode) holds it exclusive, so a file cannot be created over a file
// that another open still uses. Byte 1 is the creation lock, held by a creation of the file
// from its start until the file is published. A record's lock is the byte at
// (member id << 32) + position.
// The locks belong to the lock file's open description, so they block other processes and
// other opens of the same file alike, and vanish when the file is closed or the process dies.
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/isam/engine_state.h"
#include "platform/isam/sys_calls.h"

namespace vt::isam::detail {
namespace {

constexpr off_t kRecordBase = off_t(1) << 32;

struct flock Range(short type, off_t start, off_t len)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

} // namespace

int MarkerLock(Host& h, bool exclusive, bool wait)
{
    const sys::Calls& c = sys::Get();
    // Waits (up to five seconds) only for a create in another process to finish.
    for (int attempt = 0;; ++attempt) {
        struct flock fl = Range(exclusive ? F_WRLCK : F_RDLCK, 0, 1);
        if (c.fcntlLock(h.lockFd, F_OFD_SETLK, &fl) == 0)
            return kNoError;
        int e = errno;
        if (e != EAGAIN && e != EACCES && e != EINTR) {
            NoteErrno(e);
            return kLockFailed;
        }
        if (!wait || attempt >= 500) {
            NoteErrno(e);
            return kFileBusy;
        }
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

int CreationLock(int lockFd, bool wait)
{
    const sys::Calls& c = sys::Get();
    for (int attempt = 0;; ++attempt) {
        struct flock fl = Range(F_WRLCK, 1, 1);
        if (c.fcntlLock(lockFd, F_OFD_SETLK, &fl) == 0)
            return kNoError;
        int e = errno;
        if (e != EAGAIN && e != EACCES && e != EINTR) {
            NoteErrno(e);
            return kLockFailed;
        }
        if (!wait || attempt >= 6000) {
            NoteErrno(e);
            return kFileBusy;
        }
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

void CreationUnlock(int lockFd)
{
    struct flock fl = Range(F_UNLCK, 1, 1);
    sys::Get().fcntlLock(lockFd, F_OFD_SETLK, &fl);
}

int RecordLock(Member& m, int64_t pos)
{
    const sys::Calls& c = sys::Get();
    struct flock fl = Range(F_WRLCK, kRecordBase * m.id + pos, 1);
    for (;;) {
        if (c.fcntlLock(m.host->lockFd, F_OFD_SETLKW, &fl) == 0) {
            m.host->holdsRecordLocks = true;
            E().recordLocks = true;
            return kNoError;
        }
        if (errno != EINTR) {
            NoteErrno(errno);
            return kLockFailed;
        }
    }
}

void FreeAllLocks()
{
    Engine& e = E();
    if (!e.recordLocks)
        return;
    const sys::Calls& c = sys::Get();
    bool kept = false;
    for (auto& [number, host] : e.hosts) {
        if (!host->holdsRecordLocks)
            continue;
        struct flock fl = Range(F_UNLCK, kRecordBase, 0);
        if (c.fcntlLock(host->lockFd, F_OFD_SETLK, &fl) == 0) {
            host->holdsRecordLocks = false;
        } else {
            NoteErrno(errno);
            kept = true;
        }
    }
    e.recordLocks = kept;
}

} // namespace vt::isam::detail
