// path_lookup.cpp: the system part of the Windows-path mapping: the drive table, the current
// directory, and the case-insensitive lookup of each path component on disk.
#include "platform/win32/path_map.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/wildcard.h"

namespace vt::win32 {
namespace {

std::string HomeFolder()
{
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string DataHome()
{
    std::string set = EnvFolder("VELLUMTIDE_HOME");
    return set.empty() ? HomeFolder() + "/.local/share/vellumtide" : set;
}

// The folder set for a drive letter in the registry ("" when none).
std::string RegistryDriveFolder(char letter)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vellumtide\\Drives", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    const char name[2] = {letter, 0};
    std::string folder;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        std::vector<char> buf(size + 1, 0);
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) == ERROR_SUCCESS)
            folder = buf.data();
    }
    RegCloseKey(key);
    return folder;
}

struct SystemDrives : DriveTable {
    std::string Folder(char letter) const override { return DriveFolder(letter); }
};

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without case; the first in listing order when
// several do, "" when none.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* d = opendir(folder.c_str());
    if (!d)
        return "";
    std::string best;
    while (const dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if (NamesEqualNoCase(n, name) && (best.empty() || NameLessNoCase(n, best)))
            best = n;
    }
    closedir(d);
    return best;
}

// Finds each component that does not exist exactly by a case-insensitive search of its
// folder. Components after the first one not found are kept as given (a file to create).
std::string ResolveCase(const std::string& path)
{
    if (path.empty() || path[0] != '/' || Exists(path))
        return path;
    std::vector<std::string> parts;
    size_t i = 1;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        if (j > i)
            parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    std::string cur = "/";
    bool found = true;
    for (const std::string& c : parts) {
        std::string next = cur + (cur.size() > 1 ? "/" : "") + c;
        if (found && !Exists(next)) {
            std::string real = FindNoCase(cur, c);
            if (real.empty())
                found = false;
            else
                next = cur + (cur.size() > 1 ? "/" : "") + real;
        }
        cur = next;
    }
    if (path.size() > 1 && path.back() == '/')
        cur += '/';
    return cur;
}

} // namespace

std::string DriveFolder(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 32);
    if (letter == 'Z')
        return "/";
    std::string f = RegistryDriveFolder(letter);
    if (!f.empty() && f[0] == '/')
        return f;
    if (letter == 'C')
        return DataHome() + "/c";
    return "";
}

std::string CurrentDirectoryWindows()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "";
        buf.resize(buf.size() * 2);
    }
    return PosixToWindowsPath(buf.data());
}

std::string EnvFolder(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return "";
    if (*v == '/')
        return v;
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return v; // no current folder to start from: the value as given
        buf.resize(buf.size() * 2);
    }
    std::string folder = buf.data();
    std::string rel = v;
    while (rel.compare(0, 2, "./") == 0)
        rel.erase(0, 2);
    if (rel == ".")
        return folder;
    return (folder == "/" ? "" : folder) + "/" + rel;
}

std::string PathForUser(const std::string& path)
{
    std::string posix;
    if (path.empty() || path[0] == '/' || !MapWindowsPath(path, posix))
        return path;
    std::string windows = path;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    bool otherDrive = windows.size() >= 2 && windows[1] == ':' && windows[0] != 'Z' && windows[0] != 'z';
    return otherDrive ? posix + " (" + windows + ")" : posix;
}

bool MapWindowsPath(const std::string& windowsPath, std::string& posixOut)
{
    // The current directory is read only for a path that is not a full one ("X:\...").
    const std::string& p = windowsPath;
    bool full = p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
                (p[2] == '\\' || p[2] == '/');
    std::string lexical;
    if (!MapWindowsPathLexical(windowsPath, SystemDrives(), full ? std::string() : CurrentDirectoryWindows(), lexical))
        return false;
    if (!windowsPath.empty() && windowsPath[0] == '/' && !(windowsPath.size() > 1 && (windowsPath[1] == '/' || windowsPath[1] == '\\'))) {
        posixOut = lexical; // a POSIX path is taken as it is
        return true;
    }
    posixOut = ResolveCase(lexical);
    return true;
}

} // namespace vt::win32
