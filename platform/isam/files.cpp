// files.cpp: folders and paths of any length for the engine's files.
//
// The database library limits its own path names to a few hundred bytes, and the operating
// system to PATH_MAX. The engine therefore holds the folder of every file open as a
// descriptor (walked component by component when the path is too long to open at once) and,
// for long paths, hands the library the file's name under /proc/self/fd/<folder>, through a
// thin library file-system layer that takes that short name as it is.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/isam/engine_state.h"
#include "platform/isam/sys_calls.h"

namespace vt::isam::detail {
namespace {

constexpr size_t kShortPath = 400;   // below the library's own limit, with room for "-wal"

int FullPathnameAsIs(sqlite3_vfs*, const char* path, int nOut, char* out)
{
    size_t n = std::strlen(path);
    if (path[0] != '/' || n + 1 > static_cast<size_t>(nOut))
        return SQLITE_CANTOPEN;
    std::memcpy(out, path, n + 1);
    return SQLITE_OK;
}

sqlite3_vfs g_longVfs;
bool g_longVfsReady = false;

const char* LongVfs()
{
    if (!g_longVfsReady) {
        sqlite3_vfs* unixVfs = sqlite3_vfs_find("unix");
        if (!unixVfs)
            return nullptr;
        g_longVfs = *unixVfs;
        g_longVfs.pNext = nullptr;
        g_longVfs.zName = "vt-isam-fd";
        g_longVfs.xFullPathname = FullPathnameAsIs;
        if (sqlite3_vfs_register(&g_longVfs, 0) != SQLITE_OK)
            return nullptr;
        g_longVfsReady = true;
    }
    return g_longVfs.zName;
}

} // namespace

int OpenFolder(const std::string& posixDir, int& fd)
{
    const sys::Calls& c = sys::Get();
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    if (posixDir.size() < PATH_MAX) {
        fd = c.open(posixDir.c_str(), flags, 0);
        if (fd >= 0)
            return kNoError;
        if (errno != ENAMETOOLONG) {
            NoteErrno(errno);
            return kOpenFailed;
        }
    }
    // Walk the folders one name at a time.
    int cur = c.open("/", flags, 0);
    if (cur < 0) {
        NoteErrno(errno);
        return kOpenFailed;
    }
    size_t i = 0;
    while (i < posixDir.size()) {
        size_t j = posixDir.find('/', i);
        if (j == std::string::npos)
            j = posixDir.size();
        if (j > i) {
            std::string name = posixDir.substr(i, j - i);
            int next = c.openat(cur, name.c_str(), flags, 0);
            int e = errno;
            c.close(cur);
            if (next < 0) {
                NoteErrno(e);
                return kOpenFailed;
            }
            cur = next;
        }
        i = j + 1;
    }
    fd = cur;
    return kNoError;
}

std::string LibraryPath(const Host& h)
{
    if (h.posix.size() < kShortPath)
        return h.posix;
    return "/proc/self/fd/" + std::to_string(h.dirFd) + "/" + h.base;
}

const char* LibraryVfs(const Host& h)
{
    if (h.posix.size() < kShortPath)
        return CountingVfs(sqlite3_vfs_find("unix"), false);
    const char* longVfs = LongVfs();
    return longVfs ? CountingVfs(sqlite3_vfs_find(longVfs), true) : nullptr;
}

bool SyncFolder(int dirFd)
{
    // An O_PATH descriptor cannot be synced; open the folder itself for that.
    const sys::Calls& c = sys::Get();
    int fd = c.openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        NoteErrno(errno);
        return false;
    }
    FlushCounted();
    bool ok = c.fsync(fd) == 0;
    if (!ok)
        NoteErrno(errno);
    c.close(fd);
    return ok;
}

} // namespace vt::isam::detail
