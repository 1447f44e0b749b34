// creation.cpp: making a superfile whole before its name appears, and clearing away what
// interrupted creations left: empty files under the final name, temporary files beside it.
//
// A new file is built under a temporary name beside its final one and renamed into place
// (no-replace) once closed; the rename and the folder are synced. A file at the final name
// is therefore whole. Files that an earlier version left (no bytes, or the engine's
// catalogue without any member or resource) hold nothing, and are removed under the
// exclusive marker lock so that no other open can be using them.
//
// A creation killed before its rename leaves "<name>.<pid>.creating" (and its logs and lock
// file). Under the file's creation lock no creation is under way, so such a file is removed
// when its process is gone: no process has that number, it has ended (a zombie), or the
// process that has it started after the file was last written (the number was given again).
// A leftover that any open still holds (its open marker) always stays.
#include <dirent.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// The time (seconds since the epoch) at which the process started; false when it is unknown.
// A process that has ended but was not reaped yet counts as gone (`gone`).
bool ProcessStart(long pid, double& start, bool& gone)
{
    gone = false;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%ld/stat", pid);
    FILE* f = std::fopen(name, "re");
    if (!f) {
        gone = errno == ENOENT;
        return false;
    }
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // "pid (command) state ppid ..." : the command may hold blanks and brackets.
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    if (!close)
        return false;
    char state = 0;
    unsigned long long ticks = 0;
    if (std::sscanf(close + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &state, &ticks) != 2)
        return false;
    if (state == 'Z' || state == 'X') {
        gone = true;
        return false;
    }
    FILE* s = std::fopen("/proc/stat", "re");
    if (!s)
        return false;
    unsigned long long boot = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, s))
        found = std::sscanf(line, "btime %llu", &boot) == 1;
    std::fclose(s);
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (!found || hz <= 0)
        return false;
    start = static_cast<double>(boot) + static_cast<double>(ticks) / static_cast<double>(hz);
    return true;
}

// True when the creation that process pid began, last writing its files at `written`, can no
// longer finish.
bool CreatorGone(long pid, double written)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    double start = 0;
    bool gone = false;
    if (!ProcessStart(pid, start, gone))
        return gone;
    // The start time is known to a clock tick, the file's time to the file system's grain.
    return start > written + 1.0;
}

// The process number in "<base>.<pid>.creating<suffix>", or 0 when name is no such file.
long LeftoverPid(const std::string& name, const std::string& base)
{
    static const char* const kSuffixes[] = {"", "-wal", "-shm", "-journal", "-lock"};
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return 0;
    const char* p = name.c_str() + base.size() + 1;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    if (end == p || *p < '0' || *p > '9' || errno != 0 || pid <= 0)
        return 0;
    if (std::strncmp(end, ".creating", 9) != 0)
        return 0;
    for (const char* suffix : kSuffixes)
        if (std::strcmp(end + 9, suffix) == 0)
            return pid;
    return 0;
}

} // namespace

void LeftoversRemove(int dirFd, const std::string& base)
{
    const sys::Calls& c = sys::Get();
    int fd = c.openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        c.close(fd);
        return;
    }
    std::map<long, double> written; // by process: the latest change of any of its files
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        long pid = LeftoverPid(name, base);
        struct stat st;
        if (pid == 0 || c.fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        double at = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
        double& latest = written[pid];
        if (at > latest)
            latest = at;
    }
    ::closedir(dir); // closes fd
    bool removed = false;
    for (const auto& [pid, at] : written) {
        if (!CreatorGone(pid, at))
            continue;
        const std::string temp = base + "." + std::to_string(pid) + ".creating";
        // An open of the leftover (by any process) holds its marker: then it stays.
        int lockFd = c.openat(dirFd, (temp + "-lock").c_str(), O_RDWR | O_CLOEXEC, 0);
        if (lockFd >= 0) {
            Host probe;
            probe.lockFd = lockFd;
            const int held = MarkerLock(probe, true, false);
            if (held != kNoError) {
                c.close(lockFd);
                continue;
            }
        }
        for (const char* suffix : {"", "-wal", "-shm", "-journal", "-lock"})
            c.unlinkat(dirFd, (temp + suffix).c_str(), 0);
        if (lockFd >= 0)
            c.close(lockFd);
        removed = true;
    }
    if (removed)
        SyncFolder(dirFd);
}

void LeftoversSweep(Host& h)
{
    const int noted = E().lastErrno;
    if (CreationLock(h.lockFd, false) == kNoError) {
        LeftoversRemove(h.dirFd, h.base);
        CreationUnlock(h.lockFd);
    }
    E().lastErrno = noted;
}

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

int DataFileCreationLock(const char* path, bool wait, int& lock)
{
    if (!E().initialised)
        return kNotInitialised;
    Place p;
    if (!Locate(path, p))
        return kCreateFailed;
    const sys::Calls& c = sys::Get();
    int fd = c.openat(p.dirFd, (p.base + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteErrno(errno);
        return kCreateFailed;
    }
    int rc = CreationLock(fd, wait);
    if (rc != kNoError) {
        c.close(fd);
        return rc;
    }
    const int noted = E().lastErrno;
    LeftoversRemove(p.dirFd, p.base);
    E().lastErrno = noted;
    lock = fd;
    return kNoError;
}

void DataFileCreationUnlock(int lock)
{
    if (lock >= 0)
        sys::Get().close(lock); // also frees the lock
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
