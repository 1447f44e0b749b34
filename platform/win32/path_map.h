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

// Pure part (no disk): splits and normalises a Windows-form path against a drive table.
struct DriveTable {
    // Returns the POSIX folder of a drive letter (upper case), or "" when unmapped.
    virtual std::string Folder(char letter) const = 0;
    virtual ~DriveTable() = default;
};

// Lexical mapping: drive letter to folder, "\" to "/", empty and "." components dropped,
// ".." taking one component off (never above the drive's root). Relative paths are
// resolved against cwdWindows (a Windows-form current directory). Returns false (out
// untouched) for UNC names and unmapped drives.
bool MapWindowsPathLexical(const std::string& windowsPath, const DriveTable& drives,
                           const std::string& cwdWindows, std::string& posixOut);

// The reverse: a POSIX absolute path as a Windows-form path on drive Z:.
std::string PosixToWindowsPath(const std::string& posixPath);

// System part: the registry's drive table, the process's current directory, and a
// case-insensitive lookup of each component that does not exist exactly (as Windows would
// find it). Returns false (out untouched) for UNC names and unmapped drives.
bool MapWindowsPath(const std::string& windowsPath, std::string& posixOut);

// The folder a drive letter maps to ("" when none).
std::string DriveFolder(char letter);

} // namespace vt::win32
