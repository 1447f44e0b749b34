// path_map.cpp: the lexical part of the Windows-path mapping (no disk): full Windows form,
// drive letter to folder, and the reverse for POSIX paths.
#include "platform/win32/path_map.h"

#include <vector>

namespace vt::win32 {
namespace {

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsPosixPath(const std::string& p)
{
    return !p.empty() && p[0] == '/' && !(p.size() > 1 && IsSep(p[1]));
}

// Strips the "\\?\" prefix of a long local path ("\\?\C:\a" is "C:\a").
std::string StripLongPrefix(const std::string& p)
{
    if (p.size() >= 4 && IsSep(p[0]) && IsSep(p[1]) && p[2] == '?' && IsSep(p[3]))
        return p.substr(4);
    return p;
}

// Appends the components of text to parts, resolving ".", ".." and empty components and
// dropping trailing dots and blanks of names, as Windows does.
void AddComponents(const std::string& text, std::vector<std::string>& parts)
{
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = i;
        while (j < text.size() && !IsSep(text[j]))
            ++j;
        std::string c = text.substr(i, j - i);
        i = j + 1;
        if (c.empty() || c == ".")
            continue;
        if (c == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        while (!c.empty() && (c.back() == '.' || c.back() == ' '))
            c.pop_back();
        if (!c.empty())
            parts.push_back(c);
    }
}

// Splits a full Windows-form path "X:\..." into its drive letter and components.
bool SplitFull(const std::string& full, char& drive, std::vector<std::string>& parts)
{
    std::string p = StripLongPrefix(full);
    if (p.size() < 2 || !IsLetter(p[0]) || p[1] != ':' || (p.size() > 2 && !IsSep(p[2])))
        return false;
    drive = Upper(p[0]);
    parts.clear();
    AddComponents(p.substr(2), parts);
    return true;
}

bool Resolve(const std::string& path, const std::string& cwdWindows, char& drive, std::vector<std::string>& parts)
{
    if (path.empty() || IsUncPath(path))
        return false;
    if (IsPosixPath(path)) {
        drive = 'Z';
        parts.clear();
        AddComponents(path, parts);
        return true;
    }
    std::string p = StripLongPrefix(path);
    char cwdDrive = 0;
    std::vector<std::string> cwdParts;
    bool haveCwd = SplitFull(cwdWindows, cwdDrive, cwdParts);
    std::string rest;
    if (p.size() >= 2 && IsLetter(p[0]) && p[1] == ':') {
        drive = Upper(p[0]);
        rest = p.substr(2);
        if (rest.empty() || !IsSep(rest[0])) // "X:a" is relative to X:'s current directory
            parts = (haveCwd && cwdDrive == drive) ? cwdParts : std::vector<std::string>();
        else
            parts.clear();
    } else {
        if (!haveCwd)
            return false;
        drive = cwdDrive;
        rest = p;
        if (IsSep(p[0]))
            parts.clear();
        else
            parts = cwdParts;
    }
    AddComponents(rest, parts);
    return true;
}

} // namespace

bool IsUncPath(const std::string& path)
{
    if (path.size() < 2 || !IsSep(path[0]) || !IsSep(path[1]))
        return false;
    // "\\?\C:\..." is a local path with the long-path prefix; "\\?\UNC\..." is a UNC name.
    if (path.size() >= 4 && path[2] == '?' && IsSep(path[3])) {
        std::string rest = path.substr(4);
        return !(rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':');
    }
    return true;
}

bool NormalizeWindowsPath(const std::string& path, const std::string& cwdWindows, std::string& fullOut)
{
    char drive = 0;
    std::vector<std::string> parts;
    if (!Resolve(path, cwdWindows, drive, parts))
        return false;
    std::string out(1, drive);
    out += ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '\\';
        out += parts[i];
    }
    fullOut = out;
    return true;
}

bool MapWindowsPathLexical(const std::string& windowsPath, const DriveTable& drives, const std::string& cwdWindows,
                           std::string& posixOut)
{
    if (IsPosixPath(windowsPath)) {
        posixOut = windowsPath;
        return true;
    }
    char drive = 0;
    std::vector<std::string> parts;
    if (!Resolve(windowsPath, cwdWindows, drive, parts))
        return false;
    std::string folder = drive == 'Z' ? std::string("/") : drives.Folder(drive);
    if (folder.empty())
        return false;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string out = folder;
    for (const std::string& c : parts) {
        if (out.back() != '/')
            out += '/';
        out += c;
    }
    posixOut = out;
    return true;
}

std::string PosixToWindowsPath(const std::string& posixPath)
{
    std::string out = posixPath;
    for (char& c : out)
        if (c == '/')
            c = '\\';
    if (!posixPath.empty() && posixPath[0] == '/')
        out = "Z:" + out;
    return out;
}

} // namespace vt::win32
