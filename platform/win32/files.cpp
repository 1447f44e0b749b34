// files.cpp: Win32 file calls over POSIX, every path through the Windows-path mapping.
#include "platform/win32/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/path_map.h"
#include "platform/win32/wildcard.h"

using vt::win32::SetLastErrorFromErrno;

namespace {

// Carries out Win32 file calls with POSIX system calls. A path from the caller usually passes
// MapForCall first, which turns it into a POSIX path or sets the last error; the system call
// follows, and its errno is turned into a Win32 code. Moves across file systems and plain copies
// share CopyPosix. A search reads its folder once in FindFirstFile, keeps the results in a
// FindState listed in g_finds, and is walked by FindNextFile until FindClose deletes it;
// g_findMutex guards that shared set. The size calls share the length rule of CopyOut.
bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

// Maps the path of a call, setting the last error when it cannot be mapped.
bool MapForCall(LPCSTR path, std::string& posix, bool wildcardsAllowed = false)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The checks run from the most specific error to the general one, so a UNC name or a stray
    // wildcard gets its own code instead of the ERROR_PATH_NOT_FOUND of a failed mapping.
    std::string p = path;
    if (p.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (vt::win32::IsUncPath(p)) {
        SetLastError(ERROR_BAD_NETPATH);
        return false;
    }
    // The question mark of a "\\?\" prefix is no wildcard, so the first four characters are left
    // out of the test: "\\?\C:\a" is tested as "C:\a". The mapping below still receives the whole
    // path.
    std::string body = (p.size() >= 4 && IsSep(p[0]) && IsSep(p[1]) && p[2] == '?') ? p.substr(4) : p;
    if (!wildcardsAllowed && vt::win32::HasWildcards(body)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!vt::win32::MapWindowsPath(p, posix)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Copies a length-counted answer into a caller's buffer as the Win32 size calls do: the
// length without the zero, or the size needed including it when the buffer is too small.
DWORD CopyOut(const std::string& text, DWORD size, LPSTR buffer)
{
    // The two answers can be told apart by their value: for "C:\a" (4 characters) a buffer of 5 is
    // filled and gives 4, while a buffer of 4 or a null one stays untouched and gives 5.
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// The folder part of a POSIX path, in a form that can be opened: "/a/b" gives "/a", "/a" gives "/"
// and a bare "a" gives ".".
std::string Folder(const std::string& posix)
{
    size_t slash = posix.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : posix.substr(0, slash);
}

// Looks only at the owner's write bit of the mode, not at what the current user may really do. The
// hidden and system flags belong to searches and are added by Fill.
DWORD AttributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Writes the whole block or fails with errno set. A write may take fewer bytes than asked, so the
// loop moves on by what was taken; one interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            // A write of zero bytes sets no errno, so one is supplied here for the callers, which
            // build the last error from it.
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Renames without replacing an existing target (EEXIST when there is one).
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the flag is not supported here; another errno, EEXIST among
    // them, is the real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: link where it can, so that no target is replaced.
    if (::link(from.c_str(), to.c_str()) == 0)
        return ::unlink(from.c_str());
    if (errno == EEXIST)
        return -1;
    // Linking can also fail for other reasons, for instance because from is a folder, which cannot
    // be hard-linked. The target is then looked up by hand before a plain rename; lstat makes a
    // dangling link count as an existing target.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Copies the bytes, permissions and times of an open file into a new file at path.
bool CopyContents(int in, const struct stat& st, int out)
{
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t r = ::read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        if (!WriteAll(out, buf.data(), static_cast<size_t>(r)))
            return false;
    }
    // Permissions are set through the open descriptor after the data is written, so a read-only
    // source can be copied too: the mode is checked when a file is opened, not at each write.
    fchmod(out, st.st_mode & 07777);
    // The times come after the last write, because writing would set the modification time anew.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    // Forces the data to disk before success is reported, so that a late write error is seen while
    // CopyPosix can still drop its temporary file.
    return ::fsync(out) == 0;
}

// Shared by CopyFile and the cross-device branch of MoveFileEx. It checks source and target first,
// then fills a temporary file and renames it over the target. It sets the last error itself, so
// callers just pass FALSE on.
BOOL CopyPosix(const std::string& from, const std::string& to, bool failIfExists)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    // Closes the source on each return below; out and direct are closed by hand because the result
    // of their close counts.
    std::unique_ptr<int, void (*)(int*)> inGuard(&in, [](int* fd) { ::close(*fd); });
    struct stat st;
    if (fstat(in, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Opening a folder read-only succeeds under POSIX, so folders have to be turned away here.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat target;
    bool targetExists = ::stat(to.c_str(), &target) == 0;
    if (targetExists) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Equal device and inode numbers mean that both names lead to one file. This must be found
        // before anything is opened with O_TRUNC, which would empty the source.
        if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // A rename asks for write permission on the folder, not on the file it replaces, so a
        // read-only target would be lost without this test.
        if (S_ISDIR(target.st_mode) || !(target.st_mode & S_IWUSR)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // Write the copy beside the target and rename it into place.
    std::string tmp = Folder(to) + "/.vt-copy-XXXXXX";
    // mkostemp writes the name it chose over the X characters in tmp, so tmp names the real file
    // from here on. Being in the target's folder keeps the later rename within one file system.
    int out = mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        int err = errno;
        // Only a refused folder together with an existing target leads to the in-place copy;
        // another failure, or a target that does not exist yet, ends the call.
        if (!(targetExists && err == EACCES)) {
            SetLastErrorFromErrno(err, to);
            return FALSE;
        }
        // A folder we may not write in: overwrite the writable target in place.
        int direct = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (direct < 0) {
            SetLastErrorFromErrno(errno, to);
            return FALSE;
        }
        bool ok = CopyContents(in, st, direct);
        int e = errno;
        ok = (::close(direct) == 0) && ok;
        if (!ok) {
            SetLastErrorFromErrno(e ? e : EIO);
            return FALSE;
        }
        return TRUE;
    }
    bool ok = CopyContents(in, st, out);
    int err = errno;
    // The close comes before the rename so that its failure still counts. Its errno is taken only
    // if the copy had succeeded, which keeps the first error as the one reported.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        // The target may have appeared since the check above. With failIfExists the rename itself
        // must therefore refuse to replace it, and EEXIST is reported as if the first check had
        // found it.
        int r = failIfExists ? RenameNoReplace(tmp, to) : ::rename(tmp.c_str(), to.c_str());
        if (r == 0)
            return TRUE;
        err = errno;
        if (failIfExists && err == EEXIST) {
            ::unlink(tmp.c_str());
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
    }
    ::unlink(tmp.c_str());
    SetLastErrorFromErrno(err ? err : EIO, to);
    return FALSE;
}

// The last name of a Windows-form path as Windows keeps it (trailing dots and blanks
// dropped).
std::string LastName(const std::string& path)
{
    size_t i = path.find_last_of("\\/");
    std::string n = i == std::string::npos ? path : path.substr(i + 1);
    // A bare drive such as "C:" holds no name.
    if (n.size() == 2 && n[1] == ':')
        return "";
    // "report. ." becomes "report", while "." and ".." are kept because they name folders.
    while (!n.empty() && n != "." && n != ".." && (n.back() == '.' || n.back() == ' '))
        n.pop_back();
    return n;
}

// ---- searches ----

struct FindEntry {
    std::string name;
    WIN32_FIND_DATA data;
};

// The results of one search, complete from the start; its address is the handle given to the
// caller. next is the index of the entry FindNextFile returns next, and equals the number of
// entries at the end.
struct FindState {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Guards g_finds and also the next field of each listed state, so it is held for the whole of
// FindNextFile and FindClose.
std::mutex g_findMutex;
std::set<FindState*> g_finds;

// The caller must hold g_findMutex. The handle is only compared with the listed addresses and not
// read through, so a value that is not listed, such as INVALID_HANDLE_VALUE, gives null.
FindState* LiveFind(HANDLE h)
{
    auto* s = static_cast<FindState*>(h);
    return g_finds.count(s) ? s : nullptr;
}

void Fill(const std::string& folder, const std::string& name, WIN32_FIND_DATA& d)
{
    // Resets the fields that are not set below, such as the alternate name and the reserved ones.
    d = WIN32_FIND_DATA();
    std::string full = folder == "/" ? "/" + name : folder + "/" + name;
    struct stat st;
    // stat describes the target of a link; for a dangling link lstat describes the link itself. If
    // both fail, for instance because the entry has just been deleted, the zeroed record still
    // lets the search go on.
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0)
        std::memset(&st, 0, sizeof st);
    d.dwFileAttributes = AttributesOf(st);
    // A search also says what Windows would hide: a name beginning with "." is a hidden
    // entry, and anything that is neither a file nor a folder (device, pipe, socket) a
    // system one.
    if (name[0] == '.' && name != "." && name != "..")
        d.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        d.dwFileAttributes |= FILE_ATTRIBUTE_SYSTEM;
    if (d.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        d.dwFileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL); // NORMAL stands alone
    // Folders report size 0. The size is split into two 32-bit halves: 5 GiB, 0x140000000, gives
    // high 1 and low 0x40000000.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.ftCreationTime = vt::win32::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    d.ftLastAccessTime = vt::win32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    d.ftLastWriteTime = vt::win32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // FindFirstFile has already passed over names of MAX_PATH bytes or more, so the name fits with
    // its zero.
    std::snprintf(d.cFileName, sizeof d.cFileName, "%s", name.c_str());
}

} // namespace

DWORD GetFileAttributes(LPCSTR path)
{
    std::string posix;
    if (!MapForCall(path, posix))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows links, so a link answers for its target and a dangling one fails as a missing
    // file.
    if (::stat(posix.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, posix);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES /*security*/)
{
    std::string posix;
    if (!MapForCall(path, posix))
        return FALSE;
    // The mode is narrowed by the process's umask; the security argument has no effect.
    if (::mkdir(posix.c_str(), 0777) != 0) {
        SetLastErrorFromErrno(errno, posix);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectory(LPCSTR path)
{
    std::string posix;
    if (!MapForCall(path, posix))
        return FALSE;
    if (::rmdir(posix.c_str()) != 0) {
        int err = errno;
        // errno was saved because the calls that set the last error could change it. POSIX lets
        // rmdir report a filled folder as either EEXIST or ENOTEMPTY, so both are taken.
        if (err == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else if (err == EEXIST || err == ENOTEMPTY)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else
            SetLastErrorFromErrno(err, posix);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFile(LPCSTR path)
{
    std::string posix;
    if (!MapForCall(path, posix))
        return FALSE;
    struct stat st;
    // lstat looks at the name itself, so a link is judged and removed as a link and its target
    // stays.
    if (::lstat(posix.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, posix);
        return FALSE;
    }
    // unlink needs write permission on the folder only, so the refusal of read-only files has to
    // be made here. The mode of a link says nothing, hence the test for a regular file.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(posix.c_str()) != 0) {
        SetLastErrorFromErrno(errno, posix);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags)
{
    std::string src, dst;
    if (!MapForCall(from, src) || !MapForCall(to, dst))
        return FALSE;
    struct stat s;
    // As in DeleteFile, a link is looked at itself, because rename moves the link and not its
    // target.
    if (::lstat(src.c_str(), &s) != 0) {
        SetLastErrorFromErrno(errno, src);
        return FALSE;
    }
    struct stat d;
    bool dstExists = ::lstat(dst.c_str(), &d) == 0;
    // When only the case changes, from "a.txt" to "A.TXT", both paths can map to the one existing
    // file. Without this branch the move would fail with ERROR_ALREADY_EXISTS.
    if (dstExists && d.st_dev == s.st_dev && d.st_ino == s.st_ino) {
        // The same file under another case of its name: give it the name asked for.
        std::string renamed = Folder(dst) + "/" + LastName(to);
        if (renamed == src)
            return TRUE;
        if (::rename(src.c_str(), renamed.c_str()) != 0) {
            SetLastErrorFromErrno(errno, renamed);
            return FALSE;
        }
        return TRUE;
    }
    bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    // Reached with replace set, this means that the target is a folder, which gives
    // ERROR_ACCESS_DENIED; without it, a target of either kind gives ERROR_ALREADY_EXISTS.
    if (dstExists && (!replace || S_ISDIR(d.st_mode))) {
        SetLastError(replace ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    int r = replace ? ::rename(src.c_str(), dst.c_str()) : RenameNoReplace(src, dst);
    if (r == 0)
        return TRUE;
    int err = errno;
    // EXDEV means that the two paths lie on different file systems, where rename cannot work. Only
    // a non-folder is copied instead, and only if the caller allowed it.
    if (err == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(s.st_mode)) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        if (!CopyPosix(src, dst, !replace))
            return FALSE;
        // The source goes only after the copy is complete. If it cannot be deleted, the call fails
        // and both files remain.
        if (::unlink(src.c_str()) != 0) {
            SetLastErrorFromErrno(errno, src);
            return FALSE;
        }
        return TRUE;
    }
    SetLastErrorFromErrno(err, dst);
    return FALSE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to)
{
    // Without the replace flag an existing target makes the move fail.
    return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists)
{
    std::string src, dst;
    if (!MapForCall(from, src) || !MapForCall(to, dst))
        return FALSE;
    // The comparison turns any nonzero BOOL into true.
    return CopyPosix(src, dst, failIfExists != FALSE);
}

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string p = pattern;
    // The separator stays with the folder, so "C:\*.txt" splits into "C:\" and "*.txt" and the
    // root remains a root. "C:*.txt" splits after the colon, and a bare "*.txt" searches ".".
    size_t cut = p.find_last_of("\\/");
    std::string folderPart, namePart;
    if (cut != std::string::npos) {
        folderPart = p.substr(0, cut + 1);
        namePart = p.substr(cut + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        folderPart = p.substr(0, 2);
        namePart = p.substr(2);
    } else {
        namePart = p;
    }
    if (folderPart.empty())
        folderPart.push_back('.');
    bool wild = vt::win32::HasWildcards(namePart);
    if (!wild)
        namePart = LastName(namePart);
    std::string folder;
    if (!MapForCall(folderPart.c_str(), folder))
        return INVALID_HANDLE_VALUE;
    // Patterns such as "C:\dir\" name nothing to look for. The folder was mapped first, so an
    // unmapped drive or UNC name is reported ahead of this.
    if (namePart.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        int err = errno;
        // A missing folder must not look like a search without matches, so ENOENT is not reported
        // as ERROR_FILE_NOT_FOUND here.
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : vt::win32::Win32ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    std::string full;
    // A full path of three characters is a drive's root, such as "Z:\".
    bool atRoot = vt::win32::NormalizeWindowsPath(folderPart, vt::win32::CurrentDirectoryWindows(), full) &&
                  full.size() == 3;
    std::vector<std::string> names;
    bool haveDot = false, haveDotDot = false;
    while (const dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        // Such a name would not fit into cFileName, and a cut one could not be opened.
        if (n.size() >= MAX_PATH)
            continue;
        bool match = wild ? vt::win32::WildcardMatch(namePart, n) : vt::win32::NamesEqualNoCase(namePart, n);
        if (!match)
            continue;
        // The dot entries are only noted here and put in front after the sort, which could
        // otherwise place them among the names.
        if (n == "." || n == "..") {
            if (!atRoot)
                (n == "." ? haveDot : haveDotDot) = true;
            continue;
        }
        names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), vt::win32::NameLessNoCase);
    // Folders here can hold "a.txt" and "A.TXT" side by side, but a search for one name must give
    // one entry.
    if (!wild && names.size() > 1) {
        // One name asked for: the exact one when it exists, else the first variant.
        auto exact = std::find(names.begin(), names.end(), namePart);
        std::string keep = exact != names.end() ? *exact : names.front();
        names.assign(1, keep);
    }
    // ".." goes in first and "." is then put before it, so "." ends up at the front.
    if (haveDotDot)
        names.insert(names.begin(), "..");
    if (haveDot)
        names.insert(names.begin(), ".");
    if (names.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<FindState>();
    state->entries.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        state->entries[i].name = names[i];
        Fill(folder, names[i], state->entries[i].data);
    }
    *data = state->entries[0].data;
    // Entry 0 has just been handed out, so FindNextFile starts at 1.
    state->next = 1;
    std::lock_guard<std::mutex> lock(g_findMutex);
    // The smart pointer still owns the state while it is listed, so a failing insert frees it;
    // release then leaves the ownership to FindClose.
    g_finds.insert(state.get());
    return state.release();
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    std::lock_guard<std::mutex> lock(g_findMutex);
    FindState* s = LiveFind(find);
    // A bad handle is reported ahead of a null data pointer.
    if (!s || !data) {
        SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // next does not move here, so further calls give the same answer until the search is closed.
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = s->entries[s->next++].data;
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    std::lock_guard<std::mutex> lock(g_findMutex);
    FindState* s = LiveFind(find);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_finds.erase(s);
    delete s;
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    // TMPDIR counts only when it is an absolute path; unset, empty or relative, it gives way to
    // /tmp.
    std::string posix = (env && env[0] == '/') ? env : "/tmp";
    std::string w = vt::win32::PosixToWindowsPath(posix);
    if (w.back() != '\\')
        w += '\\';
    return CopyOut(w, size, buffer);
}

UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out)
{
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string base = path;
    if (base.empty() || !IsSep(base.back()))
        base += '\\';
    // The first three characters of the prefix (whole UTF-8 sequences).
    std::string pre;
    // Counts characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 sequence and stay
    // with its first byte. A null prefix gives an empty one.
    for (size_t i = 0, chars = 0; prefix && prefix[i] && chars < 3; ++chars) {
        size_t j = i + 1;
        while (prefix[j] && (static_cast<unsigned char>(prefix[j]) & 0xC0) == 0x80)
            ++j;
        pre.append(prefix + i, j - i);
        i = j;
    }
    // Only the low 16 bits reach the name: prefix "abcd" with 0x12345 gives "abc2345.tmp".
    auto nameOf = [&](UINT u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", u & 0xFFFFu);
        return pre + hex + ".tmp";
    };
    // The 8 stands for up to four hex digits and ".tmp"; refusing equality leaves room for the
    // terminating zero in a buffer of MAX_PATH.
    if (base.size() + pre.size() + 8 >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (unique != 0) {
        std::string name = base + nameOf(unique);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return unique & 0xFFFFu;
    }
    std::string folder;
    if (!MapForCall(base.c_str(), folder))
        return 0;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    uint16_t start = 0;
    // A random start makes it unlikely that several processes try the same numbers; the process id
    // serves when no random bytes come.
    if (getrandom(&start, sizeof start, 0) != sizeof start)
        start = static_cast<uint16_t>(::getpid());
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Runs through 1 to 65535 once each and avoids 0, which means failure. From start 65534
        // the first number is 65535 and the next is 1.
        UINT u = (static_cast<UINT>(start) + i) % 0xFFFF + 1;
        std::string file = (folder == "/" ? "" : folder) + "/" + nameOf(u);
        // O_EXCL makes the test for a free name and the creation one step, so two callers cannot
        // get the same file.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            SetLastErrorFromErrno(errno, file);
            return 0;
        }
        ::close(fd);
        std::string name = base + nameOf(u);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return u;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    std::string cwd = vt::win32::CurrentDirectoryWindows();
    if (cwd.empty()) {
        SetLastErrorFromErrno(errno ? errno : ENOENT);
        return 0;
    }
    return CopyOut(cwd, size, buffer);
}

BOOL SetCurrentDirectory(LPCSTR path)
{
    std::string posix;
    if (!MapForCall(path, posix))
        return FALSE;
    // The current directory belongs to the whole process, so relative paths in other threads
    // change with it.
    if (::chdir(posix.c_str()) != 0) {
        int err = errno;
        if (err == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else
            SetLastErrorFromErrno(err, posix);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string p = path, full;
    if (vt::win32::IsUncPath(p)) {
        // A UNC path is not resolved further; only its slashes are turned into backslashes.
        full = p;
        std::replace(full.begin(), full.end(), '/', '\\');
    } else if (!vt::win32::NormalizeWindowsPath(p, vt::win32::CurrentDirectoryWindows(), full)) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    } else if (IsSep(p.back()) && full.size() > 3) {
        full += '\\';
    }
    DWORD r = CopyOut(full, size, buffer);
    // CopyOut returns exactly the length only if it filled the buffer, so filePart is not set on a
    // too small one. For "C:\a\b.txt" the last backslash is at 4 and filePart points at buffer +
    // 5; a path ending in a backslash gives null.
    if (r == full.size() && filePart) {
        size_t last = full.find_last_of('\\');
        *filePart = (last == std::string::npos || last + 1 == full.size()) ? nullptr : buffer + last + 1;
    }
    return r;
}
