// creation.cpp: making a superfile whole before its name appears, and clearing away the empty
// files that an interrupted creation of an earlier version left under the final name.
//
// A new file is built under a temporary name beside its final one and renamed into place
// (no-replace) once closed; the rename and the folder are synced. A file at the final name
// is therefore whole. Files that an earlier version left (no bytes, or the engine's
// catalogue without any member or resource) hold nothing, and are removed under the
// exclusive marker lock so that no other open can be using them.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/isam/engine_state.h"
#include "platform/isam/sys_calls.h"
#include "platform/win32/path_map.h"

namespace vt::isam {
namespace detail {
namespace {

const char* const kLogSuffixes[] = {"-wal", "-shm", "-journal"};

// The folder (opened) and the name of a file given by its caller's path.
struct Place {
    int dirFd = -1;
    std::string posix;
    std::string base;
    ~Place()
    {
        if (dirFd >= 0)
            sys::Get().close(dirFd);
    }
};

bool Locate(const char* path, Place& p)
{
    if (!path || !vt::win32::MapWindowsPath(path, p.posix)) {
        NoteErrno(ENOENT);
        return false;
    }
    size_t slash = p.posix.rfind('/');
    if (slash == std::string::npos || slash + 1 == p.posix.size()) {
        NoteErrno(EISDIR);
        return false;
    }
    p.base = p.posix.substr(slash + 1);
    return OpenFolder(slash == 0 ? std::string("/") : p.posix.substr(0, slash), p.dirFd) == kNoError;
}

// Runs a query answering one integer; false when it fails.
bool QueryInt(sqlite3* db, const char* sql, long long& out)
{
    sqlite3_stmt* q = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW;
    if (ok)
        out = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return ok;
}

// True when the file holds no member, no resource and no other table (checked through the
// library, so that a write-ahead log left beside it is taken into account).
bool HoldsNothing(Host& h)
{
    int lrc = sqlite3_open_v2(LibraryPath(h).c_str(), &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              LibraryVfs(h));
    if (lrc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(h.db, 5000);
    long long app = -1;
    if (!QueryInt(h.db, "PRAGMA application_id", app) || (app != 0 && app != kApplicationId))
        return false;
    std::set<std::string> tables;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(h.db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &q, nullptr) != SQLITE_OK)
        return false;
    int step;
    while ((step = sqlite3_step(q)) == SQLITE_ROW)
        tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    if (step != SQLITE_DONE)
        return false;
    for (const std::string& t : tables) {
        long long rows = -1;
        if (t == "sqlite_sequence")
            continue;
        if (t != "vt_member" && t != "vt_resource")
            return false;
        if (!QueryInt(h.db, ("SELECT count(*) FROM " + t).c_str(), rows) || rows != 0)
            return false;
    }
    return true;
}

void Unlink(int dirFd, const std::string& name)
{
    if (sys::Get().unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
        NoteErrno(errno);
}

} // namespace
} // namespace detail

using namespace detail;

std::string DataFileTempPath(const char* path)
{
    return std::string(path ? path : "") + "." + std::to_string(static_cast<long>(::getpid())) + ".creating";
}

int DataFilePublish(const char* tempPath, const char* path)
{
    if (!E().initialised)
        return kNotInitialised;
    Place from, to;
    if (!Locate(tempPath, from) || !Locate(path, to))
        return kCreateFailed;
    const sys::Calls& c = sys::Get();
    // A log still beside the file means its last close could not fold the log into the
    // file: the file alone is not whole.
    struct stat log;
    if (c.fstatat(from.dirFd, (from.base + "-wal").c_str(), &log, 0) == 0) {
        NoteErrno(EIO);
        return kCreateFailed;
    }
    if (c.renameNoReplace(from.dirFd, from.base.c_str(), to.dirFd, to.base.c_str()) != 0) {
        NoteErrno(errno);
        return kCreateFailed;
    }
    // The file was closed cleanly, so its logs are gone; its lock file is no one's any more.
    Unlink(from.dirFd, from.base + "-lock");
    return SyncFolder(to.dirFd) ? kNoError : kIoError;
}

int DataFileDiscard(const char* tempPath)
{
    if (!E().initialised)
        return kNotInitialised;
    Place p;
    if (!Locate(tempPath, p))
        return kOpenFailed;
    int rc = kNoError;
    for (const char* suffix : {"", "-wal", "-shm", "-journal", "-lock"}) {
        if (sys::Get().unlinkat(p.dirFd, (p.base + suffix).c_str(), 0) != 0 && errno != ENOENT) {
            NoteErrno(errno);
            rc = kIoError;
        }
    }
    return rc;
}

int DataFileRemoveIfBlank(const char* path, bool& removed)
{
    removed = false;
    if (!E().initialised)
        return kNotInitialised;
    Place p;
    if (!Locate(path, p))
        return kOpenFailed;
    const sys::Calls& c = sys::Get();
    Host h;
    h.posix = p.posix;
    h.base = p.base;
    h.dirFd = p.dirFd;
    h.lockFd = c.openat(p.dirFd, (p.base + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int rc = kNoError;
    if (h.lockFd < 0) {
        NoteErrno(errno);
        rc = kOpenFailed;
    } else if ((rc = MarkerLock(h, true, false)) == kNoError) {
        struct stat st, log;
        if (c.fstatat(p.dirFd, p.base.c_str(), &st, 0) != 0) {
            NoteErrno(errno);
            rc = kOpenFailed;
        } else {
            const bool noLog = c.fstatat(p.dirFd, (p.base + "-wal").c_str(), &log, 0) != 0 || log.st_size == 0;
            bool blank = (st.st_size == 0 && noLog) || HoldsNothing(h);
            if (h.db) {
                sqlite3_close_v2(h.db);
                h.db = nullptr;
            }
            if (blank) {
                if (c.unlinkat(p.dirFd, p.base.c_str(), 0) != 0) {
                    NoteErrno(errno);
                    rc = kIoError;
                } else {
                    removed = true;
                    for (const char* suffix : kLogSuffixes)
                        Unlink(p.dirFd, p.base + suffix);
                    if (!SyncFolder(p.dirFd))
                        rc = kIoError;
                }
            }
        }
    }
    if (h.lockFd >= 0)
        c.close(h.lockFd); // also drops the marker lock
    h.dirFd = -1;          // the place closes it
    return rc;
}

} // namespace vt::isam
