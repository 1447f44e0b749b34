// registry.cpp: HKLM/HKCU/HKCR as REGEDIT4 hive files under $VELLUMTIDE_REGISTRY; file lock + atomic rename.
//
// Reads use a per-process copy of each hive that is read again whenever the file on disk is
// another one (inode, size or time stamp changed); the copy keeps the file open so that its
// inode cannot be reused by a later version. Every change runs as one transaction: take the
// process mutex and an exclusive flock on "<hive>.lock", read the hive file afresh, apply
// the change, write "<hive>.tmp", fsync it and rename it over the hive. A failure at any
// step leaves the hive file as it was and is returned. A hive that was not read whole is
// copied beside itself first, so that nothing the reader left out is lost by the write.
#include "platform/win32/registry.h"

#include "platform/win32/path_map.h"
#include "platform/win32/registry_hive.h"
#include "platform/win32/registry_os.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <unistd.h>

using vt::win32::RegKey;
using vt::win32::RegValue;
namespace regos = vt::win32::regos;

namespace {

struct HiveRef {
    std::string name; // "HKEY_CURRENT_USER"
    std::string file; // full path of the hive file
    std::vector<std::string> path; // the key inside the hive
};

struct Handle {
    HiveRef ref;
};

struct Cached {
    int fd = -1; // keeps the inode of the version read alive
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    std::unique_ptr<RegKey> root;
};

std::mutex g_mutex;
std::set<Handle*> g_handles;
std::map<std::string, Cached> g_cache; // by hive file

const char* PredefinedName(HKEY key)
{
    switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
    }
}

LONG FromErrno(int e, LONG fallback)
{
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return fallback;
    }
}

