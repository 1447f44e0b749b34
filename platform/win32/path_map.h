// path_map.h: the Windows-path mapping. The system keeps Windows-form paths ("\" separators,
// drive letters, UNC names); every file-system call of the stand-in turns them into POSIX
// paths here.
//
// Drive Z: is the POSIX root (Z:\home\a\b.dwg is /home/a/b.dwg). Other drive letters map to
// folders set in the registry stand-in (HKCU\Software\Vellumtide\Drives, value "<letter>");
// C: defaults to $VELLUMTIDE_HOME/c, and $VELLUMTIDE_HOME to ~/.local/share/vellumtide.
// A path that is already POSIX (begins with "/") is taken as it is; "/" separators are
// accepted in Windows-form paths too. UNC names (\\server\share\...) are not mapped here:
// they belong to the network-drive layer, and MapWindowsPath fails for them.
#pragma once

#include <string>

namespace vt::win32 {

// True for a UNC name (\\server\share, also with "/" separators or the \\?\UNC\ prefix).
bool IsUncPath(const std::string& path);

// Pure part (no disk): splits and normalises a Windows-form path against a drive table.
struct DriveTable {
    // Returns the POSIX folder of a drive letter (upper case), or "" when unmapped.
    virtual std::string Folder(char letter) const = 0;
    virtual ~DriveTable() = default;
};

// The full Windows form of a path, as Windows resolves it: "X:\a\b" with an upper-case drive
// letter, "\" separators, empty and "." components dropped, ".." taking one component off
// (never above the drive's root), trailing dots and blanks of a name dropped ("b." is "b").
// A relative path is resolved against cwdWindows (itself a full Windows-form path); a path
// rooted without a drive ("\a") takes the drive of cwdWindows; "X:a" is relative to
// cwdWindows when that is on X:, else to X:\. A POSIX path ("/a/b") becomes "Z:\a\b". Returns
// false (out untouched) for an empty path, a UNC name, or a relative path without a usable
// cwdWindows.
bool NormalizeWindowsPath(const std::string& path, const std::string& cwdWindows, std::string& fullOut);

// Lexical mapping: the normalised path (as above) with its drive letter replaced by the
// drive's folder and "\" by "/". A POSIX path (one leading "/") is taken as it is. Returns
// false (out untouched) for UNC names and unmapped drives.
bool MapWindowsPathLexical(const std::string& windowsPath, const DriveTable& drives,
                           const std::string& cwdWindows, std::string& posixOut);

// The reverse: a POSIX absolute path as a Windows-form path on drive Z: ("/" is "Z:\");
// a relative POSIX path only gets "\" separators.
std::string PosixToWindowsPath(const std::string& posixPath);

// System part: the registry's drive table, the process's current directory, and a
// case-insensitive lookup of each component that does not exist exactly (as Windows would
// find it). Returns false (out untouched) for UNC names and unmapped drives.
bool MapWindowsPath(const std::string& windowsPath, std::string& posixOut);

// The process's current directory in Windows form ("" when it cannot be read).
std::string CurrentDirectoryWindows();

// The folder a drive letter maps to ("" when none): "/" for Z:, the registry value
// HKCU\Software\Vellumtide\Drives\<letter> when set, $VELLUMTIDE_HOME/c for C:.
std::string DriveFolder(char letter);

// A path as the person at the machine knows it: its POSIX form, followed by the Windows form
// in brackets when that names a drive other than Z: ("/home/a/.local/share/vellumtide/c/x
// (C:\x)"). A POSIX path, and one that cannot be mapped (UNC names), come back as given.
std::string PathForUser(const std::string& path);

// The folder an environment value names, made absolute from the current folder when it is
// relative; "" when the value is not set or empty.
std::string EnvFolder(const char* name);

} // namespace vt::win32