// Resolves a key handle; false for a handle that is neither predefined nor open.
bool Resolve(HKEY key, HiveRef& out)
{
    if (const char* name = PredefinedName(key)) {
        out.name = name;
        out.file = vt::win32::RegistryRoot() + "/" + name + ".reg";
        out.path.clear();
        return true;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* h = reinterpret_cast<Handle*>(key);
    if (!g_handles.count(h))
        return false;
    out = h->ref;
    return true;
}

HKEY NewHandle(HiveRef ref)
{
    auto* h = new Handle{std::move(ref)};
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

bool ValidName(const std::string& s)
{
    return s.find_first_of("\r\n") == std::string::npos;
}

void DropCached(Cached& c)
{
    if (c.fd >= 0)
        regos::Close(c.fd);
    c = Cached{};
}

// Reads the whole of an open file.
bool ReadAll(int fd, std::string& out)
{
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = regos::Read(fd, buf, sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
    }
}

// What this process has told about its hive files, so that each thing is said once.
std::set<std::string> g_said;

void SayOnce(const std::string& text)
{
    if (g_said.insert(text).second)
        std::fprintf(stderr, "%s\n", text.c_str());
}

// A line as it may be shown: the data of a value whose name speaks of a password is masked,
// and control bytes, which a terminal would act on, are written as \xNN.
std::string Shown(const std::string& line)
{
    const size_t eq = line.find('=');
    std::string shown = line;
    if (eq != std::string::npos && vt::win32::RegFoldCase(line.substr(0, eq)).find("password") != std::string::npos)
        shown = line.substr(0, eq + 1) + "***";
    std::string out;
    for (const char c : shown) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// "<file>.unreadable-<date>", with a number added when that name is taken.
std::string AsideName(const HiveRef& ref)
{
    char stamp[32] = {};
    const time_t t = time(nullptr);
    struct tm local {};
    localtime_r(&t, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string aside = ref.file + ".unreadable-" + stamp;
    struct stat taken {};
    for (int n = 2; regos::Stat(aside.c_str(), &taken) == 0; ++n)
        aside = ref.file + ".unreadable-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Keeps a hive file that was not read whole, as it was (`text`), beside itself before the
// first write replaces it (the caller holds the hive's lock): the lines left out of the
// settings stay in that copy. Says once where it is.
LONG KeepOriginal(const HiveRef& ref, const std::string& text)
{
    const std::string aside = AsideName(ref);
    int fd = regos::Open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return FromErrno(errno, ERROR_WRITE_FAULT);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = regos::Write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done < text.size() || regos::Fsync(fd) != 0) {
        LONG e = FromErrno(errno, ERROR_WRITE_FAULT);
        regos::Close(fd);
        regos::Unlink(aside.c_str());
        return e;
    }
    regos::Close(fd);
    SayOnce("The settings file " + ref.file + " could not be read whole: it is kept as it was as " + aside +
            " before its settings are written again without the lines left out.");
    return ERROR_SUCCESS;
}

// Moves a hive file that is no settings file aside, as "<file>.unreadable-<date>" (a number
// added when that name is taken), under the hive's lock unless the caller holds it already;
// says once what happened. `st` is the file that was read: a file replaced meanwhile stays.
void SetAside(const HiveRef& ref, const struct stat& st, bool locked)
{
    int lockFd = -1;
    if (!locked) {
        lockFd = regos::Open((ref.file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (lockFd >= 0 && regos::Flock(lockFd, LOCK_EX) != 0) {
            regos::Close(lockFd);
            lockFd = -1;
        }
    }
    struct stat now {};
    std::string aside;
    std::string why;
    if (!locked && lockFd < 0) {
        why = std::strerror(errno);
    } else if (regos::Stat(ref.file.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
        aside = AsideName(ref);
        if (regos::Rename(ref.file.c_str(), aside.c_str()) != 0) {
            why = std::strerror(errno);
            aside.clear();
        }
    } else {
        return; // another process has dealt with it
    }
    if (lockFd >= 0)
        regos::Close(lockFd);
    if (!aside.empty())
        SayOnce("The settings file " + ref.file + " could not be read (it is not a REGEDIT4 settings file): the settings were "
                "reset to their defaults, and the old file is kept as " + aside + ".");
    else
        SayOnce("The settings file " + ref.file + " could not be read (it is not a REGEDIT4 settings file): the settings "
                "start from their defaults, and it could not be kept aside (" + why + "); it will be replaced when a "
                "setting is written.");
}

// Reads a hive file into `root`. A missing file is an empty hive, and so is a file that is no
// settings file at all, which is moved aside (SetAside); lines that cannot be read are left out
// and told once each. On success `fdOut` (if given) receives the open file, or -1 when there was
// none, and `partial` (if given) the file's text when it was not read whole, else "".
// `locked`: the caller holds the hive's lock.
LONG ReadHive(const HiveRef& ref, RegKey& root, int* fdOut, struct stat* stOut, bool locked,
              std::string* partial = nullptr)
{
    if (partial)
        partial->clear();
    int fd = regos::Open(ref.file.c_str(), O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (fdOut)
                *fdOut = -1;
            return ERROR_SUCCESS;
        }
        return FromErrno(errno, ERROR_READ_FAULT);
    }
    struct stat st {};
    std::string text;
    if (regos::Fstat(fd, &st) != 0 || !ReadAll(fd, text)) {
        LONG e = FromErrno(errno, ERROR_READ_FAULT);
        regos::Close(fd);
        return e;
    }
    vt::win32::RegReadReport report;
    vt::win32::ParseRegText(text, ref.name, root, &report);
    if (!report.header && text.find_first_not_of(" \t\r\n") != std::string::npos) {
        root = RegKey();
        SetAside(ref, st, locked);
        regos::Close(fd);
        if (fdOut)
            *fdOut = -1;
        return ERROR_SUCCESS;
    }
    for (const auto& [line, content] : report.dropped)
        SayOnce("The settings file " + ref.file + " line " + std::to_string(line) +
                " could not be read and is left out: " + Shown(content));
    for (const auto& [line, content] : report.unclosed)
        SayOnce("The settings file " + ref.file + " line " + std::to_string(line) +
                " lacks its closing ']' and is read as the key it names: " + Shown(content));
    if (partial && !report.whole())
        *partial = std::move(text);
    if (stOut)
        *stOut = st;
    if (fdOut)
        *fdOut = fd;
    else
        regos::Close(fd);
    return ERROR_SUCCESS;
}

// Gives the current content of a hive (under g_mutex, which the caller holds). A stat of the
// hive tells whether the copy in memory is still the file's content: the copy holds its
// version open, so a new version always has another inode.
LONG CurrentHive(const HiveRef& ref, const RegKey*& root)
{
    Cached& c = g_cache[ref.file];
    struct stat st {};
    if (regos::Stat(ref.file.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return FromErrno(errno, ERROR_READ_FAULT);
        DropCached(c);
        c.root = std::make_unique<RegKey>();
        root = c.root.get();
        return ERROR_SUCCESS;
    }
    auto same = [&c](const struct stat& s) {
        return c.root && c.fd >= 0 && c.dev == s.st_dev && c.ino == s.st_ino && c.size == s.st_size &&
               c.mtime.tv_sec == s.st_mtim.tv_sec && c.mtime.tv_nsec == s.st_mtim.tv_nsec;
    };
    if (same(st)) {
        root = c.root.get();
        return ERROR_SUCCESS;
    }
    auto fresh = std::make_unique<RegKey>();
    int fd = -1;
    if (LONG e = ReadHive(ref, *fresh, &fd, &st, false))
        return e;
    DropCached(c);
    c.root = std::move(fresh);
    root = c.root.get();
    if (fd < 0) // removed between the stat and the open
        return ERROR_SUCCESS;
    c.fd = fd;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = st.st_mtim;
    return ERROR_SUCCESS;
}

// Creates the registry folder and its parents (mode 0700: the hives may hold secrets).
LONG MakeFolders(const std::string& dir)
{
    std::string cur;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t slash = dir.find('/', pos);
        if (slash == std::string::npos)
            slash = dir.size();
        cur = dir.substr(0, slash);
        pos = slash + 1;
        if (cur.empty())
            continue;
        if (regos::Mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            return FromErrno(errno, ERROR_WRITE_FAULT);
    }
    return ERROR_SUCCESS;
}

// Runs one change of a hive. `change` edits the freshly read hive and returns an error, or
// ERROR_SUCCESS with `changed` telling whether anything needs writing.
LONG Transact(const HiveRef& ref, const std::function<LONG(RegKey&, bool&)>& change)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string dir = ref.file.substr(0, ref.file.rfind('/'));
    if (LONG e = MakeFolders(dir))
        return e;
    std::string lockFile = ref.file + ".lock";
    int lockFd = regos::Open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    if (lockFd < 0)
        return FromErrno(errno, ERROR_WRITE_FAULT);
    struct Closer {
        int fd;
        ~Closer() { regos::Close(fd); } // closing the lock file releases the flock
    } closeLock{lockFd};
    if (regos::Flock(lockFd, LOCK_EX) != 0)
        return FromErrno(errno, ERROR_WRITE_FAULT);

    auto root = std::make_unique<RegKey>();
    std::string partial;
    if (LONG e = ReadHive(ref, *root, nullptr, nullptr, true, &partial))
        return e;
    bool changed = false;
    if (LONG e = change(*root, changed))
        return e;
    if (!changed)
        return ERROR_SUCCESS;
    // What could not be read is not written back: the file as it was is kept first.
    if (!partial.empty())
        if (LONG e = KeepOriginal(ref, partial))
            return e;

    std::string text = vt::win32::FormatRegText(*root, ref.name);
    std::string tmp = ref.file + ".tmp";
    int fd = regos::Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return FromErrno(errno, ERROR_WRITE_FAULT);
    auto fail = [&](LONG fallback) {
        LONG e = FromErrno(errno, fallback);
        regos::Close(fd);
        regos::Unlink(tmp.c_str());
        return e;
    };
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = regos::Write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return fail(ERROR_WRITE_FAULT);
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    if (regos::Fsync(fd) != 0 || regos::Fstat(fd, &st) != 0)
        return fail(ERROR_WRITE_FAULT);
    if (regos::Rename(tmp.c_str(), ref.file.c_str()) != 0)
        return fail(ERROR_WRITE_FAULT);

    // Committed. Make the rename itself durable; a failure here cannot undo the change.
    int dirFd = regos::Open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        regos::Fsync(dirFd);
        regos::Close(dirFd);
    }
    Cached& c = g_cache[ref.file];
    DropCached(c);
    c.fd = fd;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.size = st.st_size;
    c.mtime = st.st_mtim;
    c.root = std::move(root);
    return ERROR_SUCCESS;
}

std::vector<std::string> Join(const std::vector<std::string>& base, const char* sub)
{
    std::vector<std::string> path = base;
    for (std::string& s : vt::win32::RegSplitPath(sub))
        path.push_back(std::move(s));
    return path;
}

// Runs a read-only look at the key a handle names.
LONG WithKey(HKEY key, const std::function<LONG(const RegKey&)>& look)
{
    HiveRef ref;
    if (!Resolve(key, ref))
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_mutex);
    const RegKey* root = nullptr;
    if (LONG e = CurrentHive(ref, root))
        return e;
    const RegKey* k = root->find(ref.path);
    if (!k)
        return ERROR_KEY_DELETED;
    return look(*k);
}

// Copies a name into a caller's buffer of *size characters (including the zero).
LONG CopyName(const std::string& name, LPSTR buf, LPDWORD size)
{
    if (*size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buf, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The key a call opens or creates: its handle resolved, and subKey joined to the handle's path.
LONG ResolveSubKey(HKEY key, LPCSTR subKey, HKEY* result, HiveRef& ref, HiveRef& target)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!Resolve(key, ref))
        return ERROR_INVALID_HANDLE;
    target = ref;
    target.path = Join(ref.path, subKey);
    return ERROR_SUCCESS;
}

// The key holding the key at path (not empty), or null when it is gone.
RegKey* ParentOf(RegKey& root, const std::vector<std::string>& path)
{
    return root.find(std::vector<std::string>(path.begin(), path.end() - 1));
}

template <class F>
LSTATUS Guarded(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INVALID_FUNCTION;
    }
}

} // namespace

namespace vt::win32 {

std::string RegistryRoot()
{
    if (std::string set = EnvFolder("VELLUMTIDE_REGISTRY"); !set.empty())
        return set;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        struct passwd pw {};
        struct passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty())
        home = "/tmp";
    return home + "/.config/vellumtide";
}

std::string RegistryHiveFile(HKEY hive)
{
    const char* name = PredefinedName(hive);
    return name ? RegistryRoot() + "/" + name + ".reg" : std::string();
}

void RegistryDropCache()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& [file, c] : g_cache)
        DropCached(c);
    g_cache.clear();
}

} // namespace vt::win32

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, HKEY* result)
{
    return Guarded([&]() -> LSTATUS {
        HiveRef ref, target;
        if (LONG e = ResolveSubKey(key, subKey, result, ref, target))
            return e;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            const RegKey* root = nullptr;
            if (LONG e = CurrentHive(ref, root))
                return e;
            if (!root->find(ref.path))
                return ERROR_KEY_DELETED;
            if (!root->find(target.path))
                return ERROR_FILE_NOT_FOUND;
        }
        *result = NewHandle(std::move(target));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY* result,
                       LPDWORD disposition)
{
    return Guarded([&]() -> LSTATUS {
        HiveRef ref, target;
        if (LONG e = ResolveSubKey(key, subKey, result, ref, target))
            return e;
        for (const std::string& n : target.path)
            if (!ValidName(n))
                return ERROR_INVALID_PARAMETER;
        bool exists = false;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            const RegKey* root = nullptr;
            if (CurrentHive(ref, root) == ERROR_SUCCESS && root->find(target.path))
                exists = true;
        }
        bool created = false;
        if (!exists) {
            LONG e = Transact(ref, [&](RegKey& root, bool& changed) -> LONG {
                RegKey* k = root.find(ref.path);
                if (!k)
                    return ERROR_KEY_DELETED;
                for (size_t i = ref.path.size(); i < target.path.size(); ++i) {
                    bool made = false;
                    k = k->addChild(target.path[i], &made);
                    created = created || made;
                }
                changed = created;
                return ERROR_SUCCESS;
            });
            if (e)
                return e;
        }
        *result = NewHandle(std::move(target));
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    return Guarded([&]() -> LSTATUS {
        if (data && !size)
            return ERROR_INVALID_PARAMETER;
        std::string name = valueName ? valueName : "";
        return WithKey(key, [&](const RegKey& k) -> LONG {
            const RegValue* v = k.value(name);
            if (!v)
                return ERROR_FILE_NOT_FOUND;
            DWORD needed = static_cast<DWORD>(v->data.size());
            if (data) {
                if (*size < needed) {
                    *size = needed;
                    if (type)
                        *type = v->type;
                    return ERROR_MORE_DATA;
                }
                if (needed)
                    std::memcpy(data, v->data.data(), needed);
            }
            if (size)
                *size = needed;
            if (type)
                *type = v->type;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    return Guarded([&]() -> LSTATUS {
        if (!data && size)
            return ERROR_INVALID_PARAMETER;
        std::string name = valueName ? valueName : "";
        if (!ValidName(name))
            return ERROR_INVALID_PARAMETER;
        std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // Stored as the text up to its first zero, with exactly one zero after it.
            bytes.resize(std::strlen(bytes.c_str()));
            bytes += '\0';
        } else if (type == REG_DWORD && size != 4) {
            return ERROR_INVALID_PARAMETER;
        }
        HiveRef ref;
        if (!Resolve(key, ref))
            return ERROR_INVALID_HANDLE;
        return Transact(ref, [&](RegKey& root, bool& changed) -> LONG {
            RegKey* k = root.find(ref.path);
            if (!k)
                return ERROR_KEY_DELETED;
            const RegValue* old = k->value(name);
            changed = !old || old->type != type || old->data != bytes;
            if (changed)
                k->setValue(name, type, bytes);
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR cls, LPDWORD clsSize,
                     void* lastWrite)
{
    return Guarded([&]() -> LSTATUS {
        if (!name || !nameSize)
            return ERROR_INVALID_PARAMETER;
        return WithKey(key, [&](const RegKey& k) -> LONG {
            const RegKey* c = k.childAt(index);
            if (!c)
                return ERROR_NO_MORE_ITEMS;
            if (LONG e = CopyName(c->name(), name, nameSize))
                return e;
            if (cls && clsSize && *clsSize > 0)
                cls[0] = '\0';
            if (clsSize)
                *clsSize = 0;
            if (lastWrite)
                std::memset(lastWrite, 0, 2 * sizeof(DWORD)); // a FILETIME: not kept
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize)
{
    return Guarded([&]() -> LSTATUS {
        if (!name || !nameSize || (data && !dataSize))
            return ERROR_INVALID_PARAMETER;
        return WithKey(key, [&](const RegKey& k) -> LONG {
            if (index >= k.values().size())
                return ERROR_NO_MORE_ITEMS;
            const RegValue& v = k.values()[index];
            DWORD needed = static_cast<DWORD>(v.data.size());
            if (*nameSize <= v.name.size()) {
                *nameSize = static_cast<DWORD>(v.name.size() + 1);
                return ERROR_MORE_DATA;
            }
            if (data && *dataSize < needed) {
                *dataSize = needed;
                if (type)
                    *type = v.type;
                return ERROR_MORE_DATA;
            }
            CopyName(v.name, name, nameSize);
            if (data && needed)
                std::memcpy(data, v.data.data(), needed);
            if (dataSize)
                *dataSize = needed;
            if (type)
                *type = v.type;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey)
{
    return Guarded([&]() -> LSTATUS {
        if (!subKey)
            return ERROR_INVALID_PARAMETER;
        HiveRef ref;
        if (!Resolve(key, ref))
            return ERROR_INVALID_HANDLE;
        std::vector<std::string> target = Join(ref.path, subKey);
        if (target.empty())
            return ERROR_ACCESS_DENIED; // a hive itself cannot be deleted
        return Transact(ref, [&](RegKey& root, bool& changed) -> LONG {
            if (!root.find(ref.path))
                return ERROR_KEY_DELETED;
            RegKey* parent = ParentOf(root, target);
            RegKey* k = parent ? parent->child(target.back()) : nullptr;
            if (!k)
                return ERROR_FILE_NOT_FOUND;
            if (k->childCount() > 0)
                return ERROR_ACCESS_DENIED;
            parent->removeChild(target.back());
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey)
{
    return Guarded([&]() -> LSTATUS {
        HiveRef ref;
        if (!Resolve(key, ref))
            return ERROR_INVALID_HANDLE;
        std::vector<std::string> target = Join(ref.path, subKey);
        bool keepKey = target.size() == ref.path.size();
        return Transact(ref, [&](RegKey& root, bool& changed) -> LONG {
            if (!root.find(ref.path))
                return ERROR_KEY_DELETED;
            if (keepKey) {
                RegKey* k = root.find(target);
                changed = k->childCount() > 0 || !k->values().empty();
                std::string name = k->name();
                *k = RegKey(name);
                return ERROR_SUCCESS;
            }
            RegKey* parent = ParentOf(root, target);
            if (!parent || !parent->removeChild(target.back()))
                return ERROR_FILE_NOT_FOUND;
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName)
{
    return Guarded([&]() -> LSTATUS {
        std::string name = valueName ? valueName : "";
        HiveRef ref;
        if (!Resolve(key, ref))
            return ERROR_INVALID_HANDLE;
        return Transact(ref, [&](RegKey& root, bool& changed) -> LONG {
            RegKey* k = root.find(ref.path);
            if (!k)
                return ERROR_KEY_DELETED;
            if (!k->removeValue(name))
                return ERROR_FILE_NOT_FOUND;
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegCloseKey(HKEY key)
{
    if (PredefinedName(key))
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* h = reinterpret_cast<Handle*>(key);
    if (!g_handles.erase(h))
        return ERROR_INVALID_HANDLE;
    delete h;
    return ERROR_SUCCESS;
}
